#pragma once
// The warlock: a quicker guard on the same paths. Its pursuit leans up or down first, its shot
// trails smoke, it gets up sooner after the kick, and after the knife it comes back quietly,
// without shooting.

#include "enemies/Ment1.h"
#include "shell/GameTypes.h"
#include "shell/Messages.h"
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/render/Animation.h"
#include "engine/render/Sprite.h"

class Hero;
class MapManager;

class Ment2 : public eng::Sprite {
public:
    static Ment2* create(eng::Node* layer, float x, float y, MapManager* mapManager, Hero* hero);
    bool init(eng::Node* layer, float x, float y, MapManager* mapManager, Hero* hero);
    ~Ment2() override;

    void update(double dt) override;

    void goStay();
    void goLeft();
    void goRight();
    void goUp();
    void goDown();
    void goJumpLeft();
    void goJumpRight();
    void checkFalling();
    void goFalling();
    void goFire1();
    void goFire2();
    void onEndFire();
    void goFailed();
    void goBoiled();
    void goIdleBoiled();
    void onEndBoiled();
    void createGoAnimation(float delay);
    void aiStep(double dt);
    void aiStep1();
    void aiStep2();
    void onTerminate(eng::Ref*);

    eng::Rect getRect() const;
    eng::Vec2 getBirthPoint() const { return birthPoint; }
    float getAiTime() const { return aiTime; }
    void setAiTime(float t) { aiTime = t; }
    float getFireCooldown() const { return fireCooldown; }
    void setFireCooldown(float t) { fireCooldown = t; }
    float getDefeatLock() const { return defeatLock; }
    TMoveStatus getLastAiDir() const { return lastAiDir; }
    void setLastAiDir(TMoveStatus d) { lastAiDir = d; }
    bool getIsFirstStep() const { return isFirstStep; }
    void setIsFirstStep(bool f) { isFirstStep = f; }
    int getJumpCounter() const { return jumpCounter; }
    float getSpeed() const { return speed; }
    // Where the AI's random numbers come from; the game's generator unless a test sets its own.
    void setDraw(guardian::Draw d) { draw = std::move(d); }

    TMoveStatus status = MS_STAY;

private:
    friend struct guardian::Body<Ment2>;
    static constexpr const char* kFrames = "m2";
    static constexpr float kWalkDelay = 0.08f;
    static constexpr std::string_view kBoiledMessage = MSG_MENT2_TO_BOILED;
    static constexpr std::string_view kFailedMessage = MSG_MENT2_TO_FAILED;
    static constexpr float kDefeatLock = 5.0f;
    static constexpr float kKnockedLock = 1.0f;
    static constexpr bool kShakesWhenDown = false;
    static constexpr bool kLadderFirst = true;

    guardian::Choice mixedRule(TAIMarker marker, guardian::Sense s);
    void shoot();

    MapManager* mapManager = nullptr;
    Hero* hero = nullptr;
    eng::Node* layer = nullptr;
    float speed = 4.0f, climbStep = 4.0f, fallStep = 5.25f, jumpDx = 2.5f, jumpDy = 3.5f;
    int jumpLength = 45, jumpCounter = 0;
    eng::Vec2 birthPoint, topPoint, bottomPoint;
    float aiTime = 0, fireCooldown = 0, defeatLock = 0;
    TMoveStatus lastAiDir = MS_STAY;
    bool isFirstStep = true;
    guardian::Draw draw;
    eng::AnimationLoops loops;  // the animations below run for ever, each with its action made once
    eng::RefPtr<eng::Animation> standAnimation, walkAnimation, climbAnimation, jumpAnimation, defeatAnimation,
        firePoseAnimation;
};
