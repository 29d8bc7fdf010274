// The hero on a small level: jumps, walls, stairs, falls, room objects, boots and charges,
// driven by the press and release messages and checked frame by frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FixtureRoot.h"
#include "hero/Hero.h"
#include "hud/CBattery.h"
#include "shell/Utils.h"
#include "support/BusRecorder.h"
#include "support/TempDir.h"
#include "world/MapManager.h"
#include "engine/core/Director.h"
#include "engine/core/Files.h"
#include "engine/core/Notifications.h"
#include "engine/platform/HeadlessApp.h"

using namespace eng;

namespace {

struct HeroWorld : ::testing::Test {
    test::TempDir root{"hero"};
    HeadlessApp app;
    Layer* layer = nullptr;
    MapManager* map = nullptr;
    Hero* hero = nullptr;
    test::BusRecorder rec;

    // The world level is 20 x 8 tiles of 45 points; a hero standing on the floor has y = 76.
    static constexpr float kFloorY = 76;

    void SetUp() override {
        fixtures::addHero(root);
        root.copy(fixtures::dir() / "hero/Tiles/45/world.tmx", "Tiles/45/world.tmx");
        ASSERT_TRUE(Files::instance().setRoot(root.string()));
        Utils::sharedUtils()->purgeMem();
        Utils::sharedUtils()->isFrozen = false;

        Scene* scene = Scene::create();
        Director::instance().runWithScene(scene);
        layer = Layer::create();
        scene->addChild(layer);
        map = MapManager::create();
        ASSERT_TRUE(map->loadLevel("world.tmx"));
        layer->addChild(map, -10);
        hero = Hero::create(layer, 0, 0, map);
        ASSERT_NE(hero, nullptr);
        ASSERT_EQ(hero->getContentSize(), Size(30, 62));
    }
    void TearDown() override { NotificationCenter::instance().removeAll(); }
    void standAt(int col) {
        hero->setPosition(map->getPositionForIJ(PointIJ{col, 6}).x, kFloorY);
        step();  // settle
    }
    void post(const char* name) { NotificationCenter::instance().post(name, nullptr); }
    void step(int n = 1) { app.stepFrames(n); }
    float x() const { return hero->getPositionX(); }
    float y() const { return hero->getPositionY(); }
};

}  // namespace

TEST_F(HeroWorld, AStraightJumpRises45In15FramesHangs30AndSinksBack) {
    standAt(2);
    ASSERT_EQ(hero->status, MS_STAY);
    post("MSG_PRESS_JUMP");
    EXPECT_EQ(hero->status, MS_JUMP);
    EXPECT_FLOAT_EQ(y(), kFloorY);  // the press turns, the frames move
    for (int f = 1; f <= 15; ++f) {
        step();
        EXPECT_FLOAT_EQ(y(), kFloorY + 3.f * f) << "rising frame " << f;
    }
    step(30);
    EXPECT_FLOAT_EQ(y(), kFloorY + 45);  // hung still at the top
    step();
    EXPECT_FLOAT_EQ(y(), kFloorY + 42);
    step(20);
    EXPECT_EQ(hero->status, MS_STAY);
    EXPECT_FLOAT_EQ(y(), kFloorY);
}

TEST_F(HeroWorld, ASidewaysJumpRises30In10FramesFliesLevel20AndWalkingResumesOnLanding) {
    standAt(1);
    post("MSG_PRESS_RIGHT");
    step();  // the first walking step
    post("MSG_PRESS_JUMP");
    ASSERT_EQ(hero->status, MS_JUMP_RIGHT);
    const float x0 = x();
    for (int f = 1; f <= 10; ++f) step();
    EXPECT_FLOAT_EQ(y(), kFloorY + 30);
    EXPECT_FLOAT_EQ(x(), x0 + 25);
    step(20);
    EXPECT_FLOAT_EQ(y(), kFloorY + 30);
    EXPECT_FLOAT_EQ(x(), x0 + 75);
    step();
    EXPECT_FLOAT_EQ(y(), kFloorY + 27);
    step(12);
    EXPECT_EQ(hero->status, MS_RIGHT);  // the stick is still held: on it walks
    EXPECT_FLOAT_EQ(y(), kFloorY);
    float before = x();
    step();
    EXPECT_FLOAT_EQ(x(), before + 2);
}

TEST_F(HeroWorld, ReleasingDuringAJumpEndsItAndTheHeroStandsAfterLanding) {
    standAt(1);
    post("MSG_PRESS_RIGHT");
    step();
    post("MSG_PRESS_JUMP");
    step(5);
    post("MSG_UNPRESS_RIGHT");
    EXPECT_EQ(hero->status, MS_STAY);
    step();
    EXPECT_EQ(hero->status, MS_FALLING);
    step(10);
    EXPECT_EQ(hero->status, MS_STAY);
    EXPECT_FLOAT_EQ(y(), kFloorY);
    float still = x();
    step(5);
    EXPECT_FLOAT_EQ(x(), still);
}

TEST_F(HeroWorld, AWallStopsTheWalkUntilANewPress) {
    standAt(13);
    post("MSG_PRESS_RIGHT");
    step(60);
    EXPECT_EQ(hero->status, MS_STAY);
    EXPECT_TRUE(hero->getIsReleased());
    const float stop = x();
    EXPECT_LE(stop + 2 + 15, 675.f + 2);  // stopped at the wall of column 15 (x 675)
    EXPECT_GT(stop + 2 + 15, 675.f);
    step(30);  // still held, no new press: nothing moves
    EXPECT_FLOAT_EQ(x(), stop);
    post("MSG_PRESS_LEFT");
    step(3);
    EXPECT_EQ(hero->status, MS_LEFT);
    EXPECT_TRUE(hero->isFlippedX());
    EXPECT_FLOAT_EQ(x(), stop - 6);  // the press turns him, three frames walk
}

TEST_F(HeroWorld, ARisingJumpPassesAStairTileAndASinkingOneLandsOnOne) {
    standAt(8);  // a stair tile floats right above
    post("MSG_PRESS_JUMP");
    step(15);
    EXPECT_FLOAT_EQ(y(), kFloorY + 45);
    EXPECT_EQ(hero->status, MS_JUMP);

    post("MSG_UNPRESS_JUMP");
    step(30);
    standAt(10);  // a stair tile stands on the floor two columns on
    post("MSG_PRESS_RIGHT");
    step();
    post("MSG_PRESS_JUMP");
    step(30);
    EXPECT_EQ(hero->status, MS_JUMP_RIGHT);
    step();  // first sinking frame: the leading foot meets the stair tile
    EXPECT_NE(hero->status, MS_JUMP_RIGHT);
    EXPECT_FLOAT_EQ(y(), 121.f);  // snapped onto the stair tile's top, 45 above the floor
}

TEST_F(HeroWorld, ClimbingAStairAndStandingOnIt) {
    standAt(4);
    post("MSG_PRESS_UP");
    EXPECT_EQ(hero->status, MS_UP);
    step(10);
    EXPECT_FLOAT_EQ(y(), kFloorY + 30);
    post("MSG_UNPRESS_UP");
    EXPECT_EQ(hero->status, MS_STAY_STAIR);
    post("MSG_PRESS_LEFT");  // on a stair: walking is not taken
    step();
    EXPECT_EQ(hero->status, MS_STAY_STAIR);
    post("MSG_UNPRESS_LEFT");
    EXPECT_EQ(hero->status, MS_STAY);

    standAt(2);
    post("MSG_PRESS_RIGHT");
    step(5);
    post("MSG_PRESS_UP");  // no stair here: the walk stops
    EXPECT_EQ(hero->status, MS_STAY);
}

TEST_F(HeroWorld, FallingOntoARoomObjectAndBeingCrushedByOne) {
    Node* platform = Node::create();
    map->addRoomObject(platform, MO_ROOM_OBJECT);
    map->updateRoomObjectRect(platform, Rect(765, 5, 90, 20), MS_UP);  // in the pit, top at 25
    hero->setPosition(790, 200);
    step(40);
    EXPECT_EQ(hero->status, MS_ON_OBJECT);
    EXPECT_FLOAT_EQ(y(), 25 + 31);
    post("MSG_PRESS_JUMP");  // ignored on an object
    step(3);
    EXPECT_EQ(hero->status, MS_ON_OBJECT);

    rec.observe("MSG_SKULL_WEIGHT_DAMAGE");
    Node* weight = Node::create();
    map->addRoomObject(weight, MO_ROOM_OBJECT);
    standAt(2);
    const Vec2 head(x(), y() + 31);
    map->updateRoomObjectRect(weight, Rect(head.x - 20, head.y - 8, 40, 30), MS_UP);  // rising: harmless
    step(5);
    EXPECT_EQ(rec.count("MSG_SKULL_WEIGHT_DAMAGE"), 0);
    map->updateRoomObjectRect(weight, Rect(head.x - 20, head.y - 8, 40, 30), MS_DOWN);
    step(5);
    EXPECT_EQ(rec.count("MSG_SKULL_WEIGHT_DAMAGE"), 5);  // every frame it holds
}

TEST_F(HeroWorld, BootsTakeNoStepForTheFirst30MovingFramesThenOnePerFrame) {
    standAt(1);
    hero->setIsBoots(true);
    hero->setBootsStepsCount(10000);
    post("MSG_PRESS_RIGHT");
    step(30);
    EXPECT_EQ(hero->getBootsStepsCount(), 10000);
    step();
    EXPECT_EQ(hero->getBootsStepsCount(), 9999);
    step(9);
    EXPECT_EQ(hero->getBootsStepsCount(), 9990);
    post("MSG_UNPRESS_RIGHT");
    step(10);  // standing takes none
    EXPECT_EQ(hero->getBootsStepsCount(), 9990);
}

TEST_F(HeroWorld, ChargesBlinkBelowTenAndEndOnce) {
    rec.observe("MSG_ARMOR_BLINK");
    rec.observe("MSG_ARMOR_END");
    rec.observe("MSG_HELMET_BLINK");
    rec.observe("MSG_HELMET_END");
    struct Case {
        const char* what;
        int before;
        bool flag;
        bool result;
        int after;
        std::vector<std::string> posts;
    };
    // clang-format off
    const Case armor[] = {
        {"ten charges", 10, true, true, 9, {"MSG_ARMOR_BLINK"}},
        {"eleven charges", 11, true, true, 10, {}},
        {"the last charge", 1, true, true, 0, {"MSG_ARMOR_BLINK", "MSG_ARMOR_END"}},
        {"none left", 0, false, false, 0, {"MSG_ARMOR_BLINK"}},
    };
    // clang-format on
    for (const Case& c : armor) {
        rec.clear();
        hero->setArmorCount(c.before);
        hero->setIsArmor(c.flag);
        EXPECT_EQ(hero->minusArmor(), c.result) << c.what;
        EXPECT_EQ(hero->getArmorCount(), c.after) << c.what;
        EXPECT_EQ(rec.names(), c.posts) << c.what;
        EXPECT_FALSE(hero->getIsArmor() && c.after == 0) << c.what;
    }
    rec.clear();
    hero->setHelmetCount(0);
    EXPECT_FALSE(hero->minusHelmet());
    EXPECT_EQ(rec.names(), std::vector<std::string>{"MSG_HELMET_BLINK"});
}

TEST_F(HeroWorld, ADamageBlinkEndsAKickAtOnceAndCleansUpAfterHalfASecond) {
    standAt(2);
    post("MSG_PRESS_KICK");
    EXPECT_FALSE(hero->isKickStrike);
    hero->damageIndicate();
    EXPECT_TRUE(hero->isKickStrike);  // the kick strikes at once
    EXPECT_TRUE(hero->getIsDamaged());
    step(3);
    EXPECT_LT(hero->getOpacity(), 255);
    step(30);
    EXPECT_FALSE(hero->getIsDamaged());
    EXPECT_EQ(hero->getOpacity(), 255);
}

TEST_F(HeroWorld, FullExperienceIsAnnouncedEveryFrameUntilLowered) {
    rec.observe("MSG_FULL_EXP");
    step(3);
    EXPECT_EQ(rec.count("MSG_FULL_EXP"), 0);
    hero->getExp()->setCurrentPower(100);
    step(3);
    EXPECT_EQ(rec.count("MSG_FULL_EXP"), 3);
    hero->getExp()->setCurrentPower(120);  // above the maximum: ignored
    EXPECT_FLOAT_EQ(hero->getExp()->getBatteryPower(), 100);
}
