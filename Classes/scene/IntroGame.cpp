/*
 * Builds a level as live scenery and takes it apart again when it leaves the scene. init() loads
 * the map named by the shared levelFile, places a hidden hero, fills the level through
 * LevelPopulation, then opens the live area and fixes the camera. Each create method passes on the
 * same map and hero, so both have to be set first. onExit() empties and detaches the layer, so it
 * serves for one showing.
 */
#include "scene/IntroGame.h"

#include "hero/Hero.h"
#include "scene/LevelPopulation.h"
#include "shell/Utils.h"
#include "world/MapManager.h"
#include "engine/core/Log.h"

using namespace eng;

IntroGame* IntroGame::create() { return createAutoreleased<IntroGame>(); }

bool IntroGame::init() {
    if (!Layer::init()) return false;
    Utils* u = Utils::sharedUtils();
    mapManager = MapManager::create();
    // Without its map the menu still works: the demo is only scenery.
    if (!mapManager->loadLevel(u->levelFile)) {
        ENG_LOGW("the demo level %s did not load; the main menu shows without it", u->levelFile.c_str());
        return true;
    }
    addChild(mapManager, -10);
    // The count lives in the shared Utils, so one left by an earlier level would otherwise carry
    // over.
    u->brothersFound = 0;

    Vec2 spawn = mapManager->getHeroMapPos();
    player = Hero::create(this, spawn.x, spawn.y, mapManager);
    if (player) {
        player->setVisible(false);
        Size hs = player->getContentSize();
        // The spawn point is taken as the hero's lower-left corner and moved by half his size:
        // spawn (100, 200) with a 40 by 60 hero gives (120, 230).
        player->setPosition(spawn.x + hs.width / 2, spawn.y + hs.height / 2);
    }

    createSkulls();
    createMent1();
    createBat();
    createWaterFalls();
    createScorp1();
    createMent2();
    createWeights();
    createFire();
    // Must come before setViewPoint(), since it is what fills viewPoint.
    borders();
    setViewPoint(viewPoint);
    return true;
}

void IntroGame::createSkulls() { LevelPopulation::skulls(this, mapManager, player); }
void IntroGame::createMent1() { LevelPopulation::ment1(this, mapManager, player); }
void IntroGame::createBat() { LevelPopulation::bats(this, mapManager, player); }
void IntroGame::createWaterFalls() { LevelPopulation::waterFalls(this, mapManager, player, true); }
void IntroGame::createScorp1() { LevelPopulation::scorps(this, mapManager, player); }
void IntroGame::createMent2() { LevelPopulation::ment2(this, mapManager, player); }
void IntroGame::createWeights() { LevelPopulation::weights(this, mapManager, player); }
void IntroGame::createFire() { LevelPopulation::fires(this, mapManager, player); }

void IntroGame::borders() {
    // The whole square from the map's origin to (2000, 2000) is live, for the whole demo.
    Utils* u = Utils::sharedUtils();
    u->roomLeft = 0;
    u->roomRight = 2000;
    u->roomBottom = 0;
    u->roomTop = 2000;
    // The layer is shifted by this much, so level point (100, 100) is drawn at (40, 50).
    viewPoint = Vec2(-60, -50);
}

// player and mapManager are not reset here, so neither may be relied on afterwards.
void IntroGame::clearAll() {
    stopAllActions();
    unscheduleAllCallbacks();
    removeAllChildren(true);
}

void IntroGame::onExit() {
    Layer::onExit();
    clearAll();
    // Still needed until this call returns; freed at the end of the frame.
    retain();
    removeFromParent(true);
    autorelease();
}
