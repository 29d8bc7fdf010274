/*
 * Runs a ground enemy that either walks to and fro or hops, depending on the flag given at
 * creation. update() acts only while the frog is awake and in the current room: it waits out the
 * respawn time, starts a due birth, looks for a crushing object, makes the move held in status and
 * then tests the hero's knife, kick and body. Birth and death run as animations whose callbacks
 * finish the job, and isBusy blocks moves and hits meanwhile. The height of birthPoint also serves
 * as the ground line for hops.
 */
#include "Frog.h"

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
        if (SpriteFrame* f = SpriteFrameCache::instance().getSpriteFrameByName(name)) list.push_back(f);
    }
    return Animation::create(list, delay);
}
}  // namespace

Frog* Frog::create(Node* layer, float x, float y, MapManager* mapManager, bool isJumper, Hero* hero) {
    return createAutoreleased<Frog>(layer, x, y, mapManager, isJumper, hero);
}

bool Frog::init(Node* layer, float x, float y, MapManager* map, bool isJumper, Hero* hero_) {
    mapManager = map;
    hero = hero_;
    // This settles the kind of frog: walk() sets only walking states and jump() only jumping ones.
    status = isJumper ? MS_JUMP_LEFT : MS_LEFT;
    bus().addObserver(this, &Frog::onWakeUpCommand, "MSG_WAKEUP");
    bus().addObserver(this, &Frog::onSleepCommand, "MSG_SLEEP");
    bus().addObserver(this, &Frog::onTerminate, "MSG_TERMINATE");
    // Every frame probes the map and tests the hero: without them the frog is not built.
    if (!ENG_CHECK(map != nullptr) || !hero) return false;

    Utils* u = Utils::sharedUtils();
    if (!u->addSprite("frog1_g1") || !initWithSpriteFrameName("frog1_g1.png")) return false;
    birthAnimation = frames("frog1_b%d.png", 1, 3, 0.5f);
    walkAnimation = frames("frog1_g%d.png", 1, 3, 0.08f);
    deathAnimation = frames("frog1_d%d.png", 1, 4, 0.06f);
    if (SpriteBatchNode* batch = u->getBatchBySpriteName("frog1_g1.png")) {
        batch->addChild(this);
        if (!batch->getParent() && layer) layer->addChild(batch, 3);
    }
    // Turns the given corner into a centre, sunk by 10 points less half a body: a frog 40 wide and
    // 30 high placed at (100, 200) gets (120, 220).
    birthPoint = Vec2(x + contentSize_.width / 2, y + contentSize_.height - 10);
    setPosition(birthPoint);
    setFlippedX(true);  // the frames face right; it sets off to the left
    scheduleUpdate();
    isDead = false;
    beginBirth();
    return true;
}

// The notification centre would otherwise keep calling a frog that is gone.
Frog::~Frog() { bus().removeAllObservers(this); }

void Frog::runForever(Animation* a) {
    loops.run(this, a);
}

void Frog::runOnce(Animation* a) {
    if (a) runAction(Animate::create(a));
}

Rect Frog::getRect() const {
    const float w = contentSize_.width, h = contentSize_.height;
    return Rect(position_.x - w / 2, position_.y - h / 2, w, h);
}

// ---- birth and death ----

void Frog::beginBirth() {
    setVisible(true);
    stopAllActions();
    isDead = false;
    isBusy = true;
    // During birth the frog is anchored at its feet, so frames of different heights grow upwards
    // from one line. getRect() expects a central anchor, which is why isBusy must hold until
    // endBirth() restores it.
    setAnchorPoint(Vec2(0.5f, 0));
    setPosition(birthPoint.x, birthPoint.y - 20);
    // Three frames of 0.5 s give a birth of 1.5 s before the frog can move, hurt or be hit.
    runAction(Sequence::create(Animate::create(birthAnimation.get()), CallFunc::create([this] { endBirth(); })));
}

void Frog::endBirth() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // Undoes the lowering by 20 points; hops compare their height with exactly this line.
    setPosition(position_.x, birthPoint.y);
    isBusy = false;
    runForever(walkAnimation.get());
}

void Frog::toBoomDeath() {
    isDead = true;
    beginDeath();
}

void Frog::beginDeath() {
    stopAllActions();
    runAction(Sequence::create(Animate::create(deathAnimation.get()), CallFunc::create([this] { endDeath(); })));
    respawnTime = 5.0;
    // Only endBirth() clears this, so the frog stays out of play from its death until the next
    // birth has finished.
    isBusy = true;
}

void Frog::endDeath() {
    setVisible(false);
    // The body may have died elsewhere; the respawn wait runs only while this position is inside
    // the room.
    setPosition(birthPoint);
}

// ---- room changes ----

void Frog::onWakeUpCommand(Ref*) {
    // Goes by where the frog is now. Waking then sends it home, cancels a respawn wait and plays
    // the birth again.
    if (!inRoom(position_)) return;
    setPosition(birthPoint);
    respawnTime = 0;
    isAwake = true;
    beginBirth();
}

void Frog::onSleepCommand(Ref*) {
    // A frog inside the current bounds ignores the message, so it matters whether the room bounds
    // change before or after it is posted.
    if (!inRoom(position_)) isAwake = false;
}

void Frog::onTerminate(Ref*) {
    stopAllActions();
    unscheduleAllCallbacks();
    unscheduleUpdate();
}

// ---- the frame ----

void Frog::update(double dt) {
    if (!inRoom(position_) || Utils::sharedUtils()->isFrozen) return;
    const Rect rect = getRect();
    if (!isAwake) return;
    if (respawnTime > 0) {
        // The wait stands still while the game is frozen, the frog sleeps or another room is
        // shown.
        respawnTime -= dt;
        return;
    }
    if (isDead) beginBirth();
    if (isBusy) return;

    // Tested before the move, so a crushed frog neither steps nor touches the hero in that frame.
    const Rect top(position_.x - 5, position_.y + contentSize_.height / 2 - 5, 10, 10);
    if (RoomObject* weight = mapManager->roomObjectAbove(top);
        weight && weight->kind != MO_RESTRICT && weight->rect.intersectsRect(top)) {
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
        bus().post("MSG_FROG_TO_BOOMDEATH", this);
    } else if (hero->isKickStrike && rect.intersectsRect(hero->kickRect)) {
        bus().post("MSG_FROG_TO_BOOMDEATH", this);
    } else if (rect.intersectsRect(hero->getRect()) && !isDead) {
        // Touch damage is posted under this name and not under a frog's own, so its receiver is
        // handed a Frog as sender.
        bus().post("MSG_SKULL_HERO_DAMAGE", this);
    }
}

// ---- walking ----

void Frog::goStay() {
    if (status != MS_STAY) {
        status = MS_STAY;
        stopAllActions();
        runForever(walkAnimation.get());
    }
    jumpCounter = 0;
}

void Frog::goLeft() { walk(-1, true); }
void Frog::goRight() { walk(+1, true); }

// One step towards dir, or a turn when the tile ahead is solid or a barrier; a turn tries the
// other side once only.
void Frog::walk(int dir, bool mayTurn) {
    const TMoveStatus mine = dir < 0 ? MS_LEFT : MS_RIGHT;
    if (dir > 0 && (status == MS_JUMP_RIGHT || status == MS_FALLING)) return;
    const float w = contentSize_.width;
    // Looks one step beyond the leading edge at mid height: with x 100, width 40 and speed 2 a
    // frog going left probes x 78.
    const Vec2 probe(position_.x + dir * (speed + w / 2), position_.y);
    const bool open = mapManager->is(probe, MO_NONE) || mapManager->is(probe, MO_STAIR);
    if (!open || mapManager->isR(probe, MO_RESTRICT)) {
        // Passing false stops the recursion: a frog shut in on both sides stands still.
        if (mayTurn) walk(-dir, false);
        return;
    }
    // The step needs a matching status, so the frame that turns the frog does not move it.
    if (status == mine) {
        setPosition(position_.x + dir * speed, position_.y);
        return;
    }
    status = mine;
    stopAllActions();
    setFlippedX(dir < 0);  // the frames face right
    runForever(walkAnimation.get());
}

// ---- jumping ----

void Frog::goJumpLeft() { jump(-1); }
void Frog::goJumpRight() { jump(+1); }

// A trapezoid: rise for the first third, fly level, then fall until below the birth line; the
// frog moves on every frame, the turning one included.
void Frog::jump(int dir) {
    const TMoveStatus mine = dir < 0 ? MS_JUMP_LEFT : MS_JUMP_RIGHT;
    const float w = contentSize_.width, h = contentSize_.height;
    // With jumpLength 30 and jumpDy 4, a hop from 2 points above the line rises for 11 frames to
    // 46, stays level for 10 and falls for 12 to 2 below it. The next frame lands it. The counter
    // may run past n, as the fall ends by height and not by count.
    const int n = jumpLength, t = n / 3, c = jumpCounter;
    const float x = position_.x, y = position_.y;
    Vec2 probe(x + dir * (jumpDx + w / 2), y);
    Vec2 next(x + dir * jumpDx, y);
    if (c <= t) {
        next.y = y + jumpDy;
    } else if (c > n - t) {
        probe.y = y - jumpDy - h / 2;
        next.y = y - jumpDy;
    }
    ++jumpCounter;
    if (jumpCounter == 1) {  // each hop plays the hop frames once
        stopAllActions();
        runOnce(walkAnimation.get());
    }

    // Height is judged before the step, and a change of direction is let through even below the
    // line. Of the tiles ahead only a barrier stops a hop.
    if ((y >= birthPoint.y || status != mine) && !mapManager->isR(probe, MO_RESTRICT)) {
        if (status != mine) {
            status = mine;
            setFlippedX(dir < 0);
        }
        setPosition(next);
        return;
    }
    if (jumpCounter == 1) {
        // Took off facing a barrier: turn and come down on the other side.
        jumpCounter = n;
        // The counter at n puts this call in the falling phase and rules out another turn. If the
        // other side is barred too, it ends in the landing branch and the next frame takes off
        // afresh.
        jump(-dir);
    } else {
        // Two points above the line, so the next frame passes the height test and starts a new
        // hop. A barrier met in mid-air also ends here, dropping the frog straight down.
        setPosition(x, birthPoint.y + 2);
        jumpCounter = 0;
    }
}
