#pragma once
// The crossbow guard: roams the whole level on its own, walking, climbing, falling and jumping
// where the ai markers of the level allow, half by chance and half towards the hero. Level with
// the hero in the shown room it looks around and shoots. The knife sends it away for a while (it
// comes back above where it was placed, shooting), the kick knocks it down, a weight crushes it.
//
// The marker rules live in `guardian` so that the warlock and the ghost share them; what the
// guard and the warlock do alike is written once in GuardianBody.h.

#include <functional>

#include "shell/GameTypes.h"
#include "shell/Messages.h"
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/render/Animation.h"
#include "engine/render/Sprite.h"

class Hero;
class MapManager;

namespace guardian {

// What a marker tells a guardian to do. UpIf and DownIf are the cautious climbs: taken only when
// the last marker did not leave the guardian standing or going the other way.
enum class Choice { None, Left, Right, Up, Down, UpIf, DownIf, Towards, JumpLeft, JumpRight };

// Where the hero is, as the rules see it.
struct Sense {
    bool above = false;  // the guardian is higher than the hero
    bool right = false;  // the guardian is right of the hero
};

using Draw = std::function<int()>;

// The marker numbers of the ai layer.
// clang-format off
enum Marker : TAIMarker {
    M_L = 1, M_R = 2, M_U = 3, M_D = 4, M_L_U = 5, M_R_U = 6, M_L_D = 7, M_R_D = 8,
    M_L_R_U_D = 9, M_L_R_U = 10, M_L_R_D = 11, M_L_R = 12, M_U_D = 13, M_L_J = 14, M_R_J = 15,
};
// clang-format on

// The mixed rule: chance weighted by where the hero is. Draws all the numbers a marker needs
// when it is handled, in order.
Choice mixedRule(TAIMarker marker, Sense s, const Draw& draw);
// The pursuit rule: straight for the hero wherever the marker allows it.
Choice pursuitRule(TAIMarker marker, Sense s);

template <class G>
struct Body;

}  // namespace guardian

class Ment1 : public eng::Sprite {
public:
    static Ment1* create(eng::Node* layer, float x, float y, MapManager* mapManager, Hero* hero);
    bool init(eng::Node* layer, float x, float y, MapManager* mapManager, Hero* hero);
    ~Ment1() override;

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
    friend struct guardian::Body<Ment1>;
    static constexpr const char* kFrames = "m";
    static constexpr float kWalkDelay = 0.1f;
    static constexpr std::string_view kBoiledMessage = MSG_MENT1_TO_BOILED;
    static constexpr std::string_view kFailedMessage = MSG_MENT1_TO_FAILED;
    static constexpr float kDefeatLock = 8.0f;   // gone after the knife
    static constexpr float kKnockedLock = 8.0f;  // safe from a second kick while down
    static constexpr bool kShakesWhenDown = true;
    static constexpr bool kLadderFirst = false;

    guardian::Choice mixedRule(TAIMarker marker, guardian::Sense s);
    void shoot();

    MapManager* mapManager = nullptr;
    Hero* hero = nullptr;
    eng::Node* layer = nullptr;
    float speed = 2.5f, climbStep = 3.0f, fallStep = 5.25f, jumpDx = 2.5f, jumpDy = 3.5f;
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
