/*
 * Runs a flying enemy that weaves through one room, hurts the hero on touch and comes back some
 * time after its death. Each frame update() waits out the respawn time, looks for a crushing
 * object, repeats the move held in status, lets go() correct or change it, and then tests the
 * hero's knife, kick and body. Those hits go out as notifications, while a crush calls
 * toBoomDeath() directly. status and jumpCounter carry the flight from frame to frame, so a second
 * wave call in one frame also advances the wave.
 */
#include "Bat.h"

#include <cstdio>

#include "Hero.h"
#include "Knife.h"
#include "MapManager.h"
#include "Utils.h"
#include "engine/core/Action.h"
#include "engine/core/Assert.h"
#include "engine/core/Notifications.h"
#include "engine/core/Random.h"
#include "engine/render/SpriteFrame.h"

using namespace eng;

namespace {
NotificationCenter& bus() { return NotificationCenter::instance(); }

// The edges count as inside, so a point exactly on the line between two rooms belongs to both.
bool inRoom(Vec2 p) {
    Utils* u = Utils::sharedUtils();
    return p.x >= u->roomLeft && p.x <= u->roomRight && p.y >= u->roomBottom && p.y <= u->roomTop;
}

// The pattern needs one %d: "bat1_b%d.png" with 1 to 3 looks up bat1_b1.png to bat1_b3.png. A name
// the cache does not hold is skipped, which makes the animation shorter.
Animation* frames(const char* pattern, int first, int last, float delay) {
    std::vector<SpriteFrame*> list;
    char name[64];
    for (int i = first; i <= last; ++i) {
        std::snprintf(name, sizeof name, pattern, i);
        if (SpriteFrame* f = SpriteFrameCache::instance().getSpriteFrameByName(name)) list.push_back(f);
    }
    return Animation::create(list, delay);
}

constexpr double kDecisionPeriod = 0.5;
}  // namespace

Bat* Bat::create(Node* layer, float x, float y, MapManager* mapManager, Hero* hero) {
    return createAutoreleased<Bat>(layer, x, y, mapManager, hero);
}

bool Bat::init(Node* layer, float x, float y, MapManager* map, Hero* hero_) {
    mapManager = map;
    hero = hero_;
    // Registered before the checks that can fail; the destructor removes them however init() ends.
    bus().addObserver(this, &Bat::onWakeUpCommand, "MSG_WAKEUP");
    bus().addObserver(this, &Bat::onSleepCommand, "MSG_SLEEP");
    bus().addObserver(this, &Bat::onTerminate, "MSG_TERMINATE");
    if (!ENG_CHECK(map != nullptr) || !hero) return false;

    Utils* u = Utils::sharedUtils();
    if (!u->addSprite("bat1_1") || !initWithSpriteFrameName("bat1_1.png")) return false;
    birthAnimation = frames("bat1_b%d.png", 1, 3, 0.3f);
    walkAnimation = frames("bat1_%d.png", 1, 6, 0.12f);
    deathAnimation = frames("bat1_d%d.png", 1, 4, 0.1f);
    // The bat is drawn through the batch of its sprite sheet, and the first user of that batch
    // hangs it into the layer.
    if (SpriteBatchNode* batch = u->getBatchBySpriteName("bat1_1.png")) {
        batch->addChild(this);
        if (!batch->getParent() && layer) layer->addChild(batch, 3);
    }
    // y is the height of the bat's underside, so the centre goes half a body higher. The size is
    // known only once the sprite frame is set.
    birthPoint = Vec2(x, y + contentSize_.height / 2);
    setPosition(birthPoint);
    setScale(1.3f);
    scheduleUpdate();
    beginBirth();
    return true;
}

Bat::~Bat() { bus().removeAllObservers(this); }

void Bat::runForever(Animation* a) {
    loops.run(this, a);
}

// Takes position_ as the centre of the box and applies no scale factor itself.
Rect Bat::getRect() const {
    const float w = contentSize_.width, h = contentSize_.height;
    return Rect(position_.x - w / 2, position_.y - h / 2, w, h);
}

bool Bat::isEmpty(Vec2 p) const { return mapManager->is(p, MO_NONE); }

// ---- birth and death ----

void Bat::beginBirth() {
    setVisible(true);
    stopAllActions();
    isDead = false;
    isBusy = true;
    if (birthAnimation) runAction(Animate::create(birthAnimation.get()));
    endBirth();
}

void Bat::endBirth() {
    isBusy = false;
    goJumpRight();
}

// isDead stays set through the whole wait; update() reads it afterwards to know that a new birth
// is due.
void Bat::toBoomDeath() {
    isDead = true;
    beginDeath();
}

void Bat::beginDeath() {
    stopAllActions();
    runAction(Sequence::create(Animate::create(deathAnimation.get()), CallFunc::create([this] { endDeath(); })));
    // While this is above zero update() returns early, so a dead bat neither moves nor touches the
    // hero. The four death frames take 0.4 s, long before the 5 s are over.
    respawnTime = 5.0;
    isBusy = true;
}

void Bat::endDeath() {
    setVisible(false);
    // Home before the respawn, because update() counts the wait only while this position lies in
    // the current room.
    setPosition(birthPoint);
}

// ---- room changes ----

void Bat::onWakeUpCommand(Ref*) {
    // Tests the birth point, not the present position, so a bat wakes only with the room it was
    // born in. Clearing respawnTime brings a dead one back at once.
    if (!inRoom(birthPoint)) return;
    setPosition(birthPoint);
    respawnTime = 0;
    isAwake = true;
    beginBirth();
}

void Bat::onSleepCommand(Ref*) { isAwake = false; }

void Bat::onTerminate(Ref*) {
    stopAllActions();
    unscheduleAllCallbacks();
    unscheduleUpdate();
}

// ---- the frame ----

void Bat::update(double dt) {
    if (!inRoom(position_) || Utils::sharedUtils()->isFrozen) return;
    if (respawnTime > 0) {
        respawnTime -= dt;
        return;
    }
    if (isDead) beginBirth();
    decisionTime -= dt;
    if (isBusy) return;
    const Rect rect = getRect();

    // A 10 by 10 box around the middle of the upper edge: with the centre at y 300 and a height of
    // 40 it spans y 315 to 325. Something that only brushes a wing tip does not crush the bat.
    const Rect top(position_.x - 5, position_.y + contentSize_.height / 2 - 5, 10, 10);
    if (RoomObject* weight = mapManager->roomObjectAbove(top);
        weight && weight->kind != MO_RESTRICT && weight->rect.intersectsRect(top)) {
        toBoomDeath();  // crushed: no reward
        return;
    }

    switch (status) {
    case MS_UP: goUp(); break;
    case MS_DOWN: goDown(); break;
    case MS_JUMP_LEFT: goJumpLeft(); break;
    case MS_JUMP_RIGHT: goJumpRight(); break;
    case MS_LEFT_DOWN: goLeftDown(); break;
    case MS_RIGHT_DOWN: goRightDown(); break;
    default: break;
    }
    // Runs after the regular step, so an order from go() can add a second move in the same frame.
    go();

    const Rect knife = Knife::heroKnifeRect(hero);
    // A rectangle no wider than 1 counts as no knife. The chain lets one outcome through per
    // frame: knife before kick, kick before touch.
    if (knife.size.width > 1 && rect.intersectsRect(knife)) {
        bus().post("MSG_KNIFE_SETDEATH", this);
        bus().post("MSG_BAT_TO_BOOMDEATH", this);
    } else if (hero->isKickStrike && rect.intersectsRect(hero->kickRect)) {
        bus().post("MSG_BAT_TO_BOOMDEATH", this);
    } else if (rect.intersectsRect(hero->getRect()) && !isDead) {
        bus().post("MSG_BAT_HERO_DAMAGE", this);
    }
}

// ---- flight ----

void Bat::goJumpLeft() { wave(-1); }
void Bat::goJumpRight() { wave(+1); }

// One frame of the endless wave: 14 frames up, 14 level, 12 down; a wall ahead on the first
// frame turns it into the falling phase the other way.
void Bat::wave(int dir) {
    const TMoveStatus mine = dir < 0 ? MS_JUMP_LEFT : MS_JUMP_RIGHT;
    const float w = contentSize_.width, h = contentSize_.height;
    // c is the counter before this frame's step, so the first frame of a wave has c = 0.
    const int n = jumpLength, t = n / 3, c = jumpCounter;
    const float x = position_.x, y = position_.y;
    // The probed point is the front edge in level flight, the upper front corner while rising and
    // the lower one while falling.
    Vec2 probe(x + dir * (jumpDx + w / 2), y);
    Vec2 next(x + dir * jumpDx, y);
    if (c <= t) {
        probe.y = y + jumpDy + h / 2;
        next.y = y + jumpDy;
    } else if (c > n - t) {
        probe.y = y - jumpDy - h / 2;
        next.y = y - jumpDy;
    }
    ++jumpCounter;

    if (mapManager->is(probe, MO_WALL)) {
        // Setting the counter to n puts the nested call into the falling phase and makes its own
        // count n + 1, so it cannot turn again. A wall met later in the wave only holds the bat in
        // place while the count runs on to the next start.
        if (jumpCounter == 1) {
            jumpCounter = n;
            wave(-dir);
        }
    } else if (status == mine) {
        setPosition(next);
    } else {
        status = mine;
        stopAllActions();
        setFlippedX(dir > 0);  // the frames face left
        runForever(walkAnimation.get());
        if (dir > 0) setPosition(next);
    }
    // Past the end too: a turn restarts the counter at the end of the wave.
    if (jumpCounter >= n) jumpCounter = 0;
}

void Bat::goUp() {
    // The probe lies a whole body height above the centre, which leaves half a body of clearance
    // over the head. The first call only changes status; the climb starts with the next.
    if (!isEmpty(Vec2(position_.x, position_.y + verticalSpeed + contentSize_.height))) return;
    if (status == MS_UP) setPosition(position_.x, position_.y + verticalSpeed);
    else status = MS_UP;
}

void Bat::goDown() {
    // With no room below, the bat goes back to the wave instead of hanging in MS_DOWN.
    if (!isEmpty(Vec2(position_.x, position_.y - verticalSpeed - contentSize_.height))) {
        goJumpRight();
        return;
    }
    if (status == MS_DOWN) setPosition(position_.x, position_.y - verticalSpeed);
    else status = MS_DOWN;
}

void Bat::goLeftDown() { glide(-1); }
void Bat::goRightDown() { glide(+1); }

void Bat::glide(int dir) {
    const TMoveStatus mine = dir < 0 ? MS_LEFT_DOWN : MS_RIGHT_DOWN;
    const float w = contentSize_.width, h = contentSize_.height;
    // A blocked glide changes nothing, so it is tried again each frame until go() picks another
    // move.
    if (!isEmpty(Vec2(position_.x + dir * (jumpDx + w / 2), position_.y - jumpDy - h / 2))) return;
    if (status == mine) {
        setPosition(position_.x + dir * jumpDx, position_.y - jumpDy);
        return;
    }
    status = mine;
    stopAllActions();
    runForever(walkAnimation.get());
}

void Bat::go() {
    Utils* u = Utils::sharedUtils();
    const float w = contentSize_.width, h = contentSize_.height;
    const float x = position_.x, y = position_.y;
    // Steers back from the room's borders on every frame, before the timed decision. The vertical
    // check comes second, so in a corner its move can replace the sideways one.
    if (x < u->roomLeft + w / 2) goJumpRight();
    else if (x > u->roomRight - w / 2) goJumpLeft();
    if (y > u->roomTop - h / 2) goDown();
    else if (y < u->roomBottom + h / 2) goUp();

    if (decisionTime > 0) return;
    decisionTime = kDecisionPeriod;
    const int r1 = randomInt(), r2 = randomInt();
    const float hx = hero->getPositionX(), hy = hero->getPositionY();
    // A remainder of 1 works on the height difference, anything else on the sideways one.
    if (r1 % 2 == 1) {
        const float hh = hero->getContentSize().height;
        // Level with the hero already, nothing changes: for a hero at y 200 and 60 high that is y
        // 170 to 230.
        if (y >= hy - hh / 2 && y <= hy + hh / 2) return;
        const int k = r2 % 3;
        // Heads for the hero's height if the tile at the bat's edge is free; otherwise k picks one
        // of three ways around.
        if (hy > y) {
            if (isEmpty(Vec2(x, y + h / 2))) goUp();
            else if (k == 0) goLeftDown();
            else if (k == 1) goRightDown();
            else goDown();
        } else {
            if (isEmpty(Vec2(x, y - h / 2))) goDown();
            else if (k == 0) goJumpLeft();
            else if (k == 1) goJumpRight();
            else goUp();
        }
    } else {
        const float hw = hero->getContentSize().width;
        if (x >= hx - hw / 2 && x <= hx + hw / 2) return;
        if (x < hx) goJumpRight();
        else goJumpLeft();
    }
}
