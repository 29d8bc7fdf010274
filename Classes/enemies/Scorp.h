#pragma once
// A scorpion: walks to and fro and strikes at a hero who comes within reach. Only the strike
// hurts; after it the scorpion rests a second before it can strike again. Dies and comes back as
// a skull does.

#include <string>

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

class Scorp : public eng::Sprite {
public:
    // spriteName names the frames (spriteName + "_1" ...); speed is the walking step per frame.
    static Scorp* create(eng::Node* layer, float x, float y, const std::string& spriteName, float speed,
                         MapManager* mapManager, bool isJumper, Hero* hero);
    bool init(eng::Node* layer, float x, float y, const std::string& spriteName, float speed, MapManager* mapManager,
              bool isJumper, Hero* hero);
    ~Scorp() override;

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
    friend struct monster::Body<Scorp>;
    static constexpr std::string_view kDeathMessage = MSG_SCORP_TO_BOOMDEATH;
    static constexpr std::string_view kDamageMessage = MSG_SKULL_HERO_DAMAGE;
    static constexpr bool kKnifeFirst = false, kFramesFaceRight = true, kJumps = false, kAttacks = true,
                          kTurnsToHero = true, kDeathOnGround = false, kHopEachJump = false;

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
