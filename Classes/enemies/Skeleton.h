#pragma once
// A skeleton: walks to and fro and, whenever the hero is level with it and within 500 points,
// turns towards it and throws a bone, at most once every two seconds. Touching it hurts only
// while it winds up a throw. Dies and comes back as a skull does.

#include "shell/GameTypes.h"
#include "shell/Messages.h"
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/render/Animation.h"
#include "engine/render/Sprite.h"

class Hero;
class MapManager;

namespace monster {
template <class G>
struct Body;
}

class Skeleton : public eng::Sprite {
public:
    // dX is accepted from the level and not used: a skeleton always walks 2 points a frame.
    static Skeleton* create(eng::Node* layer, float x, float y, float dX, MapManager* mapManager, bool isJumper,
                            Hero* hero);
    bool init(eng::Node* layer, float x, float y, float dX, MapManager* mapManager, bool isJumper, Hero* hero);
    ~Skeleton() override;

    void update(double dt) override;

    void beginBirth();
    void endBirth();
    void toBoomDeath();
    void beginDeath();
    void endDeath();

    void goStay();
    void goLeft();
    void goRight();
    void goAttack();
    void endAttack();

    void onWakeUpCommand(eng::Ref*);
    void onSleepCommand(eng::Ref*);
    void onTerminate(eng::Ref*);

    eng::Rect getRect() const;
    eng::Rect getAttackRect() const;
    eng::Vec2 getBirthPoint() const { return birthPoint; }
    bool getIsAwake() const { return isAwake; }
    bool getIsBusy() const { return isBusy; }
    bool getIsDead() const { return isDead; }
    bool getIsAttacking() const { return isAttacking; }
    double getAttackCooldown() const { return attackCooldown; }
    float getSpeed() const { return speed; }

    TMoveStatus status = MS_LEFT;

private:
    friend struct monster::Body<Skeleton>;
    static constexpr std::string_view kDeathMessage = MSG_SKELETON_TO_BOOMDEATH;
    static constexpr std::string_view kDamageMessage = MSG_SKELETON_HERO_DAMAGE;
    static constexpr bool kKnifeFirst = false, kFramesFaceRight = true, kJumps = false, kAttacks = true,
                          kTurnsToHero = true, kDeathOnGround = true, kHopEachJump = false;

    eng::Node* layer = nullptr;  // where the bones go; not owned
    MapManager* mapManager = nullptr;
    Hero* hero = nullptr;
    float speed = 2.0f;
    eng::Vec2 birthPoint;
    bool isAwake = true, isBusy = false, isDead = false;
    double respawnTime = 0;
    bool isAttacking = false;
    TMoveStatus savedStatus = MS_STAY;
    double attackCooldown = 0;
    eng::AnimationLoops loops;  // the animations below run for ever, each with its action made once
    eng::RefPtr<eng::Animation> walkAnimation, birthAnimation, deathAnimation, attackAnimation;
};
