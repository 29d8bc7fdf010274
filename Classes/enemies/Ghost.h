#pragma once
// The ghost: floats through walls and floors along the ai markers, towards the hero or by
// chance, and shoots when level with the hero in the shown room. The kick does nothing to it but
// the knife does; sent away, it comes back above where it was placed, shooting.

#include "enemies/Ment1.h"
#include "shell/GameTypes.h"
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/render/Animation.h"
#include "engine/render/Sprite.h"

class Hero;
class MapManager;

class Ghost : public eng::Sprite {
public:
    static Ghost* create(eng::Node* layer, float x, float y, MapManager* mapManager, Hero* hero);
    bool init(eng::Node* layer, float x, float y, MapManager* mapManager, Hero* hero);
    ~Ghost() override;

    void update(double dt) override;

    void goStay();
    void goLeft();
    void goRight();
    void goUp();
    void goDown();
    void goFire1();
    void goFire2();
    void goBoiled();
    void goIdleBoiled();
    void onEndBoiled();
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
    float getSpeed() const { return speed; }
    // Where the AI's random numbers come from; the game's generator unless a test sets its own.
    void setDraw(guardian::Draw d) { draw = std::move(d); }

    TMoveStatus status = MS_STAY;

private:
    void fly(int dir);
    void rise(int dir);
    void apply(guardian::Choice c, guardian::Sense s);
    void aiCommon(bool pursuit);
    void stopActions();
    void runFly();
    guardian::Sense sense() const;

    MapManager* mapManager = nullptr;
    Hero* hero = nullptr;
    eng::Node* layer = nullptr;
    float speed = 2.1f, verticalSpeed = 2.1f;
    int jumpCounter = 0;
    eng::Vec2 birthPoint, topPoint, bottomPoint;
    float aiTime = 0, fireCooldown = 0, defeatLock = 0;
    TMoveStatus lastAiDir = MS_STAY;
    bool isFirstStep = true;
    guardian::Draw draw;
    eng::AnimationLoops loops;  // the animations below run for ever, each with its action made once
    eng::RefPtr<eng::Animation> flyAnimation, defeatAnimation;
};
