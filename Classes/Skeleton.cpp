/*
 * Runs a walking enemy that throws bones at a hero within a long reach and is reborn after death.
 * Each frame update deals with timers and rebirth first, then a crushing weight, then movement,
 * and last the knife, the kick, the throw and touch, in that order of priority. A throw is an
 * action sequence: goAttack halts the walk and saves its direction, and endAttack releases the
 * bone and walks on. Whatever stops the actions in between, such as death or a wake-up, means no
 * bone is thrown.
 */
#include "Skeleton.h"

#include <cstdio>

#include "Bone.h"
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
        // Missing frames are left out, so the animation may hold fewer than last - first + 1
        // frames.
        if (SpriteFrame* f = SpriteFrameCache::instance().getSpriteFrameByName(name)) list.push_back(f);
    }
    return Animation::create(list, delay);
}

// Added on each side of the body: at x = 1000 with width 40 the reach runs from 480 to 1520. Its
// height stays that of the body, so a hero on another level is not attacked.
constexpr float kReach = 500.0f;
constexpr double kCooldown = 2.0;
}  // namespace

Skeleton* Skeleton::create(Node* layer, float x, float y, float dX, MapManager* mapManager, bool isJumper,
                           Hero* hero) {
    return createAutoreleased<Skeleton>(layer, x, y, dX, mapManager, isJumper, hero);
}

// The unnamed arguments, dX and isJumper in create, have no effect. The layer is kept because
// endAttack needs it for the bone.
bool Skeleton::init(Node* layer_, float x, float y, float, MapManager* map, bool, Hero* hero_) {
    layer = layer_;
    mapManager = map;
    hero = hero_;
    status = MS_LEFT;  // a skeleton never jumps
    bus().addObserver(this, &Skeleton::onWakeUpCommand, "MSG_WAKEUP");
    bus().addObserver(this, &Skeleton::onSleepCommand, "MSG_SLEEP");
    bus().addObserver(this, &Skeleton::onTerminate, "MSG_TERMINATE");
    if (!ENG_CHECK(map != nullptr) || !hero) return false;

    Utils* u = Utils::sharedUtils();
    if (!u->addSprite("skeleton1") || !initWithSpriteFrameName("skeleton1.png")) return false;
    birthAnimation = frames("skeletonb%d.png", 1, 3, 0.5f);
    walkAnimation = frames("skeleton%d.png", 1, 4, 0.08f);
    attackAnimation = frames("skeletona%d.png", 1, 5, 0.08f);
    deathAnimation = frames("skeletond%d.png", 1, 4, 0.1f);
    if (SpriteBatchNode* batch = u->getBatchBySpriteName("skeleton1.png")) {
        batch->addChild(this);
        // The batch may already have a parent from an earlier sprite; only an unattached one is
        // added.
        if (!batch->getParent() && layer) layer->addChild(batch, 3);
    }
    birthPoint = Vec2(x + contentSize_.width / 2, y + contentSize_.height / 2);
    setPosition(birthPoint);
    setFlippedX(true);  // the frames face right; it sets off to the left
    scheduleUpdate();
    isDead = false;
    beginBirth();
    return true;
}

Skeleton::~Skeleton() { bus().removeAllObservers(this); }

void Skeleton::runForever(Animation* a) {
    loops.run(this, a);
}

Rect Skeleton::getRect() const {
    const float w = contentSize_.width, h = contentSize_.height;
    return Rect(position_.x - w / 2, position_.y - h / 2, w, h);
}

Rect Skeleton::getAttackRect() const {
    const float w = contentSize_.width, h = contentSize_.height;
    return Rect(position_.x - w / 2 - kReach, position_.y - h / 2, w + 2 * kReach, h);
}

// ---- birth and death ----

void Skeleton::beginBirth() {
    setVisible(true);
    stopAllActions();
    isDead = false;
    isBusy = true;
    // A throw cut short by death or a room change never reaches its end: without this the
    // skeleton would come back unable to throw and hurting by touch.
    isAttacking = false;
    setAnchorPoint(Vec2(0.5f, 0));
    setPosition(birthPoint.x, birthPoint.y - 20);
    runAction(Sequence::create(Animate::create(birthAnimation.get()), CallFunc::create([this] { endBirth(); })));
}

void Skeleton::endBirth() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setPosition(position_.x, birthPoint.y);
    isBusy = false;
    runForever(walkAnimation.get());
    turnToHero();
}

void Skeleton::turnToHero() {
    if (position_.x > hero->getPositionX()) goLeft();
    else goRight();
}

void Skeleton::toBoomDeath() {
    // Set before the death starts, as it is what tells update to begin a birth when the wait is
    // over.
    isDead = true;
    beginDeath();
}

void Skeleton::beginDeath() {
    stopAllActions();
    // The death frames stand on the ground the skeleton walked on.
    setAnchorPoint(Vec2(0.5f, 0));
    // Goes with the anchor change: the centre at y = 100 with height 40 becomes a foot at 80, so
    // the picture does not jump. This expects the centre anchor to be in force on entry.
    setPosition(position_.x, position_.y - contentSize_.height / 2);
    runAction(Sequence::create(Animate::create(deathAnimation.get()), CallFunc::create([this] { endDeath(); })));
    respawnTime = 5.0;
    isBusy = true;
}

void Skeleton::endDeath() {
    setVisible(false);
    // Undoes the foot anchor of beginDeath before the hidden sprite goes back to its birth point,
    // where the room tests will look for it.
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setPosition(birthPoint);
}

// ---- room changes ----

void Skeleton::onWakeUpCommand(Ref*) {
    if (!inRoom(position_)) return;
    setPosition(birthPoint);
    respawnTime = 0;
    isAwake = true;
    beginBirth();
}

void Skeleton::onSleepCommand(Ref*) {
    // Only a skeleton outside the current bounds falls asleep, so the result depends on which room
    // Utils holds when the message arrives.
    if (!inRoom(position_)) isAwake = false;
}

void Skeleton::onTerminate(Ref*) {
    stopAllActions();
    unscheduleAllCallbacks();
    unscheduleUpdate();
}

// ---- the frame ----

void Skeleton::update(double dt) {
    if (!inRoom(position_) || Utils::sharedUtils()->isFrozen) return;
    const Rect rect = getRect();
    const Rect reach = getAttackRect();
    if (!isAwake) return;
    if (attackCooldown > 0) attackCooldown -= dt;
    if (respawnTime > 0) {
        respawnTime -= dt;
        return;
    }
    // Reached only after respawnTime has run out. beginBirth sets isBusy, so the next line ends
    // this frame.
    if (isDead) beginBirth();
    if (isBusy) return;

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
    // Uses the rect taken before this frame's step. A knife rect no wider than 1 counts as no
    // knife, and a hit here takes precedence over starting a throw.
    if (knife.size.width > 1 && rect.intersectsRect(knife)) {
        bus().post("MSG_SKELETON_TO_BOOMDEATH", this);
        bus().post("MSG_KNIFE_SETDEATH", this);
    } else if (hero->isKickStrike && rect.intersectsRect(hero->kickRect)) {
        bus().post("MSG_SKELETON_TO_BOOMDEATH", this);
    } else if (reach.intersectsRect(body) && !isAttacking) {
        // The reach contains the body rect, so the touch damage below can be posted only during a
        // throw.
        goAttack();
    } else if (rect.intersectsRect(body) && !isDead) {
        bus().post("MSG_SKELETON_HERO_DAMAGE", this);
    }
}

// ---- walking and striking ----

void Skeleton::goStay() {
    if (status != MS_STAY) {
        status = MS_STAY;
        stopAllActions();
        runForever(walkAnimation.get());
    }
}

void Skeleton::goLeft() { walk(-1, true); }
void Skeleton::goRight() { walk(+1, true); }

// One step towards dir, or a turn when the tile ahead is solid or a barrier; a turn tries the
// other side once only.
void Skeleton::walk(int dir, bool mayTurn) {
    const TMoveStatus mine = dir < 0 ? MS_LEFT : MS_RIGHT;
    if (dir > 0 && (status == MS_JUMP_RIGHT || status == MS_FALLING)) return;
    const Vec2 probe(position_.x + dir * (speed + contentSize_.width / 2), position_.y);
    const bool open = mapManager->is(probe, MO_NONE) || mapManager->is(probe, MO_STAIR);
    if (!open || mapManager->isR(probe, MO_RESTRICT)) {
        // Passing false ends the recursion: with both sides blocked the skeleton keeps its place
        // and status.
        if (mayTurn) walk(-dir, false);
        return;
    }
    if (status == mine) {
        setPosition(position_.x + dir * speed, position_.y);
        return;
    }
    status = mine;
    stopAllActions();
    setFlippedX(dir < 0);  // the frames face right
    runForever(walkAnimation.get());
}

void Skeleton::goAttack() {
    // Placed above the guard, so the skeleton also tries to face the hero during the cooldown, and
    // ahead of savedStatus, which must record the new direction.
    turnToHero();  // so that the walk it resumes after the throw leads towards the hero
    if (isAttacking || attackCooldown > 0) return;
    stopAllActions();
    savedStatus = status;
    goStay();
    stopAllActions();  // the throw, not the walk, shows while it stands
    isAttacking = true;
    runAction(Sequence::create(Animate::create(attackAnimation.get()), CallFunc::create([this] { endAttack(); })));
}

void Skeleton::endAttack() {
    stopAllActions();
    isAttacking = false;
    attackCooldown = kCooldown;
    // Created before the walk resumes, because goLeft or goRight may flip the sprite and the bone
    // takes its direction from the flip held during the throw.
    Bone::create(layer, hero, "bone_g", position_.x, position_.y - 10, mapManager, false, isFlippedX());
    switch (savedStatus) {
    case MS_LEFT: goLeft(); break;
    case MS_RIGHT: goRight(); break;
    case MS_STAY: goStay(); break;
    default: break;
    }
}
