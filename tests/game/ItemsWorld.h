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

#include "hero/Hero.h"
#include "world/MapManager.h"
#include "ShellFixture.h"
#include "shell/Utils.h"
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

    // Shared state the tests change, put back afterwards for the suites that run after them.
    struct Saved {
        float left, right, bottom, top;
        bool frozen;
        std::string levelFile, finishedLevelFile;
    } saved{};

    void SetUp() override {
        Utils* su = Utils::sharedUtils();
        saved = {su->roomLeft, su->roomRight, su->roomBottom, su->roomTop, su->isFrozen, su->levelFile,
                 su->finishedLevelFile};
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
        Utils* u = Utils::sharedUtils();
        u->activeDoor = nullptr;
        showRoom(saved.left, saved.right, saved.bottom, saved.top);
        u->isFrozen = saved.frozen;
        u->levelFile = saved.levelFile;
        u->finishedLevelFile = saved.finishedLevelFile;
        std::filesystem::remove_all(root);
    }
    static void showRoom(float left, float right, float bottom, float top) {
        Utils* u = Utils::sharedUtils();
        u->roomLeft = left;
        u->roomRight = right;
        u->roomBottom = bottom;
        u->roomTop = top;
    }
    // Effects played since the last markSounds(); the back end's record is shared with other suites.
    size_t soundMark = 0;
    void markSounds() { soundMark = shell::audio().requests().size(); }
    int soundsSinceMark(const std::string& path) const {
        const auto& all = shell::audio().requests();
        int n = 0;
        for (size_t k = soundMark; k < all.size(); ++k) n += all[k].op == "playEffect" && all[k].path == path;
        return n;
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
