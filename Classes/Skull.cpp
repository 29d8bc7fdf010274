/*
 * Runs an enemy that either walks or jumps back and forth, hurts the hero by touch and is reborn
 * after death. init picks walking or jumping through status, and update calls the matching move
 * once a frame; each move changes status only to its own opposite direction, so a walker stays a
 * walker and a jumper a jumper. Birth and death are action sequences, and isBusy keeps movement
 * and hit tests off while they run. Jumps are measured from birthPoint.y, which serves as the
 * ground line.
 */
#include "Skull.h"

#include <cstdio>

#include "Hero.h"
#include "Knife.h"
#include "MapManager.h"
#include "Utils.h"
#include "engine/core/Action.h"
#include "engine/core/Assert.h"
#include "engine/core/Notifications.h"
#include "engine/render/SpriteFrame.h"

using namespace eng;

namespace {
NotificationCenter& bus() { return NotificationCenter::instance(); }

bool inRoom(Vec2 p) {
    Utils* u = Utils::sharedUtils();
    return p.x >= u->roomLeft && p.x <= u->roomRight && p.y >= u->roomBottom && p.y <= u->roomTop;
}

Animation* frames(const char* pattern, int first, int last, float delay) {
    std::vector<SpriteFrame*> list;
    char name[64];
    for (int i = first; i <= last; ++i) {
        std::snprintf(name, sizeof name, pattern, i);
        // An unknown frame name is skipped, so a gap in the numbering does not stop the others
        // from loading.
        if (SpriteFrame* f = SpriteFrameCache::instance().getSpriteFrameByName(name)) list.push_back(f);
    }
    return Animation::create(list, delay);
}
}  // namespace

Skull* Skull::create(Node* layer, float x, float y, MapManager* mapManager, bool isJumper, Hero* hero) {
    return createAutoreleased<Skull>(layer, x, y, mapManager, isJumper, hero);
}

bool Skull::init(Node* layer, float x, float y, MapManager* map, bool isJumper, Hero* hero_) {
    mapManager = map;
    hero = hero_;
    status = isJumper ? MS_JUMP_LEFT : MS_LEFT;
    bus().addObserver(this, &Skull::onWakeUpCommand, "MSG_WAKEUP");
    bus().addObserver(this, &Skull::onSleepCommand, "MSG_SLEEP");
    bus().addObserver(this, &Skull::onTerminate, "MSG_TERMINATE");
    // Every frame probes the map and tests the hero: without them the skull is not built.
    if (!ENG_CHECK(map != nullptr) || !hero) return false;

    Utils* u = Utils::sharedUtils();
    if (!u->addSprite("skull1") || !initWithSpriteFrameName("skull1.png")) return false;
    birthAnimation = frames("skullb%d.png", 1, 7, 0.15f);
    walkAnimation = frames("skull%d.png", 1, 4, 0.12f);
    deathAnimation = frames("boom_skull%d.png", 0, 3, 0.08f);
    if (SpriteBatchNode* batch = u->getBatchBySpriteName("skull1.png")) {
        batch->addChild(this);
        if (!batch->getParent() && layer) layer->addChild(batch, 3);
    }
    // The ground line for jumps as well as the place of rebirth. For x = 100, y = 200 and a 32 by
    // 32 frame it is (116, 232).
    birthPoint = Vec2(x + contentSize_.width / 2, y + contentSize_.height);
    setPosition(birthPoint);
    scheduleUpdate();
    isDead = false;
    beginBirth();
    return true;
}

Skull::~Skull() { bus().removeAllObservers(this); }

void Skull::runForever(Animation* a) {
    loops.run(this, a);
}

Rect Skull::getRect() const {
    const float w = contentSize_.width, h = contentSize_.height;
    return Rect(position_.x - w / 2, position_.y - h / 2, w, h);
}

// ---- birth and death ----

void Skull::beginBirth() {
    setVisible(true);
    stopAllActions();
    isDead = false;
    isBusy = true;
    setAnchorPoint(Vec2(0.5f, 0));
    setPosition(birthPoint.x, birthPoint.y - 20);
    runAction(Sequence::create(Animate::create(birthAnimation.get()), CallFunc::create([this] { endBirth(); })));
}

void Skull::endBirth() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setPosition(position_.x, birthPoint.y);
    isBusy = false;
    // status is left alone by death and birth, so the skull sets off again in the direction it had
    // before.
    runForever(walkAnimation.get());
}

void Skull::toBoomDeath() {
    isDead = true;
    beginDeath();
}

void Skull::beginDeath() {
    stopAllActions();
    runAction(Sequence::create(Animate::create(deathAnimation.get()), CallFunc::create([this] { endDeath(); })));
    // Counts down in update while the death frames play, so the wait includes them.
    respawnTime = 5.0;
    isBusy = true;
}

void Skull::endDeath() {
    setVisible(false);
    setPosition(birthPoint);
}

// ---- room changes ----

void Skull::onWakeUpCommand(Ref*) {
    // endDeath has put a dead skull back at its birth point, so it passes this test with its own
    // room and is reborn at once, without waiting out respawnTime.
    if (!inRoom(position_)) return;
    setPosition(birthPoint);
    respawnTime = 0;
    isAwake = true;
    beginBirth();
}

void Skull::onSleepCommand(Ref*) {
    if (!inRoom(position_)) isAwake = false;
}

void Skull::onTerminate(Ref*) {
    stopAllActions();
    unscheduleAllCallbacks();
    unscheduleUpdate();
}

// ---- the frame ----

void Skull::update(double dt) {
    if (!inRoom(position_) || Utils::sharedUtils()->isFrozen) return;
    const Rect rect = getRect();
    if (!isAwake) return;
    if (respawnTime > 0) {
        respawnTime -= dt;
        return;
    }
    if (isDead) beginBirth();
    if (isBusy) return;

    const Rect top(position_.x - 5, position_.y + contentSize_.height / 2 - 5, 10, 10);
    if (RoomObject* weight = mapManager->roomObjectAbove(top);
        weight && weight->kind != MO_RESTRICT && weight->rect.intersectsRect(top)) {
        // Called directly, whereas knife and kick hits below only post a message.
        toBoomDeath();  // crushed: no reward
        return;
    }

    switch (status) {
    case MS_STAY: goStay(); break;
    case MS_LEFT: goLeft(); break;
    case MS_RIGHT: goRight(); break;
    case MS_JUMP_LEFT: goJumpLeft(); break;
    case MS_JUMP_RIGHT: goJumpRight(); break;
    default: break;
    }

    const Rect knife = Knife::heroKnifeRect(hero);
    if (knife.size.width > 1 && rect.intersectsRect(knife)) {
        bus().post("MSG_KNIFE_SETDEATH", this);
        bus().post("MSG_SKULL_TO_BOOMDEATH", this);
    } else if (hero->isKickStrike && rect.intersectsRect(hero->kickRect)) {
        bus().post("MSG_SKULL_TO_BOOMDEATH", this);
    } else if (rect.intersectsRect(hero->getRect()) && !isDead) {
        // Posted again on each frame the contact lasts; nothing here spaces the hits out.
        bus().post("MSG_SKULL_HERO_DAMAGE", this);
    }
}

// ---- walking ----

void Skull::goStay() {
    if (status != MS_STAY) {
        status = MS_STAY;
        stopAllActions();
        runForever(walkAnimation.get());
    }
    // Makes a later jump begin with its rise instead of carrying on from the old count.
    jumpCounter = 0;
}

void Skull::goLeft() { walk(-1, true); }
void Skull::goRight() { walk(+1, true); }

// One step towards dir, or a turn when the tile ahead is solid or a barrier. A turn tries the
// other side once only, so a skull boxed in on both sides stands still.
void Skull::walk(int dir, bool mayTurn) {
    const TMoveStatus mine = dir < 0 ? MS_LEFT : MS_RIGHT;
    if (dir > 0 && (status == MS_JUMP_RIGHT || status == MS_FALLING)) return;
    const float w = contentSize_.width;
    // Looks one step beyond the leading edge, so the skull turns before entering the blocked tile.
    const Vec2 probe(position_.x + dir * (speed + w / 2), position_.y);
    const bool open = mapManager->is(probe, MO_NONE) || mapManager->is(probe, MO_STAIR);
    if (!open || mapManager->isR(probe, MO_RESTRICT)) {
        if (mayTurn) walk(-dir, false);
        return;
    }
    if (status == mine) {
        setPosition(position_.x + dir * speed, position_.y);
        return;
    }
    status = mine;
    stopAllActions();
    setFlippedX(dir > 0);  // the frames face left
    runForever(walkAnimation.get());
}

// ---- jumping ----

void Skull::goJumpLeft() { jump(-1); }
void Skull::goJumpRight() { jump(+1); }

// A trapezoid: rise for the first third, fly level, then fall until below the birth line.
void Skull::jump(int dir) {
    const TMoveStatus mine = dir < 0 ? MS_JUMP_LEFT : MS_JUMP_RIGHT;
    const float w = contentSize_.width, h = contentSize_.height;
    // With jumpLength 30, t is 10: counts 0 to 10 rise, 11 to 20 fly level and 21 onwards fall. If
    // jumpDy is 4, a start on the ground line climbs 44, twelve falling steps end 4 below the
    // line, and the call after that lands.
    const int n = jumpLength, t = n / 3, c = jumpCounter;
    const float x = position_.x, y = position_.y;
    Vec2 probe(x + dir * (jumpDx + w / 2), y);
    Vec2 next(x + dir * jumpDx, y);
    if (c <= t) {
        next.y = y + jumpDy;
    } else if (c > n - t) {
        // On the way down the probe moves to where the feet will be after the step, so a barrier
        // below and ahead is noticed.
        probe.y = y - jumpDy - h / 2;
        next.y = y - jumpDy;
    }
    // Raised before the tests, so a value of 1 below marks the first step of a jump.
    ++jumpCounter;

    // Only barriers stop a jump; solid tiles are not tested as they are in walk. A status other
    // than mine means a turn, which may go ahead even from below the ground line.
    if ((y >= birthPoint.y || status != mine) && !mapManager->isR(probe, MO_RESTRICT)) {
        if (status == mine) {
            setPosition(next);
            return;
        }
        status = mine;
        stopAllActions();
        setFlippedX(dir > 0);
        runForever(walkAnimation.get());
        if (dir > 0) setPosition(next);
        return;
    }
    if (jumpCounter == 1) {
        // Took off facing a barrier: turn and come down on the other side.
        jumpCounter = n;
        // Starting at n puts the turned jump in its falling part. The counter is then n + 1, so
        // with a positive jumpLength a second barrier leads to the landing below and not to
        // another turn.
        jump(-dir);
    } else {
        // Ends the jump both after a full fall and on meeting a barrier in mid-air. Landing 2
        // above the line lets the next take-off pass the height test.
        setPosition(x, birthPoint.y + 2);
        jumpCounter = 0;
    }
}
