#pragma once
// A stone hanging under the ceiling. It waits until the hero walks or jumps towards it and comes
// within 40 points, then drops once, breaks where it lands (on the floor, a stair or the hero)
// and stays hidden for the rest of the level.

#include <string>

#include "engine/core/Ref.h"
#include "engine/render/Animation.h"
#include "engine/render/Sprite.h"

class Hero;
class MapManager;

class StoneFall : public eng::Sprite {
public:
    enum State { kWaiting = 0, kFalling = 1, kBroken = 2 };

    // (x, y) is the map object's bottom-left corner; fallStep is points per frame.
    static StoneFall* create(eng::Node* layer, const std::string& spriteName, float x, float y, float fallStep,
                             MapManager* mapManager, Hero* hero);
    bool init(eng::Node* layer, const std::string& spriteName, float x, float y, float fallStep, MapManager* mapManager,
              Hero* hero);
    ~StoneFall() override;

    void update(double dt) override;
    void lookHero();
    void beginDown();
    void goDown();
    void brokeStone();
    void onTerminate(eng::Ref*);

    int getStoneState() const { return stoneState; }
    float getFallStep() const { return fallStep; }
    // The bottom third of the picture: what hits the hero.
    eng::Rect hitRect() const;

private:
    float fallStep = 0;
    int stoneState = kWaiting;
    eng::RefPtr<eng::Animation> fallAnimation, breakAnimation;
    MapManager* mapManager = nullptr;
    Hero* hero = nullptr;
};
