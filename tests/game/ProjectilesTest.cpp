// Bullets and bones: their aim, their flight through stairs and air, their ends at walls, water,
// the room's edge and the hero, the bullet's smoke trail and burst, and the frozen world.
#include "ArenaFixture.h"
#include "enemies/Bone.h"
#include "enemies/Bullet.h"
#include "engine/render/ParticleSystem.h"

using namespace eng;
using arena::Arena;

namespace {

// The stand-in bullet is 16 x 8 and the bone 20 x 20; both centre themselves half a size up and
// to the right of the point they are fired from.
struct ShotArena : Arena {
    Bullet* bulletAt(float cx, float cy, bool trail = false) {
        return trail ? Bullet::create("bullet1", layer, cx - 8, cy - 4, map, hero, true)
                     : Bullet::create(layer, cx - 8, cy - 4, map, hero);
    }
    Bone* boneAt(float cx, float cy, bool left) {
        return Bone::create(layer, hero, "bone_g", cx - 10, cy - 10, map, false, left);
    }
    template <class P>
    int flyOut(P* p, int maxFrames = 400) {
        for (int f = 1; f <= maxFrames; ++f) {
            step();
            if (!p->getParent()) return f;
        }
        return -1;
    }
};

}  // namespace

TEST_F(ShotArena, ABulletFliesTowardsWhereTheHeroWasAndLeftWhenTheHeroIsRightAtIt) {
    const float x = col(8);
    for (auto [heroX, speed] :
         std::vector<std::pair<float, float>>{{x, -10}, {x + 0.5f, 10}, {x - 300, -10}, {1700, 10}}) {
        SCOPED_TRACE(heroX);
        heroAt(heroX, 450);
        Bullet* b = bulletAt(x, row(3));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->getPosition(), Vec2(x, row(3)));
        EXPECT_FLOAT_EQ(b->getSpeed(), speed);
        heroAt(x - speed * 40, 450);  // where the hero goes next changes nothing
        step(3);
        EXPECT_FLOAT_EQ(b->getPositionX(), x + 3 * speed);
        b->removeFromParent();
    }
}

TEST_F(ShotArena, StairsDoNotStopProjectilesWallsAndWaterDo) {
    // Row 7: a stair at column 4, then a wall at column 16; row 5: water at column 16.
    for (int lane : {7, 5}) {
        for (bool bone : {false, true}) {
            SCOPED_TRACE(std::string(bone ? "bone" : "bullet") + " in row " + std::to_string(lane));
            RefPtr<Sprite> p =
                bone ? static_cast<Sprite*>(boneAt(col(1), row(lane), false)) : bulletAt(col(1), row(lane));
            ASSERT_TRUE(p);
            const int frames = bone ? flyOut(static_cast<Bone*>(p.get())) : flyOut(static_cast<Bullet*>(p.get()));
            ASSERT_GT(frames, 0);
            const float step = bone ? 5 : 10;
            EXPECT_GE(p->getPositionX(), 16 * 45);  // through the stair, stopped in the first solid tile
            EXPECT_LT(p->getPositionX(), 16 * 45 + step);
        }
    }
}

TEST_F(ShotArena, AProjectileThatLeavesTheShownRoomEndsEvenWithOpenAirBeyond) {
    RefPtr<Bullet> b(bulletAt(880, row(3)));
    RefPtr<Bone> bone(boneAt(880, row(4), false));
    showRoom(0);
    EXPECT_EQ(flyOut(b.get()), 4);  // 880 → 890 → 900 → 910, out on the next frame
    EXPECT_FLOAT_EQ(b->getPositionX(), 910);
    EXPECT_GT(flyOut(bone.get()), 0);
    EXPECT_LE(bone->getPositionX(), 905);
}

TEST_F(ShotArena, AtTheLevelsLeftEdgeAProjectileIsRemoved) {
    heroAt(1700, 450);
    RefPtr<Bone> bone(boneAt(12, row(3), true));
    RefPtr<Bullet> b(Bullet::create(layer, -4, row(3) - 4, map, hero));  // centred on x = 4, flying right
    EXPECT_EQ(flyOut(bone.get()), 4);                                    // 12 → 7 → 2 → −3, which ends it
    b->setPosition(-1, row(3));
    EXPECT_EQ(flyOut(b.get()), 1);
}

TEST_F(ShotArena, HittingTheHeroHurtsOnceAndEndsTheShot) {
    rec.observe("MSG_BULLET_HERO_DAMAGE");
    rec.observe("MSG_BONE_HERO_DAMAGE");
    rec.observe("MSG_BONE_WASDEATH");
    heroAt(col(8), row(3));
    RefPtr<Bullet> b(bulletAt(col(8) - 60, row(3) + 10));
    RefPtr<Bone> bone(boneAt(col(8) + 60, row(3), true));
    step(20);
    EXPECT_EQ(rec.count("MSG_BULLET_HERO_DAMAGE"), 1);
    EXPECT_EQ(rec.count("MSG_BONE_HERO_DAMAGE"), 1);
    EXPECT_EQ(rec.count("MSG_BONE_WASDEATH"), 1);
    EXPECT_EQ(b->getParent(), nullptr);
    EXPECT_EQ(bone->getParent(), nullptr);
    // The bone says it is gone before it says it hit, each with itself as the object.
    EXPECT_EQ(rec.names(),
              (std::vector<std::string>{"MSG_BULLET_HERO_DAMAGE", "MSG_BONE_WASDEATH", "MSG_BONE_HERO_DAMAGE"}));
    EXPECT_EQ(rec.posts()[0].sender, b.get());
    EXPECT_EQ(rec.posts()[2].sender, bone.get());
}

TEST_F(ShotArena, ATrailFollowsItsBulletAndBurstsWhereItHits) {
    auto trails = [&] {
        int n = 0;
        for (ParticleSystem* p : nodesOf<ParticleSystem>())
            n += p->getPositionType() == ParticleSystem::PositionType::Relative;
        return n;
    };
    auto bursts = [&] {
        int n = 0;
        for (ParticleSystem* p : nodesOf<ParticleSystem>())
            n += p->getPositionType() == ParticleSystem::PositionType::Grouped;
        return n;
    };
    RefPtr<Bullet> b(bulletAt(col(10), row(7), true));
    ASSERT_NE(b->getTrail(), nullptr);
    EXPECT_EQ(b->getTrail()->getPosition(), Vec2(-1000, -1000));  // out of sight until it flies
    EXPECT_EQ(trails(), 1);
    step();
    EXPECT_EQ(b->getTrail()->getPosition(), b->getPosition());
    EXPECT_EQ(bulletAt(col(10), row(8))->getTrail(), nullptr);  // the plain bullet has none

    ASSERT_GT(flyOut(b.get()), 0);  // the wall at column 16
    EXPECT_EQ(b->getTrail(), nullptr);
    EXPECT_EQ(trails(), 0);
    EXPECT_EQ(bursts(), 1);

    // Leaving the room takes the trail away without a burst.
    RefPtr<Bullet> out(bulletAt(885, row(3), true));
    ASSERT_GT(flyOut(out.get()), 0);
    EXPECT_EQ(trails(), 0);
    EXPECT_EQ(bursts(), 1);
}

TEST_F(ShotArena, AFrozenWorldEndsBonesAtOnceWhileBulletsFlyOn) {
    rec.observe("MSG_BONE_WASDEATH");
    RefPtr<Bone> bone(boneAt(col(6), row(3), false));
    RefPtr<Bullet> b(bulletAt(col(6), row(4)));
    Utils::sharedUtils()->isFrozen = true;
    step();
    EXPECT_EQ(bone->getParent(), nullptr);
    EXPECT_FLOAT_EQ(bone->getPositionX(), col(6));
    EXPECT_EQ(rec.count("MSG_BONE_WASDEATH"), 1);
    step(2);
    EXPECT_FLOAT_EQ(b->getPositionX(), col(6) + 30);
    Utils::sharedUtils()->isFrozen = false;
}

TEST_F(ShotArena, AMirroredBoneSpinsBackwardsAndTerminateLeavesABoneWhereItIs) {
    Bone* left = boneAt(col(6), row(3), true);
    ASSERT_NE(left, nullptr);
    EXPECT_FLOAT_EQ(left->getSpeed(), -5);
    step();
    EXPECT_TRUE(left->isFrameDisplayed(SpriteFrameCache::instance().getSpriteFrameByName("bone_g7.png")));
    Bone* right = boneAt(col(6), row(4), false);
    step();
    EXPECT_TRUE(right->isFrameDisplayed(SpriteFrameCache::instance().getSpriteFrameByName("bone_g1.png")));

    rec.observe("MSG_BONE_WASDEATH");
    post("MSG_TERMINATE");
    const float x = right->getPositionX();
    step(5);
    EXPECT_FLOAT_EQ(right->getPositionX(), x);
    EXPECT_NE(right->getParent(), nullptr);
    EXPECT_EQ(rec.count("MSG_BONE_WASDEATH"), 0);
    post("MSG_BONE_SETDEATH");  // ends every bone
    EXPECT_EQ(rec.count("MSG_BONE_WASDEATH"), 2);
}

TEST_F(ShotArena, WithoutAMapOrAHeroNoShotIsMade) {
    EXPECT_EQ(Bullet::create(layer, 100, 100, nullptr, hero), nullptr);
    EXPECT_EQ(Bullet::create("bullet1", layer, 100, 100, map, nullptr, true), nullptr);
    EXPECT_EQ(Bone::create(layer, hero, "bone_g", 100, 100, nullptr, false, false), nullptr);
    step(2);
}
