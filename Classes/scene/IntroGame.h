#pragma once
// The little level that plays by itself behind the main menu: the demo map with its monsters,
// guardians, waterfalls, weights and fires, a hidden hero, a fixed camera and no rules.

#include "engine/core/Node.h"

class Hero;
class MapManager;

class IntroGame : public eng::Layer {
public:
    static IntroGame* create();
    bool init() override;
    void onExit() override;

    Hero* getPlayer() const { return player; }
    void setPlayer(Hero* h) { player = h; }
    MapManager* getMapManager() const { return mapManager; }

    void createSkulls();
    void createMent1();
    void createBat();
    void createWaterFalls();
    void createScorp1();
    void createMent2();
    void createWeights();
    void createFire();
    void borders();
    // Exactly where it is told: the demo's camera is not clamped to the map.
    void setViewPoint(eng::Vec2 p) { setPosition(p); }
    void clearAll();

private:
    Hero* player = nullptr;
    MapManager* mapManager = nullptr;
    eng::Vec2 viewPoint;
};
