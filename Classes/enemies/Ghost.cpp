/*
 * Runs a ghost that hovers, chases the hero, shoots and comes back after each defeat. Each
 * unfrozen update tests for a falling weight, advances the movement held in status, tests the
 * knife, the kick and the hero's touch, and then lets the AI choose the next movement. The AI
 * follows map markers through the guardian rules or, away from them, heads for the hero. Defeat
 * and firing run as action sequences whose callbacks lead from one stage to the next, so stopping
 * the ghost's actions also drops the stage that was to follow.
 */
#include "enemies/Ghost.h"

#include "enemies/Bullet.h"
#include "hero/Hero.h"
#include "hero/Knife.h"
#include "shell/Messages.h"
#include "shell/Utils.h"
#include "traps/Weight.h"
#include "world/MapManager.h"
#include "engine/core/Action.h"
#include "engine/core/Assert.h"
#include "engine/core/Notifications.h"
#include "engine/core/Random.h"
#include "engine/render/SpriteFrame.h"

using namespace eng;
using guardian::Choice;

namespace {
NotificationCenter& bus() { return NotificationCenter::instance(); }
// In seconds. It is both the length of the hidden wait and a lock that goStay clears.
constexpr float kDefeatLock = 8.0f;
constexpr float kFireCooldown = 6.0f;
constexpr float kTouchPause = 0.2f;
constexpr float kDecisionPause = 0.2f;
constexpr uint8_t kOpacity = 250;  // a touch see-through
}  // namespace

Ghost* Ghost::create(Node* layer, float x, float y, MapManager* mapManager, Hero* hero) {
    return createAutoreleased<Ghost>(layer, x, y, mapManager, hero);
}

bool Ghost::init(Node* layer_, float x, float y, MapManager* map, Hero* hero_) {
    mapManager = map;
    hero = hero_;
    // The one source of chance for the AI, used in aiStep and aiCommon and handed on to the mixed
    // rule.
    draw = [] { return randomInt(); };
    // Every frame reads the markers and watches the hero: without them the ghost is not built.
    if (!ENG_CHECK(map != nullptr) || !hero) return false;

    Utils* u = Utils::sharedUtils();
    if (!u->addSprite("ghost1") || !initWithSpriteFrameName("ghost1.png")) return false;
    flyAnimation = Utils::frameAnimation("ghost%d.png", 1, 3, 0.25f);
    defeatAnimation = Utils::frameAnimation("ghostd%d.png", 1, 3, 0.05f);
    Utils::joinAtlasBatch(this, "ghost1.png", layer_, 3);
    // Kept because goFire2 adds its bullets to the same layer.
    layer = layer_;
    const Rect box = getBoundingBox();
    // x is the left edge and y the top: a box 40 by 30 at (100, 200) has its centre at (120, 185).
    // The box is read before the scale of 1.5 is set.
    birthPoint = Vec2(x + box.size.width / 2, y - box.size.height / 2);
    setPosition(birthPoint);
    runFly();
    setScale(1.5f);
    setOpacity(kOpacity);
    bus().addObserver(this, &Ghost::onTerminate, MSG_TERMINATE);
    scheduleUpdate();
    return true;
}

Ghost::~Ghost() { bus().removeAllObservers(this); }

void Ghost::onTerminate(Ref*) {
    stopAllActions();
    unscheduleAllCallbacks();
    unscheduleUpdate();
}

Rect Ghost::getRect() const {
    const float w = contentSize_.width, h = contentSize_.height;
    return Rect(position_.x - w / 2, position_.y - h / 2, w, h);
}

void Ghost::stopActions() {
    stopAllActions();
    setOpacity(kOpacity);
}

void Ghost::runFly() { loops.run(this, flyAnimation.get()); }

// Tells where the ghost is as seen from the hero: above means the ghost is higher, right that it
// is further right. Equal coordinates count as false.
guardian::Sense Ghost::sense() const {
    return {position_.y > hero->getPositionY(), position_.x > hero->getPositionX()};
}

// ---- the frame ----

void Ghost::update(double dt) {
    if (Utils::sharedUtils()->isFrozen) return;
    // Counted before the defeat test below, so the gun cools down while the ghost is away.
    if (fireCooldown > 0) fireCooldown -= float(dt);

    const Rect rect = getRect();
    const float h = contentSize_.height;
    topPoint = Vec2(position_.x, position_.y + h / 2);
    bottomPoint = Vec2(position_.x, position_.y - h / 2);

    if (Weight::crushes(mapManager, rect, topPoint)) goBoiled();
    // A defeated ghost neither moves, nor touches the hero, nor thinks; its action sequence alone
    // brings it back.
    if (status == MS_DEFEATED) return;

    // While firing it hangs in place, but the tests and the AI below still run.
    if (status != MS_FIRE) {
        switch (status) {
            case MS_STAY: goStay(); break;
            case MS_LEFT: goLeft(); break;
            case MS_RIGHT: goRight(); break;
            case MS_UP: goUp(); break;
            case MS_DOWN: goDown(); break;
            default: break;
        }
    }

    // Nothing knocks a ghost down: the kick sends it away like the knife.
    const Rect knife = Knife::heroKnifeRect(hero);
    // A knife rectangle no wider than 1 counts as no knife.
    if (knife.size.width > 1 && rect.intersectsRect(knife)) {
        bus().post(MSG_GHOST_TO_BOILED, this);
        bus().post(MSG_KNIFE_SETDEATH, this);
    } else if (hero->isKickStrike && rect.intersectsRect(hero->kickRect)) {
        bus().post(MSG_GHOST_TO_BOILED, this);
    } else if (rect.intersectsRect(hero->getRect()) && aiTime <= 0 && defeatLock <= 0) {
        bus().post(MSG_GHOST_HERO_DAMAGE, this);
        aiTime = kTouchPause;
    }

    // Sent away by this frame's knife or kick: no decision may cut its defeat short.
    if (status == MS_DEFEATED) return;
    aiStep(dt);
}

// ---- flying ----

void Ghost::goStay() {
    // Ends the lock left from the last defeat; from here on a weight can defeat the ghost again
    // and its touch can hurt.
    defeatLock = 0;
    if (status != MS_STAY) {
        status = MS_STAY;
        stopActions();
        runFly();
    }
    jumpCounter = 0;
}

void Ghost::goLeft() { fly(-1); }
void Ghost::goRight() { fly(+1); }

// Tiles never stop a ghost; a weight beside it does, and it finishes a climb before turning.
void Ghost::fly(int dir) {
    const TMoveStatus mine = dir < 0 ? MS_LEFT : MS_RIGHT;
    if (status == MS_FALLING || (dir > 0 && status == MS_JUMP_RIGHT)) return;
    const Rect rect = getRect();
    const bool blocked =
        dir < 0 ? mapManager->roomObjectLeft(rect) != nullptr : mapManager->roomObjectRight(rect) != nullptr;
    // A climb or descent is first turned into hovering; it takes another call to set off sideways.
    if (blocked || status == MS_UP || status == MS_DOWN) {
        goStay();
        return;
    }
    // The first call turns the sprite and sets status; the movement starts with the next one.
    if (status == mine) {
        setPosition(position_.x + dir * speed, position_.y);
        return;
    }
    status = mine;
    stopActions();
    setFlippedX(dir < 0);
    runFly();
}

void Ghost::goUp() { rise(+1); }
void Ghost::goDown() { rise(-1); }

// Moves without asking the map, so tiles do not stop it in either direction.
void Ghost::rise(int dir) {
    const TMoveStatus mine = dir > 0 ? MS_UP : MS_DOWN;
    if (status == mine) {
        setPosition(position_.x, position_.y + dir * verticalSpeed);
        return;
    }
    status = mine;
    stopActions();
    runFly();
}

// ---- firing ----

void Ghost::goFire1() {
    if (fireCooldown > 0) return;
    stopActions();
    status = MS_FIRE;
    setSpriteFrame("ghost1.png");
    // Looks one way and then the other for half a second each, and shoots when the second is over.
    runAction(Sequence::create(FlipX::create(true), DelayTime::create(0.5), FlipX::create(false),
                               DelayTime::create(0.5), CallFunc::create([this] { goFire2(); })));
    // Counted from the aiming, not the shot: after a full aim, about five of the six seconds
    // remain.
    fireCooldown = kFireCooldown;
}

// Shoots and hovers on; it stays in its firing status until the AI moves it.
void Ghost::goFire2() {
    stopAllActions();
    setFlippedX(hero->getPositionX() < position_.x);
    runFly();
    Bullet::create("bullet1", layer, position_.x, position_.y, mapManager, hero, false);
    Utils::sharedUtils()->play_HIT();
}

// ---- defeated ----

void Ghost::goBoiled() {
    // The lock keeps a weight still resting on the ghost from restarting the defeat on each frame.
    if (defeatLock > 0) return;
    stopAllActions();
    status = MS_DEFEATED;
    setSpriteFrame("ghostd1.png");
    // Without the animation the same next stage is still reached, through a bare callback.
    if (defeatAnimation)
        runAction(
            Sequence::create(Animate::create(defeatAnimation.get()), CallFunc::create([this] { goIdleBoiled(); })));
    else runAction(CallFunc::create([this] { goIdleBoiled(); }));
    // goIdleBoiled takes its delay from this value, so the ghost stays hidden for eight seconds.
    defeatLock = kDefeatLock;
}

void Ghost::goIdleBoiled() {
    setVisible(false);
    runAction(Sequence::create(DelayTime::create(defeatLock), CallFunc::create([this] { onEndBoiled(); })));
}

void Ghost::onEndBoiled() {
    setVisible(true);
    // Called while status is still MS_DEFEATED, so it only switches to descending and does not
    // move. The ghost then appears 2.5 heights above its birth point, at 260 for a birth y of 185
    // and a height of 30, shoots, and sinks from the next frame on. The lock stays set until
    // goStay.
    goDown();
    setPosition(birthPoint.x, birthPoint.y + 2.5f * contentSize_.height);
    goFire2();
}

// ---- the AI ----

void Ghost::aiStep(double dt) {
    // The check for firing sits at the end of aiCommon, so it too waits for this pause.
    if (aiTime > 0) {
        aiTime -= float(dt);
        return;
    }
    // Remainders 0 and 1 choose pursuit, 2 to 4 the mixed rule: about two decisions in five
    // pursue.
    if (draw() % 5 < 2) aiStep2();
    else aiStep1();
}

void Ghost::aiStep1() { aiCommon(false); }
void Ghost::aiStep2() { aiCommon(true); }

// Turns a rule's choice into flight. Jumps become plain sideways moves, as a ghost has no jump of
// its own.
void Ghost::apply(Choice c, guardian::Sense s) {
    switch (c) {
        case Choice::Left:
        case Choice::JumpLeft: goLeft(); break;
        case Choice::Right:
        case Choice::JumpRight: goRight(); break;
        case Choice::Up: goUp(); break;
        case Choice::Down: goDown(); break;
        case Choice::UpIf:
            // Climbs only if the last direction was neither hovering nor down, so the marker does
            // not send it back the way it came.
            if (lastAiDir != MS_STAY && lastAiDir != MS_DOWN) goUp();
            break;
        case Choice::DownIf:
            if (lastAiDir != MS_STAY && lastAiDir != MS_UP) goDown();
            break;
        case Choice::Towards:
            // s.right means the ghost is to the right of the hero, so towards him is left.
            if (s.right) goLeft();
            else goRight();
            break;
        case Choice::None: break;
    }
}

void Ghost::aiCommon(bool pursuit) {
    if (pursuit && isFirstStep) {
        goLeft();
        isFirstStep = false;
    }
    const guardian::Sense s = sense();
    const TAIMarker marker = mapManager->getAIObject(position_);
    // Zero means no marker here. A pursuing ghost then keeps its course and sets no pause, so it
    // may decide again on the next frame.
    if (marker != 0) {
        apply(pursuit ? guardian::pursuitRule(marker, s) : guardian::mixedRule(marker, s, draw), s);
        switch (marker) {
            case guardian::M_L: lastAiDir = MS_LEFT; break;
            case guardian::M_R: lastAiDir = MS_RIGHT; break;
            case guardian::M_U: lastAiDir = MS_UP; break;
            case guardian::M_D: lastAiDir = MS_DOWN; break;
            // Markers other than the four single directions record what the ghost really does
            // after apply, which may be MS_STAY if it was stopped.
            default: lastAiDir = status; break;
        }
        aiTime = kDecisionPause;
    } else if (!pursuit) {
        // Off the paths it drifts towards the hero's floor or side, half and half.
        if (draw() % 2 == 1) {
            if (!s.above) {
                goUp();
                lastAiDir = MS_UP;
            } else {
                goDown();
                lastAiDir = MS_DOWN;
            }
        } else if (s.right) {
            goLeft();
            lastAiDir = MS_LEFT;
        } else {
            goRight();
            lastAiDir = MS_RIGHT;
        }
        aiTime = kDecisionPause;
    }
    // Also reached when fly has just halted a climb or met a weight, so the ghost gets a sideways
    // course in the same step instead of hovering.
    if (status == MS_STAY) {
        if (pursuit) apply(Choice::Towards, s);
        else if (draw() % 2 == 1) goLeft();
        else goRight();
    }

    // Fires level, so the hero must be within ten points of its height: from y 100, between 90 and
    // 110. Vertical and jumping movements rule out a shot.
    const float hy = hero->getPositionY();
    if (Utils::isInShownRoom(position_) && hy >= position_.y - 10 && hy <= position_.y + 10 && fireCooldown <= 0 &&
        status != MS_UP && status != MS_DOWN && status != MS_JUMP_LEFT && status != MS_JUMP_RIGHT &&
        status != MS_FALLING)
        goFire1();
}
