#pragma once
// A small level for the pick-ups, doors and coins: the items.tmx map (24 x 12 tiles of 45 points,
// floor top at y = 45), the stand-in hero, item and door atlases, the whole map as the shown
// room, and an ear on the bus that keeps every post of the names it is told to listen to.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Hero.h"
#include "MapManager.h"
#include "Utils.h"
#include "engine/core/Director.h"
#include "engine/core/Files.h"
#include "engine/core/Notifications.h"
#include "engine/core/Random.h"
#include "engine/platform/HeadlessApp.h"

namespace items_test {

struct Heard {
    std::string name;
    eng::Ref* object;
    int frame;
};

struct Ear : eng::Ref {
    std::vector<Heard> heard;
    int frame = 0;
    void listen(const char* name) {
        eng::NotificationCenter::instance().addObserver(
            this, eng::NotificationCenter::Handler([this, name](eng::Ref* o) { heard.push_back({name, o, frame}); }),
            name);
    }
    int count(const std::string& name) const {
        return int(std::count_if(heard.begin(), heard.end(), [&](const Heard& h) { return h.name == name; }));
    }
};

struct ItemsWorld : ::testing::Test {
    static constexpr float kFloorTop = 45;
    static constexpr float kHeroFloorY = 76;  // a 62-point hero standing on the floor

    std::filesystem::path root;
    eng::HeadlessApp app;
    eng::Layer* layer = nullptr;
    MapManager* map = nullptr;
    Hero* hero = nullptr;
    Ear ear;

    void SetUp() override {
        namespace fs = std::filesystem;
        char tmpl[] = "/tmp/tk-items-XXXXXX";
        root = ::mkdtemp(tmpl);
        fs::path fx(TUMBLEKIN_FIXTURES);
        fs::create_directories(root / "Tiles/45");
        fs::create_directories(root / "batch");
        for (const char* f : {"meta.tsx", "meta.png"}) fs::copy_file(fx / "maps" / f, root / "Tiles/45" / f);
        fs::copy_file(fx / "items/Tiles/45/items.tmx", root / "Tiles/45/items.tmx");
        for (const char* f : {"hero.png", "hero.plist"}) fs::copy_file(fx / "hero/batch" / f, root / "batch" / f);
        for (const char* f : {"items.png", "items.plist", "doors.png", "doors.plist"})
            fs::copy_file(fx / "items/batch" / f, root / "batch" / f);
        for (const char* f : {"life.png", "exp.png", "liframe.png", "exframe.png"}) fs::copy_file(fx / "hero" / f, root / f);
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
        Utils::sharedUtils()->activeDoor = nullptr;
        std::filesystem::remove_all(root);
    }
    static void showRoom(float left, float right, float bottom, float top) {
        Utils* u = Utils::sharedUtils();
        u->roomLeft = left;
        u->roomRight = right;
        u->roomBottom = bottom;
        u->roomTop = top;
    }
    void heroAt(float x, float y) { hero->setPosition(x, y); }
    void post(const char* name) { eng::NotificationCenter::instance().post(name, nullptr); }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            ++ear.frame;
            app.step();
        }
    }
};

}  // namespace items_test
