/*
 * Runs a walking enemy that strikes at close range, dies and is reborn at its birth point. Room
 * messages wake it or put it to sleep. While it is awake, update counts the timers down, starts a
 * due rebirth, tests for a crushing weight, takes one step and then tests for contact with the
 * hero. Birth, strike and death are action sequences that end by calling their end method, so
 * stopping the actions also cancels that call. isBusy, isAttacking, respawnTime and status carry
 * the state between update and those sequences.
 */
#include "Scorp.h"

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

// The bounds are read at the moment of the call and all four edges count as inside, so a point on
// a border shared by two rooms belongs to both.
bool inRoom(Vec2 p) {
    Utils* u = Utils::sharedUtils();
    return p.x >= u->roomLeft && p.x <= u->roomRight && p.y >= u->roomBottom && p.y <= u->roomTop;
}

// Frames named by pattern with the sprite name for %s and first..last for %d.
Animation* frames(const std::string& base, const char* pattern, int first, int last, float delay) {
    std::vector<SpriteFrame*> list;
    char name[96];
    for (int i = first; i <= last; ++i) {
        // With base "scorp1", pattern "%s_b%d.png" and i = 1 the name is "scorp1_b1.png". A frame
        // the cache lacks is skipped, which shortens the animation instead of failing.
        std::snprintf(name, sizeof name, pattern, base.c_str(), i);
        if (SpriteFrame* f = SpriteFrameCache::instance().getSpriteFrameByName(name)) list.push_back(f);
    }
    return Animation::create(list, delay);
}

constexpr float kReach = 5.0f;
constexpr double kCooldown = 1.0;
}  // namespace

Scorp* Scorp::create(Node* layer, float x, float y, const std::string& spriteName, float speed, MapManager* mapManager,
                     bool isJumper, Hero* hero) {
    return createAutoreleased<Scorp>(layer, x, y, spriteName, speed, mapManager, isJumper, hero);
}

bool Scorp::init(Node* layer, float x, float y, const std::string& name, float speed_, MapManager* map, bool,
                 Hero* hero_) {
    mapManager = map;
    hero = hero_;
    // The level's defaults, here too: a step of 0 or less would have it probe behind itself.
    const std::string spriteName = name.empty() ? "scorp1" : name;
    speed = speed_ > 0 ? speed_ : 2.0f;
    status = MS_LEFT;  // a scorpion never jumps
    // Registered before the checks that can fail; the destructor removes them whichever way init
    // ends.
    bus().addObserver(this, &Scorp::onWakeUpCommand, "MSG_WAKEUP");
    bus().addObserver(this, &Scorp::onSleepCommand, "MSG_SLEEP");
    bus().addObserver(this, &Scorp::onTerminate, "MSG_TERMINATE");
    if (!ENG_CHECK(map != nullptr) || !hero) return false;

    Utils* u = Utils::sharedUtils();
    const std::string first = spriteName + "_1";
    if (!u->addSprite(first) || !initWithSpriteFrameName(first + ".png")) return false;
    birthAnimation = frames(spriteName, "%s_b%d.png", 1, 3, 0.5f);
    walkAnimation = frames(spriteName, "%s_%d.png", 1, 3, 0.08f);
    attackAnimation = frames(spriteName, "%s_a%d.png", 1, 3, 0.1f);
    deathAnimation = frames(spriteName, "%s_d%d.png", 1, 5, 0.06f);
    if (SpriteBatchNode* batch = u->getBatchBySpriteName(first + ".png")) {
        batch->addChild(this);
        if (!batch->getParent() && layer) layer->addChild(batch, 3);
    }
    // Needs contentSize_, so it comes after the sprite frame is set. For x = 100, y = 200 and a 40
    // by 30 frame the point is (120, 220).
    birthPoint = Vec2(x + contentSize_.width / 2, y + contentSize_.height - 10);
    setPosition(birthPoint);
    setFlippedX(true);  // the frames face right; it sets off to the left
    scheduleUpdate();
    isDead = false;
    beginBirth();
    return true;
}

Scorp::~Scorp() { bus().removeAllObservers(this); }

void Scorp::runForever(Animation* a) {
    loops.run(this, a);
}

Rect Scorp::getRect() const {
    const float w = contentSize_.width, h = contentSize_.height;
    return Rect(position_.x - w / 2, position_.y - h / 2, w, h);
}

Rect Scorp::getAttackRect() const {
    const float w = contentSize_.width, h = contentSize_.height;
    return Rect(position_.x - w / 2 - kReach, position_.y - h / 2, w + 2 * kReach, h);
}

// ---- birth and death ----

void Scorp::beginBirth() {
    setVisible(true);
    // Also drops an endDeath or endAttack still waiting in an old sequence, which would otherwise
    // fire into the new life.
    stopAllActions();
    isDead = false;
    isBusy = true;
    // A strike cut short by death or a room change never reaches its end: without this the
    // scorpion would come back unable to strike and hurting by touch.
    isAttacking = false;
    setAnchorPoint(Vec2(0.5f, 0));
    setPosition(birthPoint.x, birthPoint.y - 20);
    runAction(Sequence::create(Animate::create(birthAnimation.get()), CallFunc::create([this] { endBirth(); })));
}

void Scorp::endBirth() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setPosition(position_.x, birthPoint.y);
    isBusy = false;
    // Started before turnToHero, because a scorpion already heading the hero's way only takes a
    // step there and starts no animation.
    runForever(walkAnimation.get());
    turnToHero();
}

void Scorp::turnToHero() {
    if (position_.x > hero->getPositionX()) goLeft();
    else goRight();
}

void Scorp::toBoomDeath() {
    // beginDeath does not set this flag, and without it update would never start the rebirth once
    // respawnTime runs out.
    isDead = true;
    beginDeath();
}

void Scorp::beginDeath() {
    stopAllActions();
    runAction(Sequence::create(Animate::create(deathAnimation.get()), CallFunc::create([this] { endDeath(); })));
    respawnTime = 5.0;
    isBusy = true;
}

void Scorp::endDeath() {
    setVisible(false);
    setPosition(birthPoint);
}

// ---- room changes ----

void Scorp::onWakeUpCommand(Ref*) {
    if (!inRoom(position_)) return;
    setPosition(birthPoint);
    respawnTime = 0;
    isAwake = true;
    beginBirth();
}

void Scorp::onSleepCommand(Ref*) {
    if (!inRoom(position_)) isAwake = false;
}

void Scorp::onTerminate(Ref*) {
    stopAllActions();
    unscheduleAllCallbacks();
    unscheduleUpdate();
}

// ---- the frame ----

void Scorp::update(double dt) {
    // Leaving early also holds the cooldown and the respawn wait, so neither runs down while the
    // room is frozen or the scorpion is outside it.
    if (!inRoom(position_) || Utils::sharedUtils()->isFrozen) return;
    const Rect rect = getRect();
    const Rect reach = getAttackRect();
    if (!isAwake) return;
    if (attackCooldown > 0) attackCooldown -= dt;
    // Must stay ahead of the isBusy test: beginDeath sets isBusy, and a dead scorpion would
    // otherwise never get as far as its rebirth.
    if (respawnTime > 0) {
        respawnTime -= dt;
        return;
    }
    if (isDead) beginBirth();
    if (isBusy) return;

    // A 10 by 10 box centred on the middle of the top edge. At y = 100 with height 40 it spans 115
    // to 125.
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
    default: break;
    }

    const Rect knife = Knife::heroKnifeRect(hero);
    const Rect body = hero->getRect();
    if (knife.size.width > 1 && rect.intersectsRect(knife)) {
        bus().post("MSG_SCORP_TO_BOOMDEATH", this);
        bus().post("MSG_KNIFE_SETDEATH", this);
    } else if (hero->isKickStrike && rect.intersectsRect(hero->kickRect)) {
        bus().post("MSG_SCORP_TO_BOOMDEATH", this);
    } else if (reach.intersectsRect(body) && !isAttacking) {
        // The reach covers the whole body rect, so the touch test below is met only while
        // isAttacking is set. During the cooldown this branch is still taken, goAttack returns at
        // once and touching does no harm.
        goAttack();
    } else if (rect.intersectsRect(body) && !isDead) {
        bus().post("MSG_SKULL_HERO_DAMAGE", this);
    }
}

// ---- walking and striking ----

void Scorp::goStay() {
    if (status != MS_STAY) {
        status = MS_STAY;
        stopAllActions();
        runForever(walkAnimation.get());
    }
}

void Scorp::goLeft() { walk(-1, true); }
void Scorp::goRight() { walk(+1, true); }

// One step towards dir, or a turn when the tile ahead is solid or a barrier; a turn tries the
// other side once only.
void Scorp::walk(int dir, bool mayTurn) {
    const TMoveStatus mine = dir < 0 ? MS_LEFT : MS_RIGHT;
    if (dir > 0 && (status == MS_JUMP_RIGHT || status == MS_FALLING)) return;
    // The point where the leading edge would be after the step: with speed 2 and width 40 it lies
    // 22 from the centre.
    const Vec2 probe(position_.x + dir * (speed + contentSize_.width / 2), position_.y);
    const bool open = mapManager->is(probe, MO_NONE) || mapManager->is(probe, MO_STAIR);
    if (!open || mapManager->isR(probe, MO_RESTRICT)) {
        if (mayTurn) walk(-dir, false);
        return;
    }
    if (status == mine) {
        setPosition(position_.x + dir * speed, position_.y);
        return;
    }
    // A turn uses up the call without moving; the first step the new way comes with the next one.
    status = mine;
    stopAllActions();
    setFlippedX(dir < 0);  // the frames face right
    runForever(walkAnimation.get());
}

void Scorp::goAttack() {
    if (isAttacking || attackCooldown > 0) return;
    stopAllActions();
    // Saved before goStay overwrites it, so that endAttack can resume the walk. While the strike
    // plays, update keeps calling goStay, which does nothing once status is MS_STAY and so leaves
    // the strike animation alone.
    savedStatus = status;
    goStay();
    stopAllActions();  // the strike, not the walk, shows while it stands
    isAttacking = true;
    runAction(Sequence::create(Animate::create(attackAnimation.get()), CallFunc::create([this] { endAttack(); })));
}

void Scorp::endAttack() {
    stopAllActions();
    isAttacking = false;
    attackCooldown = kCooldown;
    switch (savedStatus) {
    case MS_LEFT: goLeft(); break;
    case MS_RIGHT: goRight(); break;
    case MS_STAY: goStay(); break;
    default: break;
    }
}
