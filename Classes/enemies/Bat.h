#pragma once
// A bat: flies an endless wave, and every half second steers towards the hero, up, down or
// across, always turning back at the edges of the shown room. Hurts, dies and comes back as a
// skull does, but its rebirth is tied to its birth point rather than to where it flew.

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

class Bat : public eng::Sprite {
public:
    static Bat* create(eng::Node* layer, float x, float y, MapManager* mapManager, Hero* hero);
    bool init(eng::Node* layer, float x, float y, MapManager* mapManager, Hero* hero);
    ~Bat() override;

    void update(double dt) override;

    void beginBirth();
    void endBirth();
    void toBoomDeath();
    void beginDeath();
    void endDeath();

    void goUp();
    void goDown();
    void goJumpLeft();
    void goJumpRight();
    void goLeftDown();
    void goRightDown();
    // Steering: keep inside the room, then, every half second, a move towards the hero.
    void go();

    void onWakeUpCommand(eng::Ref*);
    void onSleepCommand(eng::Ref*);
    void onTerminate(eng::Ref*);

    eng::Rect getRect() const;
    eng::Vec2 getBirthPoint() const { return birthPoint; }
    bool getIsBusy() const { return isBusy; }
    bool getIsDead() const { return isDead; }
    int getJumpCounter() const { return jumpCounter; }

    TMoveStatus status = MS_DOWN;

private:
    friend struct monster::Body<Bat>;
    static constexpr std::string_view kDeathMessage = MSG_BAT_TO_BOOMDEATH;
    static constexpr std::string_view kDamageMessage = MSG_BAT_HERO_DAMAGE;
    static constexpr bool kKnifeFirst = true, kAttacks = false, kDeathOnGround = false;

    void wave(int dir);
    void glide(int dir);
    bool isEmpty(eng::Vec2 p) const;

    MapManager* mapManager = nullptr;
    Hero* hero = nullptr;
    float jumpDx = 3.0f, jumpDy = 3.0f, verticalSpeed = 2.0f;
    int jumpLength = 40, jumpCounter = 0;
    double decisionTime = 0.5;
    eng::Vec2 birthPoint;
    bool isAwake = true, isBusy = false, isDead = false;
    double respawnTime = 0;
    eng::AnimationLoops loops;  // the animations below run for ever, each with its action made once
    eng::RefPtr<eng::Animation> walkAnimation, birthAnimation, deathAnimation;
};
