#pragma once
// The player character: walks, climbs stairs, jumps, falls, kicks and goes through doors inside
// the level's tile map. It never reads the controls itself: it follows the press and release
// messages on the bus and advances its movement status once per frame, probing the tiles ahead.

#include <string_view>

#include "hud/CBattery.h"
#include "shell/GameTypes.h"
#include "shell/Tuning.h"
#include "engine/core/Ref.h"
#include "engine/render/Animation.h"
#include "engine/render/Sprite.h"

class MapManager;
class Knife;

class Hero : public eng::Sprite {
public:
    static Hero* create(eng::Node* layer, float x, float y, MapManager* mapManager);
    bool init(eng::Node* layer, float x, float y, MapManager* mapManager);
    ~Hero() override;
    void start();

    void update(double dt) override;

    // --- movement ---
    void goLeft();
    void goRight();
    void goStay();
    void goStayStair();
    void goUp();
    void goDown();
    void goJump();
    void goJumpLeft();
    void goJumpRight();
    void checkFalling();
    void goFalling();
    void correctPos();
    void correctPosX();
    void correctPosY();
    void goDoor();
    void goLevelDoor();
    void onEndGoDoor();
    void onEndGoLevelDoor();
    void onMsgOutFromSkullDoor();
    void onEndKick();
    void restoreAction();
    void stopActions();
    void createGoAnimation(float delay);
    // The one strip every hazard, pick-up, lock and door tests against.
    eng::Rect getRect() const;
    // The flying knife's rectangle, or a 1-point square at the hero when none flies.
    eng::Rect getKnifeRect() const;

    // --- messages ---
    void onMsgUp(eng::Ref*);
    void onMsgDown(eng::Ref*);
    void onMsgLeft(eng::Ref*);
    void onMsgRight(eng::Ref*);
    void onMsgJump(eng::Ref*);
    void onMsgBeginKick(eng::Ref*);
    void onMsgStay(eng::Ref*);
    void onTerminate(eng::Ref*);
    void onKnifeDeath(eng::Ref*);

    // --- equipment ---
    bool minusHelmet();
    bool minusArmor();
    bool minusKnife();
    bool minusBoots();
    void bootsCalculate(double dt);
    void damageIndicate();
    void endDamageIndicate();
    void setHelmetCount(int n) { helmetCount = n; }
    void setArmorCount(int n) { armorCount = n; }
    void setKnifeCount(int n) { knifeCount = n; }
    void setBootsStepsCount(int n) { bootsStepsCount = n; }
    int getHelmetCount() const { return helmetCount; }
    int getArmorCount() const { return armorCount; }
    int getKnifeCount() const { return knifeCount; }
    int getBootsStepsCount() const { return bootsStepsCount; }

    virtual bool getIsKey() const { return isKey; }
    virtual void setIsKey(bool v) { isKey = v; }
    virtual bool getIsHelmet() const { return isHelmet; }
    virtual void setIsHelmet(bool v) { isHelmet = v; }
    virtual bool getIsBoots() const { return isBoots; }
    virtual void setIsBoots(bool v) { isBoots = v; }
    virtual bool getIsKnife() const { return isKnife; }
    virtual void setIsKnife(bool v) { isKnife = v; }
    virtual bool getIsArmor() const { return isArmor; }
    virtual void setIsArmor(bool v) { isArmor = v; }
    virtual bool getIsStanBy() const { return isStanBy; }
    virtual void setIsStanBy(bool v) { isStanBy = v; }
    virtual double getDoorDenide() const { return doorDenide; }
    virtual void setDoorDenide(double v) { doorDenide = v; }
    virtual float getDxJump() const { return dxJump; }
    virtual void setDxJump(float v) { dxJump = v; }
    virtual CBattery* getLife() const { return life.get(); }
    virtual void setLife(CBattery* b) { life = b; }
    virtual CBattery* getExp() const { return exp.get(); }
    virtual void setExp(CBattery* b) { exp = b; }
    virtual bool getInDoor() const { return inDoor; }
    virtual void setInDoor(bool v) { inDoor = v; }
    virtual Knife* getKnife() const { return knife; }
    virtual void setKnife(Knife* k) { knife = k; }

    float getSpeed() const { return speed; }
    void setSpeed(float s) { speed = s; }
    bool getIsReleased() const { return isReleased; }
    bool getIsOnStair() const { return isOnStair; }
    bool getIsDamaged() const { return isDamaged; }
    int getJumpCounter() const { return jumpCounter; }
    TMoveStatus getLastWalkStatus() const { return lastWalkStatus; }

    // Read directly by other actors.
    TMoveStatus status = MS_STAY;
    bool isKickStrike = false;
    eng::Rect kickRect;

private:
    void jumpStep(TMoveStatus kind, float dx, int riseEnd, int levelEnd);
    void runForever(eng::Animation* a);
    void runOnce(eng::Animation* a);
    eng::Animation* makeAnimation(const char* pattern, int first, int last, float delay);
    bool usedOneCharge(int& count, bool& flag, const tuning::Equipment& piece);
    void pressDirection(TMoveStatus direction, void (Hero::*go)());

    TMoveStatus lastWalkStatus = MS_STAY;
    bool isReleased = true;
    MapManager* mapManager = nullptr;
    eng::Node* layer = nullptr;
    float speed = tuning::kHero.walkSpeed, climbStep = tuning::kHero.climbStep, fallStep = tuning::kHero.fallStep,
          jumpStep_ = tuning::kHero.jumpStep, dxJump = tuning::kHero.jumpSideStep;
    int jumpLength = tuning::kHero.jumpLength, jumpCounter = 0;
    bool isOnStair = false;
    eng::Vec2 topPoint, bottomPoint;
    bool isKicking = false;
    double kickStrikeTime = 0;
    bool isDamaged = false;
    double damageTime = 0;
    bool isKey = false, isHelmet = false, isBoots = false, isKnife = false, isArmor = false;
    int helmetCount = 0, knifeCount = 0, armorCount = 0, bootsStepsCount = 0;
    double bootsTime = 0, bootsStepTime = tuning::kHero.bootsWarmUp;
    bool isStanBy = false;
    double doorDenide = 0;
    bool inDoor = false;
    // The gauges live on the HUD; the hero keeps them alive too, since it reads them every frame
    // even where no HUD shows them (the demo level).
    eng::RefPtr<CBattery> life, exp;
    Knife* knife = nullptr;
    eng::AnimationLoops loops;  // the animations below run for ever, each with its action made once
    eng::RefPtr<eng::Animation> stayAnimation, stairStayAnimation, goAnimation, climbAnimation, jumpAnimation,
        kickAnimation, kickGoAnimation, kickJumpAnimation, goDoorAnimation;
};
