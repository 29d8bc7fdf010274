// The hero's thrown knife: the throw and its charges, the flight through stairs and air, and its
// end at walls, at the room's edge and on a monster's word.
#include "ArenaFixture.h"
#include "hero/Knife.h"

using namespace eng;
using arena::Arena;

namespace {

struct KnifeArena : Arena {
    // The hero's knife appears 10 points below the hero's centre, by its bottom-left corner:
    // a hero at (x, y) throws a 30 x 62 stand-in knife centred on (x + 15, y + 21).
    void heroThrowsFrom(float knifeCentreX, float knifeCentreY, bool left = false) {
        heroAt(knifeCentreX - 15, knifeCentreY - 21);
        hero->setFlippedX(left);
    }
};

}  // namespace

TEST_F(KnifeArena, AThrowSpendsAChargeAndFliesOnlyWhenNoKnifeIsInTheAir) {
    rec.observe("MSG_KNIFE_BLINK");
    heroThrowsFrom(col(8), row(7));

    hero->setKnifeCount(0);
    EXPECT_EQ(Knife::throwFor(layer, hero, map), nullptr);
    EXPECT_EQ(hero->getKnife(), nullptr);
    EXPECT_EQ(rec.count("MSG_KNIFE_BLINK"), 1);

    hero->setKnifeCount(20);
    Knife* first = Knife::throwFor(layer, hero, map);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(hero->getKnife(), first);
    EXPECT_EQ(first->getPosition(), Vec2(col(8), row(7)));
    EXPECT_EQ(hero->getKnifeCount(), 19);
    EXPECT_EQ(Knife::heroKnifeRect(hero), first->getKnifeRect());
    EXPECT_EQ(first->getKnifeRect(), Rect(col(8) - 15, row(7) - 31, 30, 62));

    EXPECT_EQ(Knife::throwFor(layer, hero, map), nullptr);  // one in the air already
    EXPECT_EQ(hero->getKnifeCount(), 18);                   // and the charge is gone all the same
    EXPECT_EQ(hero->getKnife(), first);
}

TEST_F(KnifeArena, ThrowsGoTheWayTheHeroFacesFiveAFrameAndSpinBackwardsToTheLeft) {
    hero->setKnifeCount(20);
    for (bool left : {false, true}) {
        SCOPED_TRACE(left ? "left" : "right");
        heroThrowsFrom(col(8), row(7), left);
        Knife* k = Knife::throwFor(layer, hero, map);
        ASSERT_NE(k, nullptr);
        const float dx = left ? -5 : 5;
        EXPECT_FLOAT_EQ(k->getDx(), dx);
        step(10);
        EXPECT_FLOAT_EQ(k->getPositionX(), col(8) + 10 * dx);
        k->onSetDeath();
        ASSERT_EQ(hero->getKnife(), nullptr);
    }
}

TEST_F(KnifeArena, AKnifePassesStairsAndEndsAtTheFirstWall) {
    // Row 7: a stair at column 4, a wall at column 16.
    rec.observe("MSG_KNIFE_WASDEATH");
    hero->setKnifeCount(20);
    heroThrowsFrom(col(1), row(7));
    RefPtr<Knife> k(Knife::throwFor(layer, hero, map));
    ASSERT_TRUE(k);
    Utils::sharedUtils()->isFrozen = true;  // the knife does not wait for a frozen world
    for (int f = 0; f < 200 && !k->hasEnded(); ++f) step();
    Utils::sharedUtils()->isFrozen = false;
    EXPECT_TRUE(k->hasEnded());
    EXPECT_EQ(k->getParent(), nullptr);
    EXPECT_GE(k->getPositionX(), 16 * 45);
    EXPECT_LE(k->getPositionX(), 16 * 45 + 5);
    EXPECT_EQ(rec.count("MSG_KNIFE_WASDEATH"), 1);
    EXPECT_EQ(rec.senders().back(), k.get());
    // The hero's square is back, and the next press throws a new knife.
    EXPECT_EQ(hero->getKnife(), nullptr);
    EXPECT_EQ(Knife::heroKnifeRect(hero), Rect(hero->getPositionX(), hero->getPositionY(), 1, 1));
    EXPECT_NE(Knife::throwFor(layer, hero, map), nullptr);
}

TEST_F(KnifeArena, AKnifeEndsInItsFirstFrameInAWallAtTheRoomsEdgeAndAtTheLevelsLeftEdge) {
    struct Case {
        const char* name;
        Vec2 centre;
        bool left;
    };
    hero->setKnifeCount(20);
    for (const Case& c : std::vector<Case>{{"thrown into a wall", {col(16), row(7)}, false},
                                           {"past the room's right edge", {903, row(3)}, false},
                                           {"at the level's left edge", {0, row(3)}, true}}) {
        SCOPED_TRACE(c.name);
        heroThrowsFrom(c.centre.x, c.centre.y, c.left);
        RefPtr<Knife> k(Knife::throwFor(layer, hero, map));
        ASSERT_TRUE(k);
        step();
        EXPECT_TRUE(k->hasEnded());
        EXPECT_FLOAT_EQ(k->getPositionX(), c.centre.x);  // never moved
        EXPECT_EQ(hero->getKnife(), nullptr);
    }
}

TEST_F(KnifeArena, AnyMonstersWordEndsTheKnifeOnceAndTerminateOnlyStopsIt) {
    rec.observe("MSG_KNIFE_WASDEATH");
    hero->setKnifeCount(20);
    heroThrowsFrom(col(6), row(3));
    RefPtr<Knife> first(Knife::throwFor(layer, hero, map));
    post("MSG_KNIFE_SETDEATH");
    EXPECT_TRUE(first->hasEnded());
    EXPECT_EQ(hero->getKnife(), nullptr);

    // The ended knife, still held, keeps quiet when the next one is called off.
    Knife* second = Knife::throwFor(layer, hero, map);
    ASSERT_NE(second, nullptr);
    post("MSG_KNIFE_SETDEATH");
    EXPECT_EQ(rec.count("MSG_KNIFE_WASDEATH"), 2);
    EXPECT_EQ(hero->getKnife(), nullptr);

    Knife* third = Knife::throwFor(layer, hero, map);
    ASSERT_NE(third, nullptr);
    const float x = third->getPositionX();
    post("MSG_TERMINATE");
    step(5);
    EXPECT_FLOAT_EQ(third->getPositionX(), x);
    EXPECT_EQ(third->getParent() != nullptr, true);  // stopped where it was, not ended
    EXPECT_EQ(hero->getKnife(), third);
}

TEST_F(KnifeArena, WithoutAMapNoKnifeIsMade) {
    EXPECT_EQ(Knife::create(layer, "knife_g", 100, 100, nullptr, false), nullptr);
    EXPECT_EQ(Knife::create(layer, "no_such_knife", 100, 100, map, false), nullptr);
}
