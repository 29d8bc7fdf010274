#pragma once
// The layer that plays one level: the title and briefing, then the map, the population, the
// room camera and the frame update. Level coordinates are the layer's: a point p of the level is
// drawn at p + the layer's position.

#include <string>

#include "engine/core/Node.h"
#include "engine/input/InputNode.h"

class MapManager;

class GameLayer : public eng::InputEnabled<eng::Layer> {
public:
    static eng::Scene* scene();
    static GameLayer* create();
    static eng::Scene* pMyScene;  // the game scene last built

    bool init() override;
    void onExit() override;
    void update(double dt) override;
    void onBackKey() override;

    int getScore() const { return score; }
    void setScore(int s) { score = s; }
    MapManager* getMapManager() const { return mapManager; }

    void initGame();
    void loadLevelParams();
    void borders();
    void setViewPoint(eng::Vec2 p);
    void clearAll();
    void onTerminate(eng::Ref* sender);

    eng::Vec2 getViewPoint() const { return viewPoint; }
    eng::Vec2 getStartPosition() const { return startPosition; }

    ~GameLayer() override;

private:

    int score = 0;
    MapManager* mapManager = nullptr;  // one extra reference until it joins the layer
    bool mapAdded = false;
    eng::Vec2 startPosition;
    eng::Vec2 viewPoint;
    eng::Vec2 screenMargin;
    double damageCooldown = 0;
    bool isLeavingLevel = false;
    bool isGameOver = false;
    bool isChoiceMade = false;
    bool gameStarted = false;
};
