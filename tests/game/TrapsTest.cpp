// The traps on a one-room level: stones set off and breaking, the drop cycle, the waterfall's
// rhythm and its wet rows, weights on their chains, fire and smoke, checked frame by frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "FixtureRoot.h"
#include "ShellFixture.h"
#include "hero/Hero.h"
#include "shell/Utils.h"
#include "support/BusRecorder.h"
#include "support/TempDir.h"
#include "traps/Fire.h"
#include "traps/Smoke.h"
#include "traps/Sprinkle.h"
#include "traps/StoneFall.h"
#include "traps/WaterFall.h"
#include "traps/WaterFallElement.h"
#include "traps/Weight.h"
#include "world/MapManager.h"
#include "world/RoomObject.h"
#include "engine/core/Assert.h"
#include "engine/core/Director.h"
#include "engine/core/Files.h"
#include "engine/core/Notifications.h"
#include "engine/platform/HeadlessApp.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

int effects(const std::string& name) {
    int n = 0;
    for (const auto& r : shell::audio().requests("playEffect"))
        if (r.path == "Mfx/" + name + ".ogg") ++n;
    return n;
}

// traps.tmx: 20 x 12 tiles of 45 points, one room. Ceiling y 495..540 (open above column 19),
// floor y 0..45 with water at column 16, a stair column at column 6 up to y 180.
struct TrapWorld : ::testing::Test {
    test::TempDir root{"traps"};
    HeadlessApp app;
    Layer* layer = nullptr;
    MapManager* map = nullptr;
    Hero* hero = nullptr;
    test::BusRecorder rec;  // its frame counts the frames stepped

    static constexpr float kFloorTop = 45, kHeroFloorY = 76;
    static float colX(int col) { return col * 45.f + 22; }

    void SetUp() override {
        const fs::path fx = fixtures::dir();
        fixtures::addHero(root);
        root.copy(fx / "traps/Tiles/45/traps.tmx", "Tiles/45/traps.tmx");
        root.copyFiles(fx / "traps/batch", {"objects.png", "objects.plist", "smoke.png", "smoke.plist"}, "batch");
        root.copyFiles(fx / "../../assets", {"fire.plist", "wfe.plist"});
        ASSERT_TRUE(Files::instance().setRoot(root.string()));
        Utils* u = Utils::sharedUtils();
        u->purgeMem();
        u->isFrozen = false;
        showRoom(0);

        Scene* scene = Scene::create();
        Director::instance().runWithScene(scene);
        layer = Layer::create();
        scene->addChild(layer);
        map = MapManager::create();
        ASSERT_TRUE(map->loadLevel("traps.tmx"));
        layer->addChild(map, -10);
        hero = Hero::create(layer, 0, 0, map);
        ASSERT_NE(hero, nullptr);
        ASSERT_EQ(hero->getContentSize(), Size(30, 62));
        hero->setPosition(colX(1), kHeroFloorY);
        shell::audio().clearRequests();
    }
    void TearDown() override {
        Utils::sharedUtils()->isFrozen = false;
        NotificationCenter::instance().removeAll();
    }
    // The room whose left edge is `left`: 0 is the level's only room, 900 lies beside it.
    static void showRoom(float left) {
        Utils* u = Utils::sharedUtils();
        u->roomLeft = left;
        u->roomRight = left + 900;
        u->roomBottom = 0;
        u->roomTop = 540;
    }
    // The hero stands where the test puts him, in the status it gives, and does not move.
    void pinHero(float x, float y, TMoveStatus status = MS_STAY) {
        hero->pause();
        hero->setPosition(x, y);
        hero->status = status;
    }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            app.step();
            rec.nextFrame();
        }
    }
    // Steps until `done` holds, at most `limit` frames; the frames taken, or -1.
    int stepUntil(const std::function<bool()>& done, int limit) {
        for (int i = 1; i <= limit; ++i) {
            step();
            if (done()) return i;
        }
        return -1;
    }
};

}  // namespace

// ---- falling stones ----

TEST_F(TrapWorld, AStoneFallsOnlyForAHeroComingTowardsItCloserThan40Points) {
    struct Case {
        TMoveStatus status;
        float heroOffset;  // hero x minus stone x
        bool falls;
    } cases[] = {
        {MS_RIGHT, -39, true}, {MS_RIGHT, -40, false},   {MS_JUMP_RIGHT, -39, true}, {MS_LEFT, 39, true},
        {MS_LEFT, 40, false},  {MS_JUMP_LEFT, 39, true}, {MS_LEFT, -10, false},      {MS_RIGHT, 10, false},
        {MS_STAY, -10, false}, {MS_UP, 0, false},        {MS_JUMP, 0, false},        {MS_RIGHT, 0, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << n);
        StoneFall* stone = StoneFall::create(layer, "broke_t1_", 45.f * (2 + n), 400, 5, map, hero);
        ASSERT_NE(stone, nullptr);
        pinHero(stone->getPositionX() + c.heroOffset, kHeroFloorY, c.status);  // heights do not matter
        step();
        EXPECT_EQ(stone->getStoneState(), c.falls ? StoneFall::kFalling : StoneFall::kWaiting);
        stone->removeFromParent();
        ++n;
    }
}

TEST_F(TrapWorld, AStoneIsPlacedByItsTopCentreAndHitsTheHeroOnceThenHides) {
    rec.observe("MSG_STONEFALL_HERO_DAMAGE");
    StoneFall* stone = StoneFall::create(layer, "broke_t1_", 400, 400, 5, map, hero);
    ASSERT_NE(stone, nullptr);
    EXPECT_EQ(stone->getPosition(), Vec2(440, 400 + 30.f / 5 + 45));  // 40 x 30 picture
    EXPECT_EQ(stone->getAnchorPoint(), Vec2(0.5f, 1.f));
    EXPECT_TRUE(stone->getParent() && stone->getParent()->getParent() == layer);
    EXPECT_EQ(stone->getParent()->getLocalZOrder(), 7);

    pinHero(440, kHeroFloorY, MS_RIGHT);  // right under it
    ASSERT_GT(stepUntil([&] { return stone->getStoneState() == StoneFall::kBroken; }, 200), 0);
    EXPECT_EQ(rec.count("MSG_STONEFALL_HERO_DAMAGE", stone), 1);
    EXPECT_TRUE(stone->hitRect().intersectsRect(hero->getRect()));
    EXPECT_GT(stone->getPositionY() - 30, kFloorTop);  // broke on the hero, not on the floor
    EXPECT_EQ(effects("sfall"), 1);
    step(60);
    EXPECT_EQ(rec.count("MSG_STONEFALL_HERO_DAMAGE"), 1);
    EXPECT_EQ(effects("sfall"), 1);
    EXPECT_FALSE(stone->isVisible());
}

TEST_F(TrapWorld, AStoneBreaksOnAStairOrAWallWithinItsLastStep) {
    struct Case {
        int col;
        float tileTop;
        float fallStep;
    } cases[] = {{6, 180, 7}, {10, kFloorTop, 7}, {12, kFloorTop, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "column " << c.col);
        StoneFall* stone = StoneFall::create(layer, "broke_t1_", c.col * 45.f - 18, 400, c.fallStep, map, hero);
        ASSERT_NE(stone, nullptr);
        ASSERT_FLOAT_EQ(stone->getPositionX(), colX(c.col));
        stone->beginDown();
        ASSERT_GT(stepUntil([&] { return stone->getStoneState() == StoneFall::kBroken; }, 200), 0);
        const float bottom = stone->getPositionY() - 30;
        EXPECT_GT(bottom - 5, c.tileTop);               // the probe runs 5 points ahead
        EXPECT_LE(bottom - c.fallStep - 5, c.tileTop);  // and the next step would have reached
        const float y = stone->getPositionY();
        step(30);
        EXPECT_FLOAT_EQ(stone->getPositionY(), y);
    }
    EXPECT_EQ(effects("sfall"), 3);
}

// ---- drops ----

TEST_F(TrapWorld, ADropFormsFallsSplashes25PointsLowerAndFormsAgainASecondAfterTheSplash) {
    Sprinkle* drop = Sprinkle::create(layer, 620, 440, 4, map, hero);
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(drop->getStartPosition(), Vec2(630, 440 - 8 + 20));  // 10 x 16 picture
    EXPECT_EQ(drop->getPosition(), drop->getStartPosition());
    EXPECT_FLOAT_EQ(drop->getScale(), 1.3f);
    EXPECT_EQ(drop->getDropState(), Sprinkle::kForming);

    step(177);  // 2.95 s: still forming
    EXPECT_EQ(drop->getDropState(), Sprinkle::kForming);
    step(6);
    EXPECT_EQ(drop->getDropState(), Sprinkle::kFalling);
    float y = drop->getPositionY();
    step();
    EXPECT_FLOAT_EQ(drop->getPositionY(), y - 4);

    float last = 0;
    ASSERT_GT(stepUntil(
                  [&] {
                      if (drop->getDropState() == Sprinkle::kFalling) last = drop->getPositionY();
                      return drop->getDropState() == Sprinkle::kSplashing;
                  },
                  200),
              0);
    EXPECT_GT(last - 16, kFloorTop);  // it fell all the way to the floor
    EXPECT_FLOAT_EQ(drop->getPositionY(), last - 25);
    EXPECT_EQ(drop->getAnchorPoint(), Vec2(0.5f, 0.f));
    EXPECT_EQ(effects("sprinkle"), 1);

    step(73);  // the splash's 0.25 s and most of the pause
    EXPECT_EQ(drop->getDropState(), Sprinkle::kSplashing);
    step(4);
    EXPECT_EQ(drop->getDropState(), Sprinkle::kForming);
    EXPECT_EQ(drop->getPosition(), drop->getStartPosition());
    EXPECT_EQ(drop->getAnchorPoint(), Vec2(0.5f, 1.f));
}

TEST_F(TrapWorld, ADropHitsByItsPositionAnchoredRectangleEvenWherePicturesDoNotTouch) {
    rec.observe("MSG_SPRINKLE_HERO_DAMAGE");
    Sprinkle* drop = Sprinkle::create(layer, 620, 440, 4, map, hero);
    ASSERT_NE(drop, nullptr);
    // The hero's picture ends 6 points left of the drop's, but his rectangle starts at his centre.
    pinHero(612, kHeroFloorY);
    ASSERT_GT(stepUntil([&] { return drop->getDropState() == Sprinkle::kSplashing; }, 400), 0);
    EXPECT_EQ(rec.count("MSG_SPRINKLE_HERO_DAMAGE", drop), 1);
    EXPECT_LE(drop->getPositionY() + 25, kHeroFloorY + 62);
    EXPECT_GT(drop->getPositionY() + 25 - 16, kHeroFloorY + 31);  // well above his head

    pinHero(662, kHeroFloorY);  // right of the drop: its rectangle does not reach him
    rec.clear();
    ASSERT_GT(stepUntil([&] { return drop->getDropState() == Sprinkle::kFalling; }, 400), 0);
    ASSERT_GT(stepUntil([&] { return drop->getDropState() == Sprinkle::kSplashing; }, 400), 0);
    EXPECT_EQ(rec.count("MSG_SPRINKLE_HERO_DAMAGE"), 0);
}

// ---- waterfalls ----

TEST_F(TrapWorld, AWaterfallSleepsGrowsARowAFrameIntoWaterRunsAndWithdrawsFromTheTop) {
    WaterFall* fall = WaterFall::create(layer, colX(16), 470, map, 1, "wfbase", "wfe", hero);
    ASSERT_NE(fall, nullptr);
    ASSERT_NE(fall->getSplash(), nullptr);
    EXPECT_FALSE(fall->getSplash()->isVisible());
    EXPECT_EQ(fall->getSplash()->getParent(), layer);
    EXPECT_EQ(fall->getSplash()->getLocalZOrder(), 8);
    EXPECT_EQ(fall->getLocalZOrder(), 10);

    step(59);
    EXPECT_EQ(fall->getPhase(), WaterFall::kAsleep);
    EXPECT_TRUE(fall->getElements().empty());
    const int woke = stepUntil([&] { return fall->getPhase() != WaterFall::kAsleep; }, 3);
    ASSERT_GT(woke, 0);
    EXPECT_EQ(fall->getElements().size(), 1u);
    EXPECT_EQ(effects("wafall"), 1);

    // Rows at 470, 445, ... 45: the eighteenth lands in the water tile.
    size_t rows = 1;
    while (fall->getPhase() == WaterFall::kBeginning && rows < 40) {
        step();
        if (fall->getElements().size() > rows) {
            EXPECT_EQ(fall->getElements().size(), rows + 1) << "one row a frame";
            rows = fall->getElements().size();
        }
    }
    ASSERT_EQ(fall->getElements().size(), 18u);
    EXPECT_TRUE(fall->getHasLanded());
    EXPECT_EQ(fall->getPhase(), WaterFall::kRunning);
    EXPECT_TRUE(fall->getSplash()->isVisible());
    EXPECT_EQ(fall->getSplash()->getPosition(), Vec2(colX(16), 45 - 25));
    for (size_t i = 0; i < rows; ++i) {
        const WaterFallElement* e = fall->getElements()[i].get();
        EXPECT_FLOAT_EQ(e->getPositionY(), 470 - 25.f * i - 15);
        EXPECT_EQ(e->getIndex(), int(i));
        EXPECT_EQ(e->isUpdateScheduled(), i % 3 == 0);
        EXPECT_EQ(e->getLocalZOrder(), 100);
    }

    // Water out for the period, growth included; then the top row goes first.
    const int ran = stepUntil([&] { return fall->getPhase() == WaterFall::kEnding; }, 70);
    EXPECT_GE(ran, 60 - 20);
    EXPECT_LE(ran, 60 - 16);
    EXPECT_EQ(fall->getElements().size(), 17u);
    EXPECT_FLOAT_EQ(fall->getElements().front()->getPositionY(), 445 - 15);
    step(17);
    EXPECT_TRUE(fall->getElements().empty());
    step();
    EXPECT_EQ(fall->getPhase(), WaterFall::kAsleep);
    EXPECT_FALSE(fall->getHasLanded());
    EXPECT_FALSE(fall->getSplash()->isVisible());
    const size_t batchChildren = fall->getParent()->getChildrenCount();
    EXPECT_EQ(batchChildren, 1u);  // the withdrawn rows left the batch

    // Away for the period, withdrawal included; then the next cycle.
    const int slept = stepUntil([&] { return fall->getPhase() == WaterFall::kBeginning; }, 70);
    EXPECT_GE(slept, 60 - 20);
    EXPECT_LE(slept, 60 - 16);
    EXPECT_EQ(effects("wafall"), 2);
}

TEST_F(TrapWorld, AWaterfallWithoutWaterBelowGrowsToTheBottomAndALowSpoutNeverPours) {
    struct Case {
        float y;
        size_t rows;  // rows at y, y - 25, ... down to the last one at or above 20
    } cases[] = {{200, 8}, {15, 0}, {19.5f, 0}, {20, 1}};
    int col = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "spout at " << c.y);
        WaterFall* fall = WaterFall::create(layer, colX(col++), c.y, map, 0.5f, "wfbase", "wfe", hero);
        ASSERT_NE(fall, nullptr);
        size_t most = 0;
        bool ran = false;
        for (int f = 0; f < 180; ++f) {  // three cycles
            step();
            most = std::max(most, fall->getElements().size());
            if (fall->getPhase() == WaterFall::kRunning) {
                ran = true;
                // Shown, but where it was left: it never landed.
                EXPECT_TRUE(fall->getSplash()->isVisible());
                EXPECT_EQ(fall->getSplash()->getPosition(), Vec2(-1000, -1000));
            }
        }
        EXPECT_TRUE(ran);
        EXPECT_EQ(most, c.rows);
        EXPECT_FALSE(fall->getHasLanded());
    }
}

TEST_F(TrapWorld, OnlyEveryThirdRowHurtsAndItsWetAreaIsOneRowAboveThePicture) {
    rec.observe("MSG_WATERFALL_HERO_DAMAGE");
    // 40 x 25 rows at (300, 200): drawn over y 187.5..212.5, wet over 212.5..237.5.
    std::vector<WaterFallElement*> rows;
    for (int i = 0; i < 4; ++i) {
        rows.push_back(WaterFallElement::create(layer, 300, 200, "wfe", hero, i));
        ASSERT_NE(rows.back(), nullptr);
    }
    EXPECT_EQ(rows[0]->hitRect(), Rect(280, 212.5f, 40, 25));

    struct Case {
        float heroY;  // his rectangle spans y - 11 .. y + 31
        int perRow;   // posts in 5 frames by each hurting row
    } cases[] = {{180, 0}, {181.5f, 5}, {230, 5}, {248.5f, 5}, {249, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "hero at " << c.heroY);
        rec.clear();
        pinHero(300, c.heroY);
        step(5);
        EXPECT_EQ(rec.count("MSG_WATERFALL_HERO_DAMAGE", rows[0]), c.perRow);
        EXPECT_EQ(rec.count("MSG_WATERFALL_HERO_DAMAGE", rows[3]), c.perRow);
        EXPECT_EQ(rec.count("MSG_WATERFALL_HERO_DAMAGE"), 2 * c.perRow);  // rows 1 and 2 never
    }
    // Rows test the hero wherever the camera is, and while frozen.
    showRoom(900);
    Utils::sharedUtils()->isFrozen = true;
    rec.clear();
    pinHero(300, 230);
    step(3);
    EXPECT_EQ(rec.count("MSG_WATERFALL_HERO_DAMAGE"), 6);
}

// ---- weights ----

TEST_F(TrapWorld, AWeightAtTheCeilingTurnsWithoutMovingThenDropsTenAndBangsOncePerLanding) {
    Weight* weight = Weight::create(layer, "weight", colX(12), 495, map, hero);
    ASSERT_NE(weight, nullptr);
    EXPECT_EQ(weight->getPosition(), Vec2(colX(12), 470));  // 60 x 50 picture, top edge at the ceiling
    ASSERT_EQ(map->getRoomObject().size(), 1u);
    EXPECT_EQ(map->getRoomObject()[0], weight);
    step();
    EXPECT_EQ(weight->status, MS_DOWN);
    EXPECT_FLOAT_EQ(weight->getPositionY(), 470);
    step();
    EXPECT_FLOAT_EQ(weight->getPositionY(), 460);

    // Every frame: the bang plays exactly when a fall turns into a rise.
    int landings = 0;
    for (int f = 0; f < 1000; ++f) {
        const TMoveStatus before = weight->status;
        const float y = weight->getPositionY();
        const int bangs = effects("brick");
        step();
        const bool landed = before == MS_DOWN && weight->status == MS_UP;
        landings += landed;
        ASSERT_EQ(effects("brick") - bangs, landed ? 1 : 0) << "frame " << f;
        if (landed) {
            EXPECT_FLOAT_EQ(weight->getPositionY(), y);  // turns without moving
            EXPECT_GT(y - 25 - 10, 0.f);
            EXPECT_LE(y - 25 - 10, kFloorTop);
        }
    }
    EXPECT_EQ(landings, 2);  // some 40 frames down, 500 up at 0.8, 40 down again
    const RoomObject* record = map->roomObjectAbove(Rect(colX(12) - 5, weight->getPositionY() - 40, 10, 20));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->owner, weight);
    EXPECT_EQ(record->kind, MO_ROOM_OBJECT);
}

TEST_F(TrapWorld, AWeightRisesByItsStepAndAlwaysDropsByTen) {
    for (float rise : {0.8f, 2.f, 3.5f}) {
        SCOPED_TRACE(testing::Message() << "rising step " << rise);
        Weight* weight = Weight::create(layer, "weight", colX(8), 300, map, hero);
        ASSERT_NE(weight, nullptr);
        if (rise != 0.8f) weight->setRiseStep(rise);
        EXPECT_FLOAT_EQ(weight->getRiseStep(), rise);
        for (int f = 0; f < 3; ++f) {
            const float y = weight->getPositionY();
            step();
            EXPECT_FLOAT_EQ(weight->getPositionY(), y + rise);
        }
        ASSERT_GT(stepUntil([&] { return weight->status == MS_DOWN; }, 400), 0);
        step();  // the turn's own frame does not move
        const float y = weight->getPositionY();
        step();
        EXPECT_FLOAT_EQ(weight->getPositionY(), y - 10);
        weight->onTerminate(nullptr);  // leaves the registry on its own
        EXPECT_TRUE(map->getRoomObject().empty());
        weight->removeFromParent();
    }
}

TEST_F(TrapWorld, TheChainReachesFromTheWeightsTopToTheCeilingAndReusesItsLinks) {
    Weight* weight = Weight::create(layer, "weight", colX(12), 420, map, hero);  // top edge at 420
    ASSERT_NE(weight, nullptr);
    Node* batch = weight->getParent();
    for (int f = 0; f < 300; ++f) {
        step();
        const auto& chain = weight->getChain();
        ASSERT_FALSE(chain.empty());
        const float top = weight->getPositionY() + 25;
        for (size_t k = 0; k < chain.size(); ++k) {
            ASSERT_EQ(chain[k]->getParent(), batch);
            ASSERT_EQ(chain[k]->getPosition(), Vec2(colX(12), top + 20.f * k));
        }
        // The last link hangs in open air below the ceiling (y 495 still counts as air).
        const float last = top + 20.f * (chain.size() - 1);
        ASSERT_LE(last, 495.f + 1e-3f) << "frame " << f;
        ASSERT_GT(last + 20, 495.f) << "frame " << f;
        ASSERT_EQ(batch->getChildrenCount(), 1 + chain.size()) << "no link left behind";
    }

    // Open to the sky: the chain stops at the map's top.
    Weight* open = Weight::create(layer, "weight", colX(19), 420, map, hero);
    ASSERT_NE(open, nullptr);
    step();
    const auto& chain = open->getChain();
    ASSERT_FALSE(chain.empty());
    EXPECT_LE(chain.back()->getPositionY(), 540.f);
    EXPECT_GT(chain.back()->getPositionY() + 20, 540.f);
}

TEST_F(TrapWorld, ARisingWeightAtTheHeadIsHarmlessAFallingOneMakesWeightAndHeroPost) {
    rec.observe("MSG_SKULL_WEIGHT_DAMAGE");
    hero->setPosition(colX(12), kHeroFloorY);  // head at 107; the hero runs his own frame
    step();
    // Rising from a bottom edge at 100, over his head.
    Weight* rising = Weight::create(layer, "weight", colX(12), 150, map, hero);
    ASSERT_NE(rising, nullptr);
    step(20);
    EXPECT_EQ(rec.count("MSG_SKULL_WEIGHT_DAMAGE"), 0);
    EXPECT_GT(rising->getPositionY() - 25, 107.f);  // and gone above him
    rising->onTerminate(nullptr);
    rising->removeFromParent();

    Weight* falling = Weight::create(layer, "weight", colX(12), 495, map, hero);
    ASSERT_NE(falling, nullptr);
    ASSERT_GT(stepUntil([&] { return rec.count("MSG_SKULL_WEIGHT_DAMAGE") > 0; }, 100), 0);
    step(3);
    EXPECT_GT(rec.count("MSG_SKULL_WEIGHT_DAMAGE", falling), 0);
    EXPECT_GT(rec.count("MSG_SKULL_WEIGHT_DAMAGE", hero), 0);
    // The hero reads the registry before the weight reports in a frame, so he may lag one frame.
    const int lag =
        rec.firstFrame("MSG_SKULL_WEIGHT_DAMAGE", hero) - rec.firstFrame("MSG_SKULL_WEIGHT_DAMAGE", falling);
    EXPECT_GE(lag, 0);
    EXPECT_LE(lag, 1);
    ASSERT_GT(stepUntil([&] { return falling->status == MS_UP; }, 100), 0);
    const int sofar = rec.count("MSG_SKULL_WEIGHT_DAMAGE", falling);
    step(10);
    EXPECT_EQ(rec.count("MSG_SKULL_WEIGHT_DAMAGE", falling), sofar);  // rising again: harmless
}

TEST_F(TrapWorld, AFallingWeightCrushesWhatStandsUnderItAndNothingBeside) {
    // Stand-ins for a monster (30 x 40) and a coin (20 x 20) on the floor: they die the way the
    // real ones do, by asking the weight in their own frame.
    struct Body {
        Node* node;
        int deaths = 0;
    };
    auto body = [&](float x, Size size) {
        Node* n = Node::create();
        n->setContentSize(size);
        n->setPosition(x, kFloorTop + size.height / 2);
        layer->addChild(n);
        return Body{n};
    };
    std::vector<Body> bodies = {body(colX(12), Size(30, 40)), body(colX(12) + 14, Size(20, 20)),
                                body(colX(12) + 45, Size(30, 40))};
    rec.observe("MSG_COIN");
    rec.observe("MSG_SKULL_TO_BOOMDEATH");
    pinHero(colX(3), kHeroFloorY);
    Weight* weight = Weight::create(layer, "weight", colX(12), 495, map, hero);
    ASSERT_NE(weight, nullptr);
    for (int f = 0; f < 80; ++f) {
        step();
        for (Body& b : bodies)
            if (Weight::crushes(map, b.node)) ++b.deaths;
    }
    EXPECT_GT(bodies[0].deaths, 0);
    EXPECT_GT(bodies[1].deaths, 0);
    EXPECT_EQ(bodies[2].deaths, 0);  // the next column
    EXPECT_TRUE(rec.empty());        // no reward: nothing is posted for a crushed body

    // Restricted ground registered above a body never crushes it.
    Node* ground = Node::create();
    map->addRoomObject(ground, MO_RESTRICT);
    map->updateRoomObjectRect(ground, Rect(colX(5) - 30, 60, 60, 40), MS_DOWN);
    Body under = body(colX(5), Size(30, 40));
    EXPECT_FALSE(Weight::crushes(map, under.node));
    EXPECT_FALSE(Weight::crushes(nullptr, under.node));
}

// ---- fire and smoke ----

TEST_F(TrapWorld, TheFireBurns45PointsEachSideAnd30UpAndDownOfItsFlames) {
    rec.observe("MSG_FIRE_HERO_DAMAGE");
    Fire* fire = Fire::create(layer, 200, 45, map, hero, "fire.plist");
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->getParent(), layer);
    EXPECT_EQ(fire->getLocalZOrder(), 9);
    const Size flames = fire->getParticle()->getContentSize();
    const Vec2 p(200 + flames.width / 2, 45 + flames.height);
    ASSERT_EQ(fire->getParticle()->getPosition(), p);
    EXPECT_EQ(fire->burningRect(), Rect(p.x - 45, p.y - 30, 90, 60));

    // The hero's rectangle: x - 5 .. x + 5 across, y - 11 .. y + 31 up.
    struct Case {
        float dx, dy;
        bool burns;
    } cases[] = {
        {0, 0, true},  {50, 0, true},     {50.5f, 0, false}, {-50, 0, true},     {-50.5f, 0, false},
        {0, 41, true}, {0, 41.5f, false}, {0, -61, true},    {0, -61.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "hero at +" << c.dx << ", +" << c.dy);
        rec.clear();
        pinHero(p.x + c.dx, p.y + c.dy);
        step(4);
        EXPECT_EQ(rec.count("MSG_FIRE_HERO_DAMAGE", fire), c.burns ? 4 : 0);
    }
}

TEST_F(TrapWorld, ASmokePuffsAPeriodAfterItsRoomIsEnteredAndNeverHurtsWhileWaiting) {
    rec.observe("MSG_SMOKE_HERO_DAMAGE");
    showRoom(900);  // built while another room is shown
    Smoke* smoke = Smoke::create(layer, 300, 45, 3, false, hero);
    ASSERT_NE(smoke, nullptr);
    EXPECT_FALSE(smoke->isVisible());
    pinHero(270, kHeroFloorY);  // right where it will blow
    EXPECT_TRUE(smoke->getRect().intersectsRect(hero->getRect()));
    step(60);

    showRoom(0);
    NotificationCenter::instance().post("MSG_WAKEUP", nullptr);
    const int puffed = stepUntil([&] { return smoke->getIsPuffing(); }, 400);
    EXPECT_GE(puffed, 180);
    EXPECT_LE(puffed, 182);
    EXPECT_EQ(rec.count("MSG_SMOKE_HERO_DAMAGE"), 1);  // none while waiting, then the first frame
    EXPECT_TRUE(smoke->isVisible());

    const int blown = stepUntil([&] { return !smoke->getIsPuffing(); }, 200);
    EXPECT_NEAR(blown, 84, 2);  // 1.4 s
    EXPECT_NEAR(rec.count("MSG_SMOKE_HERO_DAMAGE", smoke), 84, 2);
    EXPECT_FALSE(smoke->isVisible());
    EXPECT_EQ(smoke->getPosition(), smoke->getHome());

    // A wake-up during the wait starts it again.
    step(120);
    NotificationCenter::instance().post("MSG_WAKEUP", nullptr);
    const int count = rec.count("MSG_SMOKE_HERO_DAMAGE");
    const int next = stepUntil([&] { return smoke->getIsPuffing(); }, 400);
    EXPECT_GE(next, 180);
    EXPECT_LE(next, 182);
    EXPECT_EQ(rec.count("MSG_SMOKE_HERO_DAMAGE"), count + 1);
}

TEST_F(TrapWorld, ASmokeBlowsLeftUnlessRightAndDriftsTenPointsFromItsHome) {
    struct Case {
        bool right;
        Vec2 home;
        float drift;
    } cases[] = {{false, Vec2(300 - 30, 85), -10}, {true, Vec2(300 + 74, 85), 10}};  // 60 x 40 picture
    for (const Case& c : cases) {
        SCOPED_TRACE(c.right ? "right" : "left");
        Smoke* smoke = Smoke::create(layer, 300, 45, 0.5f, c.right, hero);
        ASSERT_NE(smoke, nullptr);
        EXPECT_EQ(smoke->getHome(), c.home);
        EXPECT_EQ(smoke->getPosition(), c.home);
        EXPECT_EQ(smoke->isFlippedX(), c.right);
        ASSERT_GT(stepUntil([&] { return smoke->getIsPuffing(); }, 60), 0);
        step(75);  // past the 1.2 s drift
        EXPECT_FLOAT_EQ(smoke->getPositionX() - c.home.x, c.drift);
        smoke->removeFromParent();
    }
}

// ---- all of them ----

TEST_F(TrapWorld, NoTrapAdvancesWhileFrozenOrOutsideTheShownRoom) {
    rec.observe("MSG_FIRE_HERO_DAMAGE");
    StoneFall* stone = StoneFall::create(layer, "broke_t1_", 400, 400, 1, map, hero);  // still falling throughout
    Sprinkle* drop = Sprinkle::create(layer, 620, 440, 4, map, hero);
    WaterFall* fall = WaterFall::create(layer, colX(16), 470, map, 0.5f, "wfbase", "wfe", hero);
    Weight* weight = Weight::create(layer, "weight", colX(12), 300, map, hero);
    Smoke* smoke = Smoke::create(layer, 700, 45, 5, false, hero);  // still waiting throughout
    Fire* fire = Fire::create(layer, 200, 45, map, hero, "fire.plist");
    ASSERT_TRUE(stone && drop && fall && weight && smoke && fire);
    pinHero(fire->getParticle()->getPositionX(), kHeroFloorY);
    stone->beginDown();
    step(200);  // the drop has formed and falls
    ASSERT_EQ(drop->getDropState(), Sprinkle::kFalling);
    ASSERT_EQ(stone->getStoneState(), StoneFall::kFalling);

    auto still = [&](const char* why) {
        SCOPED_TRACE(why);
        const Vec2 s = stone->getPosition(), d = drop->getPosition(), w = weight->getPosition();
        const int phase = fall->getPhase();
        const size_t rows = fall->getElements().size();
        const double wait = smoke->getCountdown();
        const bool puffing = smoke->getIsPuffing();
        rec.clear();
        step(90);
        EXPECT_EQ(stone->getPosition(), s);
        EXPECT_EQ(drop->getPosition(), d);
        EXPECT_EQ(weight->getPosition(), w);
        EXPECT_EQ(fall->getPhase(), phase);
        EXPECT_EQ(fall->getElements().size(), rows);
        EXPECT_EQ(smoke->getCountdown(), wait);
        EXPECT_EQ(smoke->getIsPuffing(), puffing);
        EXPECT_EQ(rec.count("MSG_FIRE_HERO_DAMAGE"), 0);
    };
    Utils::sharedUtils()->isFrozen = true;
    still("frozen");
    Utils::sharedUtils()->isFrozen = false;
    showRoom(900);
    still("another room shown");

    showRoom(0);
    const float y = weight->getPositionY(), s = stone->getPositionY();
    const double wait = smoke->getCountdown();
    step();
    EXPECT_NE(weight->getPositionY(), y);
    EXPECT_LT(stone->getPositionY(), s);
    EXPECT_LT(smoke->getCountdown(), wait);
    EXPECT_GT(rec.count("MSG_FIRE_HERO_DAMAGE"), 0);
}

TEST_F(TrapWorld, TerminateStopsTheTrapsAndTheWeightLeavesTheRegistry) {
    StoneFall* stone = StoneFall::create(layer, "broke_t1_", 400, 400, 5, map, hero);
    Sprinkle* drop = Sprinkle::create(layer, 620, 440, 4, map, hero);
    WaterFall* fall = WaterFall::create(layer, colX(16), 470, map, 0.5f, "wfbase", "wfe", hero);
    Weight* weight = Weight::create(layer, "weight", colX(12), 300, map, hero);
    ASSERT_TRUE(stone && drop && fall && weight);
    stone->beginDown();
    step(40);
    ASSERT_FALSE(fall->getElements().empty());
    Node* objects = weight->getParent();

    NotificationCenter::instance().post("MSG_TERMINATE", nullptr);
    EXPECT_TRUE(fall->getElements().empty());
    EXPECT_EQ(std::count(map->getRoomObject().begin(), map->getRoomObject().end(), weight), 0);
    EXPECT_EQ(map->roomObjectAbove(weight->getRect()), nullptr);
    const Vec2 s = stone->getPosition(), w = weight->getPosition();
    const int state = drop->getDropState(), phase = fall->getPhase();
    const size_t drawn = objects->getChildrenCount();
    step(240);
    EXPECT_EQ(stone->getPosition(), s);
    EXPECT_EQ(weight->getPosition(), w);
    EXPECT_EQ(drop->getDropState(), state);
    EXPECT_EQ(fall->getPhase(), phase);
    EXPECT_TRUE(fall->getElements().empty());
    EXPECT_EQ(objects->getChildrenCount(), drawn);  // the scene stays as it was, chain and all
    EXPECT_EQ(weight->getParent(), objects);
}

TEST_F(TrapWorld, BadLevelDataGivesNoTrapAndAReportNeverACrash) {
    resetAsserts();
    const size_t before = layer->getChildrenCount();
    EXPECT_EQ(StoneFall::create(layer, "no_such_stone", 100, 100, 5, map, hero), nullptr);
    EXPECT_EQ(StoneFall::create(layer, "broke_t1_", 100, 100, 5, nullptr, hero), nullptr);
    EXPECT_EQ(Sprinkle::create(layer, 100, 100, 4, nullptr, hero), nullptr);
    EXPECT_EQ(WaterFall::create(layer, 100, 100, map, 1, "no_such_spout", "wfe", hero), nullptr);
    EXPECT_EQ(WaterFall::create(layer, 100, 100, nullptr, 1, "wfbase", "wfe", hero), nullptr);
    EXPECT_EQ(Weight::create(layer, "no_such_weight", 100, 100, map, hero), nullptr);
    EXPECT_EQ(Weight::create(layer, "weight", 100, 100, nullptr, hero), nullptr);
    EXPECT_EQ(Fire::create(layer, 100, 100, nullptr, hero, "fire.plist"), nullptr);
    EXPECT_EQ(Smoke::create(layer, 100, 100, 3, false, nullptr), nullptr);
    EXPECT_EQ(assertCount(), 9);
    EXPECT_EQ(lastAssert().title, "Assert error");
    EXPECT_EQ(Fire::create(layer, 100, 100, map, hero, "no_such_fire.plist"), nullptr);  // logged
    EXPECT_TRUE(map->getRoomObject().empty());

    // Water whose splash file is missing still runs, only without spray.
    WaterFall* fall = WaterFall::create(layer, colX(16), 470, map, 0.5f, "wfbase", "wfe2_", hero);
    ASSERT_NE(fall, nullptr);
    EXPECT_EQ(fall->getSplash(), nullptr);
    ASSERT_GT(stepUntil([&] { return fall->getPhase() == WaterFall::kRunning; }, 100), 0);
    EXPECT_EQ(fall->getElements().size(), 18u);
    EXPECT_TRUE(fall->getHasLanded());
    step(120);
    EXPECT_EQ(layer->getChildrenCount(), before + 1);  // the batch the waterfall joined; nothing else

    // A weight drawn from an atlas without chain links still works, without a chain.
    Weight* odd = Weight::create(layer, "flow1", colX(8), 300, map, hero);
    ASSERT_NE(odd, nullptr);
    const float y = odd->getPositionY();
    step(5);
    EXPECT_FLOAT_EQ(odd->getPositionY(), y + 4);
    EXPECT_TRUE(odd->getChain().empty());
    EXPECT_EQ(odd->getParent()->getChildrenCount(), 1u);
}
