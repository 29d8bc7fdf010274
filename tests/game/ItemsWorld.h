#pragma once
// A small level for the pick-ups, doors and coins: the items.tmx map (24 x 12 tiles of 45 points,
// floor top at y = 45), the stand-in hero, item and door atlases, the whole map as the shown
// room, and an ear on the bus that keeps every post of the names it is told to observe.
#include <gtest/gtest.h>

#include <string>

#include "FixtureRoot.h"
#include "ShellFixture.h"
#include "hero/Hero.h"
#include "shell/Utils.h"
#include "support/BusRecorder.h"
#include "support/TempDir.h"
#include "world/MapManager.h"
#include "engine/core/Director.h"
#include "engine/core/Files.h"
#include "engine/core/Notifications.h"
#include "engine/core/Random.h"
#include "engine/platform/HeadlessApp.h"

namespace items_test {

struct ItemsWorld : ::testing::Test {
    static constexpr float kFloorTop = 45;
    static constexpr float kHeroFloorY = 76;  // a 62-point hero standing on the floor

    test::TempDir root{"items"};
    eng::HeadlessApp app;
    eng::Layer* layer = nullptr;
    MapManager* map = nullptr;
    Hero* hero = nullptr;
    test::BusRecorder ear;  // its frame counts the frames stepped

    // Shared state the tests change, put back afterwards for the suites that run after them.
    struct Saved {
        float left, right, bottom, top;
        bool frozen;
        std::string levelFile, finishedLevelFile;
    } saved{};

    void SetUp() override {
        Utils* su = Utils::sharedUtils();
        saved = {su->roomLeft, su->roomRight, su->roomBottom,       su->roomTop,
                 su->isFrozen, su->levelFile, su->finishedLevelFile};
        fixtures::addHero(root);
        const std::filesystem::path fx = fixtures::dir();
        root.copy(fx / "items/Tiles/45/items.tmx", "Tiles/45/items.tmx");
        root.copyFiles(fx / "items/batch", {"items.png", "items.plist", "doors.png", "doors.plist"}, "batch");
        ASSERT_TRUE(eng::Files::instance().setRoot(root.string()));
        Utils* u = Utils::sharedUtils();
        u->purgeMem();
        u->isFrozen = false;
        u->activeDoor = nullptr;
        showRoom(0, 1080, 0, 540);
        eng::seedRandom(20261222);

        eng::Scene* scene = eng::Scene::create();
        eng::Director::instance().runWithScene(scene);
        app.step();  // a scene left by an earlier test goes now
        layer = eng::Layer::create();
        scene->addChild(layer);
        map = MapManager::create();
        ASSERT_TRUE(map->loadLevel("items.tmx"));
        layer->addChild(map, -10);
        hero = Hero::create(layer, 0, 0, map);
        ASSERT_NE(hero, nullptr);
        heroAt(45, kHeroFloorY);
    }
    void TearDown() override {
        eng::NotificationCenter::instance().removeAll();
        Utils* u = Utils::sharedUtils();
        u->activeDoor = nullptr;
        showRoom(saved.left, saved.right, saved.bottom, saved.top);
        u->isFrozen = saved.frozen;
        u->levelFile = saved.levelFile;
        u->finishedLevelFile = saved.finishedLevelFile;
    }
    static void showRoom(float left, float right, float bottom, float top) {
        Utils* u = Utils::sharedUtils();
        u->roomLeft = left;
        u->roomRight = right;
        u->roomBottom = bottom;
        u->roomTop = top;
    }
    // Effects played since the last markSounds(); the back end's record is shared with other suites.
    uint64_t soundMark = 0;
    void markSounds() { soundMark = shell::audio().recorded(); }
    int soundsSinceMark(const std::string& path) const {
        int n = 0;
        for (const auto& r : shell::audio().requestsSince(soundMark, "playEffect")) n += r.path == path;
        return n;
    }
    void heroAt(float x, float y) { hero->setPosition(x, y); }
    void post(const char* name) { eng::NotificationCenter::instance().post(name, nullptr); }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            ear.nextFrame();
            app.step();
        }
    }
};

}  // namespace items_test
