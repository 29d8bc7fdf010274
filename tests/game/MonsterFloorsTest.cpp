// Monsters on a level built like the shipped ones, played by the real game layer: the skeleton's
// cool-down between throws, a weight on a monster's head in the frame it lands, and the frog's
// turn at a barrier.
#include <string>

#include "PlayedLevel.h"
#include "enemies/Frog.h"
#include "enemies/Skeleton.h"
#include "enemies/Skull.h"
#include "hero/Knife.h"
#include "support/BusRecorder.h"

using namespace eng;

namespace {

// A skull in the top corridor (two cells of headroom); a frog between two barriers and a
// skeleton walking at a wall on the middle floor; a skeleton in a long lane under the double floor.
const char* const kFloors = R"(Name0: Floors
Name1: Этажи
Brief0: Floors.
Brief1: Этажи.
r: 1
g: 1
b: 1

map:
####################
#..................#
#....K.............#
###########H########
#..........H.......#
#..........H.......#
#.S!.f..!..H.x...#.#
####################
####################
#..................#
#...............x..#
####################

legend:
S SpawnPoint
K Skull Jump=0
f Frog1
x Skeleton dX=2
)";

struct MonsterFloors : played::PlayedLevel {
    test::BusRecorder rec;

    void SetUp() override {
        PlayedLevel::SetUp();
        compile("floors", kFloors);
        ASSERT_NE(play("floors.tmx"), nullptr);
        Utils::sharedUtils()->isImmortal = true;
    }
    // The monster of a class placed in a row (counted from the top) of the level source.
    template <class M>
    M* placedIn(int row) {
        for (M* m : actors<M>()) {
            const float y = m->getBirthPoint().y;
            if (y > floorTop(row + 1) && y < floorTop(row)) return m;
        }
        return nullptr;
    }
    // Steps with the hero pinned where he stands (shoves, falls) until the test says so.
    template <class F>
    int stepUntil(float heroX, float heroFloorTop, int maxFrames, F done) {
        for (int f = 0; f < maxFrames; ++f) {
            if (done()) return f;
            heroStandsAt(heroX, heroFloorTop);
            step();
        }
        return -1;
    }
};

}  // namespace

// During its 2 s between throws a skeleton walks as it was walking: no faster towards the hero
// in an open lane, and without mirroring back and forth at a wall with the hero beyond it.
TEST_F(MonsterFloors, ASkeletonCoolingDownWalksOnAtItsOwnSpeedAndDoesNotFlickerAtAWall) {
    struct Case {
        const char* what;
        int row;        // the skeleton's row in the source
        float heroCol;  // where the hero stands on that floor
    };
    for (const Case& c : std::vector<Case>{{"open lane", 10, 5}, {"at a wall", 6, 18}}) {
        SCOPED_TRACE(c.what);
        Skeleton* s = placedIn<Skeleton>(c.row);
        ASSERT_NE(s, nullptr);
        const float heroX = 45 * c.heroCol + 22, top = floorTop(c.row + 1);
        // Its first throw, then its cool-down.
        ASSERT_GE(stepUntil(heroX, top, 600, [&] { return s->getAttackCooldown() > 1.9 && !s->getIsAttacking(); }), 0);
        int flips = 0, tooFast = 0;
        bool flipped = s->isFlippedX();
        float x = s->getPositionX();
        for (int f = 0; f < 100; ++f) {  // within the cool-down
            heroStandsAt(heroX, top);
            step();
            const float dx = s->getPositionX() - x;
            x = s->getPositionX();
            tooFast += std::abs(dx) > s->getSpeed() + 0.001f;
            flips += s->isFlippedX() != flipped;
            flipped = s->isFlippedX();
        }
        EXPECT_EQ(tooFast, 0);
        EXPECT_LE(flips, 1);
        EXPECT_GT(s->getAttackCooldown(), 0);
    }
}

// A weight on a monster: the registry is asked with the monster's own rectangle and the 10 x 10
// square on its head decides; a crushed monster still takes its step and its hit tests in that
// frame (a knife flying into it ends there), but no longer hurts the hero.
TEST_F(MonsterFloors, AWeightCrushesByTheSquareOnTheHeadAndTheFrameGoesOn) {
    rec.observe({"MSG_KNIFE_SETDEATH", "MSG_SKULL_TO_BOOMDEATH", "MSG_SKULL_HERO_DAMAGE"});
    Skull* s = placedIn<Skull>(2);
    ASSERT_NE(s, nullptr);
    struct Case {
        const char* what;
        float gap, height;  // the weight's bottom over the head, and its height
        bool crushed;
    };
    // clang-format off
    const std::vector<Case> cases{
        {"over the head", -10, 40, true},
        {"just above the head", 2, 40, false},  // the square on the head reaches it, the body does not
        {"low on the head", -30, 33, true},     // its top 3 points over the head: inside the square
    };
    // clang-format on
    const float heroX = 45 * 15 + 22, heroTop = floorTop(3);
    auto alive = [&] { return !s->getIsBusy() && !s->getIsDead(); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_GE(stepUntil(heroX, heroTop, 900, alive), 0);
        step(3);  // walking
        rec.clear();
        dropWeightOn(s, c.gap, c.height);
        const float x = s->getPositionX();
        heroStandsAt(x, heroTop);  // in its way: a live skull hurts him
        step();
        liftWeight();
        EXPECT_EQ(s->getIsDead(), c.crushed);
        EXPECT_NE(s->getPositionX(), x) << "no step in this frame";
        EXPECT_EQ(rec.count("MSG_SKULL_HERO_DAMAGE"), c.crushed ? 0 : 1);
        EXPECT_EQ(rec.count("MSG_SKULL_TO_BOOMDEATH"), 0);  // no reward for a weight
    }

    // Crushed in the frame a knife reaches it: the knife ends in it, and the kill is rewarded.
    ASSERT_GE(stepUntil(heroX, heroTop, 900, alive), 0);
    step(3);
    rec.clear();
    Knife* k = Knife::create(game(), "knife_g", s->getPositionX() - 15, s->getPositionY() - 10, map(), false);
    ASSERT_NE(k, nullptr);
    hero()->setKnife(k);
    heroStandsAt(heroX, heroTop);
    dropWeightOn(s);
    step();
    liftWeight();
    EXPECT_TRUE(s->getIsDead());
    EXPECT_EQ(rec.count("MSG_KNIFE_SETDEATH"), 1);
    EXPECT_EQ(rec.count("MSG_SKULL_TO_BOOMDEATH"), 1);
    // It dies as a crushed monster does: hidden at its birth point, born again 5 s later.
    step(30);
    EXPECT_FALSE(s->isVisible());
    EXPECT_EQ(s->getPosition(), s->getBirthPoint());
}

// Turning at a barrier, the frog leaves its hop for the walk loop, as every jumper turns: held
// still (the world frozen) the loop goes on, where a hop played once would have ended.
TEST_F(MonsterFloors, AFrogTurningAtABarrierStartsTheEndlessWalkLoop) {
    Frog* f = placedIn<Frog>(6);
    ASSERT_NE(f, nullptr);
    const float heroX = 45 * 15 + 22, heroTop = floorTop(11);  // on the bottom floor, far off
    for (const TMoveStatus from : {MS_JUMP_LEFT, MS_JUMP_RIGHT}) {
        SCOPED_TRACE(from == MS_JUMP_LEFT ? "going left" : "going right");
        ASSERT_GE(stepUntil(heroX, heroTop, 900, [&] { return !f->getIsBusy() && f->status == from; }), 0);
        ASSERT_GE(stepUntil(heroX, heroTop, 900, [&] { return f->status != from; }), 0);
        EXPECT_EQ(f->isFlippedX(), f->status == MS_JUMP_LEFT);  // facing its new way
        Utils::sharedUtils()->isFrozen = true;
        step(30);
        EXPECT_EQ(f->getNumberOfRunningActions(), 1u);
        Utils::sharedUtils()->isFrozen = false;
    }
}
