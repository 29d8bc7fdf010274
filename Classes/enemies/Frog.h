/*
 * Declares the frog as a set of data and compile-time switches for monster::Body, which carries
 * out the behaviour. The public methods are thin entries into that template, while status, the
 * timers and the flags hold the state between frames.
 */
#pragma once
// A frog: hops in long arcs, turning at barriers, one croak of its hop frames per jump. Hurts,
// dies and comes back as a skull does.

#include "shell/GameTypes.h"
#include "shell/Messages.h"
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/render/Animation.h"
#include "engine/render/Sprite.h"

class Hero;
class MapManager;

namespace monster {
// Declared without its definition, which is enough for the friend line below and keeps
// MonsterBody.h out of this header.
template <class G>
struct Body;
}

class Frog : public eng::Sprite {
public:
    static Frog* create(eng::Node* layer, float x, float y, MapManager* mapManager, bool isJumper, Hero* hero);
    bool init(eng::Node* layer, float x, float y, MapManager* mapManager, bool isJumper, Hero* hero);
    ~Frog() override;

    void update(double dt) override;

    void beginBirth();
    void endBirth();
    void toBoomDeath();
    void beginDeath();
    void endDeath();

    void goStay();
    void goLeft();
    void goRight();
    void goJumpLeft();
    void goJumpRight();

    void onWakeUpCommand(eng::Ref*);
    void onSleepCommand(eng::Ref*);
    void onTerminate(eng::Ref*);

    eng::Rect getRect() const;
    eng::Vec2 getBirthPoint() const { return birthPoint; }
    bool getIsAwake() const { return isAwake; }
    bool getIsBusy() const { return isBusy; }
    bool getIsDead() const { return isDead; }
    double getRespawnTime() const { return respawnTime; }
    int getJumpCounter() const { return jumpCounter; }

    // A starting value only: init replaces it according to isJumper.
    TMoveStatus status = MS_LEFT;

private:
    // Lets the template reach the private constants and state below, so renaming one of them can
    // break Body<Frog>.
    friend struct monster::Body<Frog>;
    static constexpr std::string_view kDeathMessage = MSG_FROG_TO_BOOMDEATH;
    // The frog has no damage message of its own but names the skull's.
    static constexpr std::string_view kDamageMessage = MSG_SKULL_HERO_DAMAGE;
    static constexpr bool kKnifeFirst = true, kFramesFaceRight = true, kJumps = true, kAttacks = false,
                          kTurnsToHero = false, kDeathOnGround = false, kHopEachJump = true;

    MapManager* mapManager = nullptr;
    Hero* hero = nullptr;
    float speed = 2.0f, jumpDx = 3.0f, jumpDy = 5.0f;
    // The length is in frames, not points or seconds.
    int jumpLength = 36, jumpCounter = 0;
    eng::Vec2 birthPoint;
    bool isAwake = true, isBusy = false, isDead = false;
    double respawnTime = 0;
    eng::AnimationLoops loops;  // the animations below run for ever, each with its action made once
    // Filled by init; a frog whose init fails early leaves them null.
    eng::RefPtr<eng::Animation> walkAnimation, birthAnimation, deathAnimation;
};
