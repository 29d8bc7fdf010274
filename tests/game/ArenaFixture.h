#pragma once
// A two-room level for the monsters, the knife and the projectiles, with a hero that stands where
// it is put: its own update is stopped, so only the actors under test move.
//
// arena.tmx is 40 x 12 tiles of 45 points, two rooms of 900 x 540 side by side. Row 11 is the
// floor (y 0..45) with a pit at columns 14-15; row 10 (y 45..90) is the monsters' lane, walled at
// columns 0 and 39, with a one-tile box at column 11 (walls at 10 and 12) and a barrier at 4.
// Row 7 (y 180..225) has a stair at column 4 and a wall at 16; row 5 (y 270..315) water at 16.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "FixtureRoot.h"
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

namespace arena {

namespace fs = std::filesystem;

struct Arena : ::testing::Test {
    test::TempDir root{"arena"};
    eng::HeadlessApp app;
    eng::Layer* layer = nullptr;
    MapManager* map = nullptr;
    Hero* hero = nullptr;
    test::BusRecorder rec;

    static constexpr float kFloor = 45;  // top of the floor
    static constexpr float kHeroY = 76;  // a hero standing on the floor (62 points tall)
    static float col(int c) { return 45.f * c + 22.5f; }
    static float row(int r) { return 540.f - 45.f * r - 22.5f; }

    void SetUp() override {
        const fs::path fx = fixtures::dir();
        fixtures::addHero(root);
        root.copy(fx / "monsters/Tiles/45/arena.tmx", "Tiles/45/arena.tmx");
        root.copyFiles(fx / "monsters/batch", {"enimes.png", "enimes.plist", "objects.png", "objects.plist"}, "batch");
        root.copyFiles(fx / "monsters/particles", {"smoke.png", "spark.png"}, "particles");
        // The game's own particle files, so the bullet's trail is the one the game ships.
        root.copyFiles(fx / "../../assets", {"Witch.plist", "fwboom.plist"});
        ASSERT_TRUE(eng::Files::instance().setRoot(root.string()));
        Utils* u = Utils::sharedUtils();
        u->purgeMem();
        u->isFrozen = false;
        eng::seedRandom(7);

        eng::Scene* scene = eng::Scene::create();
        eng::Director::instance().runWithScene(scene);
        layer = eng::Layer::create();
        scene->addChild(layer);
        map = MapManager::create();
        ASSERT_TRUE(map->loadLevel("arena.tmx"));
        layer->addChild(map, -10);
        hero = Hero::create(layer, 0, 0, map);
        ASSERT_NE(hero, nullptr);
        hero->unscheduleUpdate();
        parkHero();
        showRoom(0);
    }
    void TearDown() override {
        eng::NotificationCenter::instance().removeAll();
        eng::Director::instance().runWithScene(eng::Scene::create());
        app.step();
    }

    // Far away in the other room, up in the air: touches nothing in room 0.
    void parkHero() { hero->setPosition(1700, 450); }
    void heroAt(float x, float y) { hero->setPosition(x, y); }

    void showRoom(int r) {
        Utils* u = Utils::sharedUtils();
        u->roomLeft = 900.f * r;
        u->roomRight = 900.f * r + 900;
        u->roomBottom = 0;
        u->roomTop = 540;
    }
    // What the game layer does when the camera moves on.
    void changeRoom(int r) {
        showRoom(r);
        post("MSG_WAKEUP");
        post("MSG_SLEEP");
    }
    void post(const char* name) { eng::NotificationCenter::instance().post(name, nullptr); }
    void step(int n = 1) { app.stepFrames(n); }

    // Steps until the monster's birth is over (its first moving frame included); false if never.
    template <class M>
    bool untilAlive(M* m, int maxFrames = 600) {
        for (int i = 0; i < maxFrames; ++i) {
            step();
            if (!m->getIsBusy()) return true;
        }
        return false;
    }

    // Every node of a type in the scene below the layer.
    template <class T>
    std::vector<T*> nodesOf() const {
        std::vector<T*> out;
        std::function<void(eng::Node*)> walk = [&](eng::Node* n) {
            if (auto* t = dynamic_cast<T*>(n)) out.push_back(t);
            for (eng::Node* c : n->getChildren()) walk(c);
        };
        walk(layer);
        return out;
    }
};

}  // namespace arena
