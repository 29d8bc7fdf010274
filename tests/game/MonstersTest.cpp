// The walking and jumping monsters in the arena: walking, turning and barriers, the jumps, the
// hidden room and the frozen world, knife and kick kills and their messages, the scorpion's
// strike, the skeleton's throws, death, rebirth and the room changes, and the bat's flight.
#include "ArenaFixture.h"
#include "enemies/Bat.h"
#include "enemies/Bone.h"
#include "enemies/Frog.h"
#include "enemies/Scorp.h"
#include "enemies/Skeleton.h"
#include "enemies/Skull.h"
#include "hero/Knife.h"

using namespace eng;
using arena::Arena;

namespace {

// Monsters are placed by their centre here; each kind turns the level object's corner into its
// centre its own way (skull 44 x 40, frog 40 x 30, scorpion 50 x 30, skeleton 40 x 60, bat 40 x 30).
struct MonsterArena : Arena {
    Skull* skull(float cx, float cy, bool jumper = false) {
        return Skull::create(layer, cx - 22, cy - 40, map, jumper, hero);
    }
    Frog* frog(float cx, float cy) { return Frog::create(layer, cx - 20, cy - 20, map, true, hero); }
    Scorp* scorp(float cx, float cy) {
        return Scorp::create(layer, cx - 25, cy - 20, "scorp1", 2.0f, map, false, hero);
    }
    Skeleton* skeleton(float cx, float cy) { return Skeleton::create(layer, cx - 20, cy - 30, 0, map, false, hero); }
    Bat* bat(float cx, float cy) { return Bat::create(layer, cx, cy - 15, map, hero); }

    // The game layer's side of a defeat: the reward is counted, then the death call.
    template <class M>
    void rewardAndKill(const char* message) {
        rec.observe(message, [](Ref* o) { static_cast<M*>(o)->toBoomDeath(); });
    }
};

constexpr float kLane = 65;  // a 40 or 30 point tall monster's centre in the lane above the floor

}  // namespace

TEST_F(MonsterArena, CreatePlacesEachKindOnItsBirthPointFromTheObjectCorner) {
    // From a level object's corner (x, y) = (300, 45).
    Skull* s = Skull::create(layer, 300, 45, map, false, hero);
    Frog* f = Frog::create(layer, 300, 45, map, true, hero);
    Scorp* sc = Scorp::create(layer, 300, 45, "scorp1", 3.0f, map, false, hero);
    Skeleton* sk = Skeleton::create(layer, 300, 45, 7, map, false, hero);
    Bat* b = Bat::create(layer, 300, 45, map, hero);
    ASSERT_TRUE(s && f && sc && sk && b);
    EXPECT_EQ(s->getBirthPoint(), Vec2(322, 85));
    EXPECT_EQ(f->getBirthPoint(), Vec2(320, 65));
    EXPECT_EQ(sc->getBirthPoint(), Vec2(325, 65));
    EXPECT_EQ(sk->getBirthPoint(), Vec2(320, 75));
    EXPECT_EQ(b->getBirthPoint(), Vec2(300, 60));
    EXPECT_FLOAT_EQ(b->getScale(), 1.3f);
    EXPECT_FLOAT_EQ(sc->getSpeed(), 3.0f);
    EXPECT_EQ(s->status, MS_LEFT);
    EXPECT_EQ(f->status, MS_JUMP_LEFT);
    EXPECT_EQ(Skull::create(layer, 300, 45, map, true, hero)->status, MS_JUMP_LEFT);
    // Skull and bat frames look left; frog, scorpion and skeleton frames right, so they start mirrored.
    EXPECT_FALSE(s->isFlippedX());
    EXPECT_TRUE(f->isFlippedX() && sc->isFlippedX() && sk->isFlippedX());

    // Rising out of the ground: bottom-anchored 20 points below the birth line, then centred on it.
    EXPECT_TRUE(s->getIsBusy());
    EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0));
    EXPECT_FLOAT_EQ(s->getPositionY(), 65);
    ASSERT_TRUE(untilAlive(s));
    EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_FLOAT_EQ(s->getPositionY(), 85);
}

TEST_F(MonsterArena, WithoutAMapOrItsFramesNoMonsterIsBuilt) {
    EXPECT_EQ(Skull::create(layer, 300, 45, nullptr, false, hero), nullptr);
    EXPECT_EQ(Frog::create(layer, 300, 45, nullptr, true, hero), nullptr);
    EXPECT_EQ(Scorp::create(layer, 300, 45, "scorp1", 2, nullptr, false, hero), nullptr);
    EXPECT_EQ(Skeleton::create(layer, 300, 45, 0, nullptr, false, hero), nullptr);
    EXPECT_EQ(Bat::create(layer, 300, 45, nullptr, hero), nullptr);
    EXPECT_EQ(Scorp::create(layer, 300, 45, "no_such_scorp", 2, map, false, hero), nullptr);
    // An empty name and a step of 0 or less take the level's defaults.
    Scorp* plain = Scorp::create(layer, 300, 45, "", -3, map, false, hero);
    ASSERT_NE(plain, nullptr);
    EXPECT_FLOAT_EQ(plain->getSpeed(), 2.0f);
    step(5);  // and nothing half-built is left behind to run
}

TEST_F(MonsterArena, AJumperBesideABarrierTurnsOnTheFirstFrameOfItsJumpAndComesDownBeyond) {
    // The barrier is column 4 (x 180..225); from x = 240 the first probe lands in it.
    struct Case {
        const char* kind;
        std::function<Sprite*()> make;
        bool mirroredGoingRight;
    };
    for (const Case& c : std::vector<Case>{{"skull", [&] { return skull(240, kLane, true); }, true},
                                           {"frog", [&] { return frog(240, kLane); }, false}}) {
        SCOPED_TRACE(c.kind);
        Sprite* m = c.make();
        ASSERT_NE(m, nullptr);
        auto status = [&] { return c.kind[0] == 's' ? static_cast<Skull*>(m)->status : static_cast<Frog*>(m)->status; };
        const float birthY = m->getPositionY() + 20;  // still rising out of the ground
        // The first moving frame comes with the end of the birth.
        if (c.kind[0] == 's') ASSERT_TRUE(untilAlive(static_cast<Skull*>(m)));
        else ASSERT_TRUE(untilAlive(static_cast<Frog*>(m)));
        EXPECT_EQ(status(), MS_JUMP_RIGHT);
        EXPECT_FLOAT_EQ(m->getPositionX(), 243);  // turned and already one step away, falling
        EXPECT_FLOAT_EQ(m->getPositionY(), birthY - 5);
        EXPECT_EQ(m->isFlippedX(), c.mirroredGoingRight);
        step();
        EXPECT_FLOAT_EQ(m->getPositionY(), birthY + 2);  // landed just above the birth line
        step(20);
        EXPECT_GT(m->getPositionX(), 243 + 3 * 19);  // the next jump goes on to the right
        EXPECT_GT(m->getPositionY(), birthY + 50);
        m->removeFromParent();
    }
}

TEST_F(MonsterArena, ASkullsJumpRisesElevenFramesFliesTenAndSinksBelowItsBirthLine) {
    Skull* s = skull(col(25), kLane, true);
    showRoom(1);
    ASSERT_TRUE(untilAlive(s));  // frame 1 of the jump
    const float y0 = s->getBirthPoint().y;
    std::vector<float> ys{s->getPositionY()};
    for (int f = 2; f <= 34; ++f) {
        step();
        ys.push_back(s->getPositionY());
    }
    EXPECT_FLOAT_EQ(ys[10], y0 + 55);  // after 11 rising frames
    EXPECT_FLOAT_EQ(ys[20], y0 + 55);  // 10 level frames
    EXPECT_FLOAT_EQ(ys[31], y0);       // 11 falling ones back to the line
    EXPECT_FLOAT_EQ(ys[32], y0 - 5);   // one past it
    EXPECT_FLOAT_EQ(ys[33], y0 + 2);   // and the landing
    EXPECT_FLOAT_EQ(s->getPositionX(), col(25) - 3 * 33);
}

TEST_F(MonsterArena, ASkullBoxedBetweenTwoWallsStandsStillWithoutTurning) {
    Skull* s = skull(col(11), kLane);
    ASSERT_TRUE(untilAlive(s));
    step(30);
    EXPECT_FLOAT_EQ(s->getPositionX(), col(11));
    EXPECT_EQ(s->status, MS_LEFT);
    EXPECT_FALSE(s->isFlippedX());
}

TEST_F(MonsterArena, AWalkerCrossesAPitAtItsOwnHeightAndTurnsAtWallsAndBarriers) {
    // From column 17 over the pit (columns 14-15) to the wall at column 12.
    Skull* s = skull(col(17), kLane);
    // From column 8 to and fro between the barrier at column 4 and the wall at column 10.
    Skull* t = skull(col(8), kLane);
    ASSERT_TRUE(untilAlive(s));
    const float y = s->getPositionY();
    float least = t->getPositionX(), most = least;
    int turns = 0;
    bool right = t->isFlippedX();
    for (int f = 0; f < 400; ++f) {
        step();
        ASSERT_FLOAT_EQ(s->getPositionY(), y);  // only the tile ahead at mid height is probed
        least = std::min(least, t->getPositionX());
        most = std::max(most, t->getPositionX());
        turns += t->isFlippedX() != right;
        right = t->isFlippedX();
    }
    EXPECT_GT(s->getPositionX(), col(17));  // turned at the wall and crossed the pit back
    EXPECT_TRUE(s->isFlippedX());
    EXPECT_GE(least - 22, 225 - 2);  // its front never entered the barrier (x 180..225)
    EXPECT_LE(most + 22, 450 + 2);   // nor the wall (x 450..495)
    EXPECT_GE(turns, 2);
}

TEST_F(MonsterArena, InAHiddenRoomOrAFrozenWorldNoMonsterMovesOrHurts) {
    for (bool frozen : {false, true}) {
        SCOPED_TRACE(frozen ? "frozen" : "hidden");
        const float x = frozen ? col(28) : col(25);
        heroAt(x, kHeroY);
        std::vector<Sprite*> all{skull(x, kLane), frog(x, kLane), scorp(x, kLane), skeleton(x, 75), bat(x, kLane)};
        showRoom(frozen ? 1 : 0);
        Utils::sharedUtils()->isFrozen = frozen;
        rec.observe("MSG_SKULL_HERO_DAMAGE");
        rec.observe("MSG_SKELETON_HERO_DAMAGE");
        rec.observe("MSG_BAT_HERO_DAMAGE");
        step(120);  // births play out; what their ends do is not a frame of the monster's
        std::vector<Vec2> before;
        for (Sprite* m : all) before.push_back(m->getPosition());
        step(120);
        for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i]->getPosition(), before[i]) << i;
        EXPECT_TRUE(rec.empty());
        EXPECT_TRUE(nodesOf<Bone>().empty());
        for (Sprite* m : all) m->removeFromParent();
        Utils::sharedUtils()->isFrozen = false;
        rec.stop();
        rec.clear();
    }
}

TEST_F(MonsterArena, WithNoKnifeFlyingTheOnePointKnifeSquareKillsNothing) {
    Skull* s = skull(col(11), kLane);  // boxed, so it stays on the hero
    rec.observe("MSG_SKULL_TO_BOOMDEATH");
    rec.observe("MSG_KNIFE_SETDEATH");
    rec.observe("MSG_SKULL_HERO_DAMAGE");
    heroAt(col(11), kHeroY);
    ASSERT_TRUE(Knife::heroKnifeRect(hero).containsPoint(hero->getPosition()));
    ASSERT_TRUE(untilAlive(s));
    step(10);
    EXPECT_EQ(rec.count("MSG_SKULL_TO_BOOMDEATH"), 0);
    EXPECT_EQ(rec.count("MSG_KNIFE_SETDEATH"), 0);
    EXPECT_GT(rec.count("MSG_SKULL_HERO_DAMAGE"), 0);  // it touches the hero instead
    EXPECT_FALSE(s->getIsDead());
}

TEST_F(MonsterArena, AKnifeKillAndAKickKillEachRewardOnceWithTheKindsMessagesInOrder) {
    struct Kind {
        const char* boom;
        bool knifeFirst;
        std::function<Sprite*(float)> make;
        std::function<bool(Sprite*)> dead;
    };
    const std::vector<Kind> kinds{
        {"MSG_SKULL_TO_BOOMDEATH", true, [&](float x) { return skull(x, kLane); },
         [](Sprite* m) { return static_cast<Skull*>(m)->getIsDead(); }},
        {"MSG_FROG_TO_BOOMDEATH", true, [&](float x) { return frog(x, kLane); },
         [](Sprite* m) { return static_cast<Frog*>(m)->getIsDead(); }},
        {"MSG_SCORP_TO_BOOMDEATH", false, [&](float x) { return scorp(x, kLane); },
         [](Sprite* m) { return static_cast<Scorp*>(m)->getIsDead(); }},
        {"MSG_SKELETON_TO_BOOMDEATH", false, [&](float x) { return skeleton(x, 75); },
         [](Sprite* m) { return static_cast<Skeleton*>(m)->getIsDead(); }},
        {"MSG_BAT_TO_BOOMDEATH", true, [&](float x) { return bat(x, 200); },
         [](Sprite* m) { return static_cast<Bat*>(m)->getIsDead(); }},
    };
    rewardAndKill<Skull>("MSG_SKULL_TO_BOOMDEATH");
    rewardAndKill<Frog>("MSG_FROG_TO_BOOMDEATH");
    rewardAndKill<Scorp>("MSG_SCORP_TO_BOOMDEATH");
    rewardAndKill<Skeleton>("MSG_SKELETON_TO_BOOMDEATH");
    rewardAndKill<Bat>("MSG_BAT_TO_BOOMDEATH");
    rec.observe("MSG_KNIFE_SETDEATH");
    rec.observe("MSG_KNIFE_WASDEATH");

    for (const Kind& k : kinds) {
        for (bool byKnife : {true, false}) {
            SCOPED_TRACE(std::string(k.boom) + (byKnife ? " knife" : " kick"));
            rec.clear();
            Sprite* m = k.make(col(6));
            ASSERT_NE(m, nullptr);
            step(90);  // born, and gone from its start a little
            const Rect at = m->getBoundingBox();
            if (byKnife) {
                Knife* knife = Knife::create(layer, "knife_g", at.getMidX() - 15, at.getMidY() - 31, map, false);
                ASSERT_NE(knife, nullptr);
                hero->setKnife(knife);
            } else {
                hero->isKickStrike = true;
                hero->kickRect = Rect(at.getMidX() - 6, at.getMidY() - 6, 12, 12);
            }
            step(40);
            EXPECT_EQ(rec.count(k.boom), 1);
            EXPECT_TRUE(k.dead(m));
            if (byKnife) {
                ASSERT_EQ(rec.count("MSG_KNIFE_SETDEATH"), 1);
                EXPECT_EQ(rec.count("MSG_KNIFE_WASDEATH"), 1);
                EXPECT_EQ(hero->getKnife(), nullptr);
                const std::vector<std::string> heard = rec.names();
                auto boom = std::find(heard.begin(), heard.end(), k.boom);
                auto knife = std::find(heard.begin(), heard.end(), "MSG_KNIFE_SETDEATH");
                EXPECT_EQ(knife < boom, k.knifeFirst);
            } else {
                EXPECT_EQ(rec.count("MSG_KNIFE_SETDEATH"), 0);
            }
            hero->isKickStrike = false;
            hero->setKnife(nullptr);
            m->removeFromParent();
        }
    }
}

TEST_F(MonsterArena, AScorpionHurtsOnlyWhileItStrikesAndRestsASecondBetweenStrikes) {
    Scorp* s = scorp(col(11), kLane);  // boxed: it stays on the hero
    heroAt(col(11), kHeroY);
    int hurtWhileResting = 0, hurtWhileStriking = 0, strikes = 0;
    rec.observe("MSG_SKULL_HERO_DAMAGE", [&](Ref*) { (s->getIsAttacking() ? hurtWhileStriking : hurtWhileResting)++; });
    ASSERT_TRUE(untilAlive(s));
    bool was = s->getIsAttacking();
    for (int f = 0; f < 240; ++f) {
        step();
        if (s->getIsAttacking() && !was) ++strikes;
        was = s->getIsAttacking();
    }
    EXPECT_EQ(hurtWhileResting, 0);
    EXPECT_GT(hurtWhileStriking, 10);
    EXPECT_EQ(strikes, 3);  // one at once, then one per 0.3 s strike plus 1 s rest
}

TEST_F(MonsterArena, AScorpionKilledMidStrikeStrikesAgainAfterItsRebirth) {
    Scorp* s = scorp(col(11), kLane);
    heroAt(col(11), kHeroY);
    ASSERT_TRUE(untilAlive(s));
    ASSERT_TRUE(s->getIsAttacking());
    s->toBoomDeath();
    step(int(5.2 * 60));
    ASSERT_TRUE(untilAlive(s));
    EXPECT_FALSE(s->getIsDead());
    step(2);
    EXPECT_TRUE(s->getIsAttacking());
}

TEST_F(MonsterArena, ASkeletonThrowsAtMostEveryTwoSecondsAtAHeroLevelWithItAndWithin500Points) {
    struct Case {
        const char* name;
        Vec2 heroPos;
        int bones;
    };
    // The skeleton stands boxed at column 11 (x 517.5); its reach is 500 points beyond its sides.
    for (const Case& c : std::vector<Case>{{"near, level", {col(11) - 400, kHeroY}, 3},
                                           {"beyond reach", {col(11) + 560, kHeroY}, 0},
                                           {"near, above", {col(11) - 400, 400}, 0}}) {
        SCOPED_TRACE(c.name);
        heroAt(c.heroPos.x, c.heroPos.y);
        Skeleton* s = skeleton(col(11), 75);
        std::vector<int> thrownAt;
        size_t seen = 0;
        for (int f = 0; f < 60 * 7; ++f) {
            step();
            std::vector<Bone*> bones = nodesOf<Bone>();
            if (bones.size() > seen) thrownAt.push_back(f);
            seen = bones.size();
        }
        EXPECT_EQ(int(thrownAt.size()), c.bones);
        for (size_t i = 1; i < thrownAt.size(); ++i) EXPECT_GE(thrownAt[i] - thrownAt[i - 1], 120);
        s->removeFromParent();
        for (Bone* b : nodesOf<Bone>()) b->removeFromParent();
    }
}

TEST_F(MonsterArena, ASkeletonFacingLeftThrowsItsBoneLeftFromJustBelowItsCentre) {
    showRoom(1);
    heroAt(col(25) - 300, kHeroY);
    Skeleton* s = skeleton(col(25), 75);
    std::vector<Bone*> bones;
    for (int f = 0; f < 120 && bones.empty(); ++f) {
        step();
        bones = nodesOf<Bone>();
    }
    ASSERT_EQ(bones.size(), 1u);
    EXPECT_TRUE(s->isFlippedX());
    EXPECT_LT(bones[0]->getSpeed(), 0);
    EXPECT_NEAR(bones[0]->getPositionY(), s->getPositionY(), 0.01);  // y - 10, then half its 20 points up
}

TEST_F(MonsterArena, AMonsterKilledInARoomTheCameraLeavesIsRebornOnlyOnReturnThroughWakeUp) {
    Skull* s = skull(col(6), kLane);
    ASSERT_TRUE(untilAlive(s));
    s->toBoomDeath();
    step(30);  // the burst plays, then it hides at its birth point
    EXPECT_FALSE(s->isVisible());
    EXPECT_EQ(s->getPosition(), s->getBirthPoint());
    changeRoom(1);
    EXPECT_FALSE(s->getIsAwake());
    step(60 * 8);
    EXPECT_TRUE(s->getIsDead());
    EXPECT_FALSE(s->isVisible());
    changeRoom(0);
    EXPECT_TRUE(s->getIsAwake());
    EXPECT_FALSE(s->getIsDead());
    EXPECT_TRUE(s->isVisible());
    EXPECT_TRUE(s->getIsBusy());  // being born at once
    EXPECT_EQ(s->getRespawnTime(), 0);
}

TEST_F(MonsterArena, AMonsterKilledInTheShownRoomRisesAgainFiveSecondsLater) {
    Skull* s = skull(col(6), kLane);
    ASSERT_TRUE(untilAlive(s));
    s->toBoomDeath();
    step(60 * 5 - 10);
    EXPECT_TRUE(s->getIsDead());
    step(15);
    EXPECT_FALSE(s->getIsDead());
    EXPECT_TRUE(s->isVisible());
    EXPECT_TRUE(s->getIsBusy());
}

TEST_F(MonsterArena, ALivingMonsterInARoomEnteredAgainIsBornAgainAtItsBirthPoint) {
    Skull* s = skull(col(8), kLane);
    Scorp* sc = scorp(col(20) + 200, kLane);  // in room 1: asleep while room 0 is shown
    ASSERT_TRUE(untilAlive(s));
    step(60);
    ASSERT_LT(s->getPositionX(), s->getBirthPoint().x - 100);
    changeRoom(1);
    EXPECT_TRUE(sc->getIsBusy());  // the new room's monsters are born again too
    changeRoom(0);
    EXPECT_FLOAT_EQ(s->getPositionX(), s->getBirthPoint().x);
    EXPECT_FLOAT_EQ(s->getPositionY(), s->getBirthPoint().y - 20);
    EXPECT_TRUE(s->getIsBusy());
    ASSERT_TRUE(untilAlive(s));
    EXPECT_FLOAT_EQ(s->getPositionY(), s->getBirthPoint().y);
}

TEST_F(MonsterArena, AWeightLandingOnAMonsterKillsItWithoutReward) {
    Skull* s = skull(col(11), kLane);
    ASSERT_TRUE(untilAlive(s));
    rec.observe("MSG_SKULL_TO_BOOMDEATH");
    Node* weight = Node::create();
    map->addRoomObject(weight, MO_ROOM_OBJECT);
    const float top = s->getPositionY() + 20;
    map->updateRoomObjectRect(weight, Rect(col(11) - 20, top - 2, 40, 40), MS_DOWN);
    step();
    EXPECT_TRUE(s->getIsDead());
    EXPECT_EQ(rec.count("MSG_SKULL_TO_BOOMDEATH"), 0);
}

TEST_F(MonsterArena, ABatNeverLeavesTheShownRoom) {
    // Lured towards each corner and the middle, with different draws of the steering.
    const Vec2 lures[] = {{20, 60}, {880, 60}, {20, 520}, {880, 520}, {450, 270}};
    uint32_t seed = 1;
    for (Vec2 lure : lures) {
        SCOPED_TRACE(lure.x + lure.y);
        eng::seedRandom(seed++);
        heroAt(lure.x, lure.y);
        Bat* b = bat(450, 300);
        Vec2 lo = b->getPosition(), hi = lo;
        for (int f = 0; f < 60 * 30; ++f) {
            step();
            const Vec2 p = b->getPosition();
            lo = Vec2(std::min(lo.x, p.x), std::min(lo.y, p.y));
            hi = Vec2(std::max(hi.x, p.x), std::max(hi.y, p.y));
            ASSERT_TRUE(p.x >= 0 && p.x <= 900 && p.y >= 0 && p.y <= 540)
                << "frame " << f << " at " << p.x << "," << p.y;
            if (b->getIsDead()) b->toBoomDeath();  // it may meet the hero: keep it flying
        }
        EXPECT_GT(hi.x - lo.x, 100);  // it did fly about
        b->removeFromParent();
    }
}

TEST_F(MonsterArena, ABatWavesFourteenFramesUpFourteenLevelAndTwelveDown) {
    showRoom(1);
    heroAt(col(25), 300);  // straight below: the horizontal draw keeps it as it is
    Bat* b = bat(col(25), 300);
    ASSERT_EQ(b->status, MS_JUMP_RIGHT);
    ASSERT_EQ(b->getJumpCounter(), 1);  // the birth already flew one frame
    const float y0 = b->getPositionY();
    step(13);
    EXPECT_FLOAT_EQ(b->getPositionY(), y0 + 3 * 13);
    step(14);
    EXPECT_FLOAT_EQ(b->getPositionY(), y0 + 3 * 13);
}
