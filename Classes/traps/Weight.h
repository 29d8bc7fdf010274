#pragma once
// A heavy block on a chain: it creeps up until the tile above it is not empty, drops 10 points a
// frame until the tile below it is not empty (with a bang), and rises again, for ever. It is a
// solid room object: the hero stands on it and is stopped by it, and whatever it lands on is
// crushed.

#include <string>
#include <vector>

#include "shell/GameTypes.h"
#include "engine/core/Ref.h"
#include "engine/render/Sprite.h"

class Hero;
class MapManager;

class Weight : public eng::Sprite {
public:
    // (x, y) is the map object's bottom-left corner.
    static Weight* create(eng::Node* layer, const std::string& spriteName, float x, float y, MapManager* mapManager,
                          Hero* hero);
    bool init(eng::Node* layer, const std::string& spriteName, float x, float y, MapManager* mapManager, Hero* hero);
    ~Weight() override;

    void update(double dt) override;
    void goUp();
    void goDown();
    void rebuildChain();
    void onTerminate(eng::Ref*);

    eng::Rect getRect() const;
    float getRiseStep() const { return riseStep; }
    void setRiseStep(float step) { riseStep = step; }
    float getDropStep() const { return dropStep; }
    const std::vector<eng::RefPtr<eng::Sprite>>& getChain() const { return chain; }

    // Crushing. Monsters (toBoomDeath), guardians (goBoiled) and coins (toBoomDeath, no reward)
    // ask this in their own frame update, with their rectangle and their top centre, and die
    // when it says yes: a room object other than restricted ground lies above the body and
    // meets the 10 x 10 square on its head.
    static bool crushes(const MapManager* map, const eng::Rect& body, eng::Vec2 topCentre);
    // The same for a body whose rectangle is its whole content around its position.
    static bool crushes(const MapManager* map, const eng::Node* body);

    TMoveStatus status = MS_UP;

private:
    float riseStep = 0.8f;
    float dropStep = 10;
    std::vector<eng::RefPtr<eng::Sprite>> chain;       // the links drawn now, lowest first
    std::vector<eng::RefPtr<eng::Sprite>> spareLinks;  // dropped by a shorter chain, kept for a longer one
    MapManager* mapManager = nullptr;
    Hero* hero = nullptr;
    bool hasChain = false;
};
