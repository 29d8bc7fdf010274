/*
 * Runs an enemy that walks, climbs, jumps, falls and shoots at the hero, steered by markers in the
 * map. Each frame update() settles it on whatever carries it, repeats the move held in status,
 * tests knife, kick and touch, and ends in aiStep(), which may choose another move. Most moves
 * work in two stages: the call that enters a state sets status and animation, and later calls do
 * the stepping. aiTime delays decisions, fireCooldown spaces the shots, and defeatLock bars a
 * second defeat while one is running.
 */
#include "Ment2.h"

#include <cstdio>
#include <vector>

#include "Bullet.h"
#include "Hero.h"
#include "Knife.h"
#include "MapManager.h"
#include "Utils.h"
#include "Weight.h"
#include "engine/core/Action.h"
#include "engine/core/Assert.h"
#include "engine/core/Notifications.h"
#include "engine/core/Random.h"
#include "engine/render/SpriteFrame.h"

using namespace eng;

using guardian::Choice;

namespace {
NotificationCenter& bus() { return NotificationCenter::instance(); }
constexpr float kKnockedLock = 1.0f;
// Doubles as the time spent hidden, since goIdleBoiled() waits for as many seconds as defeatLock
// holds.
constexpr float kDefeatLock = 5.0f;
constexpr float kFireCooldown = 6.0f;
constexpr float kTouchPause = 0.2f;
constexpr float kDecisionPause = 0.2f;
}  // namespace

Ment2* Ment2::create(Node* layer, float x, float y, MapManager* mapManager, Hero* hero) {
    return createAutoreleased<Ment2>(layer, x, y, mapManager, hero);
}

bool Ment2::init(Node* layer_, float x, float y, MapManager* map, Hero* hero_) {
    mapManager = map;
    hero = hero_;
    // The AI takes its random numbers through this one member, so a fixed source here makes its
    // decisions repeatable.
    draw = [] { return randomInt(); };
    // Every frame probes the map and watches the hero: without them the warlock is not built.
    if (!ENG_CHECK(map != nullptr) || !hero) return false;

    Utils* u = Utils::sharedUtils();
    if (!u->addSprite("m2_g1") || !initWithSpriteFrameName("m2_g1.png")) return false;
    standAnimation = guardian::frames("m2_s%d.png", 1, 1, 0.5f);
    createGoAnimation(0.08f);
    climbAnimation = guardian::frames("m2_gu%d.png", 1, 2, 0.08f);
    jumpAnimation = guardian::frames("m2_j%d.png", 1, 2, 0.08f);
    defeatAnimation = guardian::frames("m2_b%d.png", 1, 4, 0.05f);
    firePoseAnimation = guardian::frames("m2_kc%d.png", 2, 2, 0.5f);
    if (SpriteBatchNode* batch = u->getBatchBySpriteName("m2_g1.png")) {
        batch->addChild(this);
        if (!batch->getParent() && layer_) layer_->addChild(batch, 6);
    }
    layer = layer_;
    // Measured before the scale is set, so the birth point follows the plain size. y is the top
    // edge: a 40 by 60 body at (200, 300) gets the centre (220, 270).
    const Rect box = getBoundingBox();
    birthPoint = Vec2(x + box.size.width / 2, y - box.size.height / 2);
    setPosition(birthPoint);
    runStand();
    setScaleX(1.2f);
    setScaleY(1.0f);
    bus().addObserver(this, &Ment2::onTerminate, "MSG_TERMINATE");
    scheduleUpdate();
    return true;
}

Ment2::~Ment2() { bus().removeAllObservers(this); }

void Ment2::createGoAnimation(float delay) {
    walkAnimation = guardian::frames("m2_g%d.png", 1, 4, delay);
}

void Ment2::onTerminate(Ref*) {
    stopAllActions();
    unscheduleAllCallbacks();
    unscheduleUpdate();
}

Rect Ment2::getRect() const {
    const float w = contentSize_.width, h = contentSize_.height;
    return Rect(position_.x - w / 2, position_.y - h / 2, w, h);
}

void Ment2::stopActions() {
    stopAllActions();
    // An action that is cut short can leave the opacity changed.
    setOpacity(255);
}

void Ment2::runStand() {
    if (!standAnimation) return;
    Animate* there = Animate::create(standAnimation.get());
    runAction(Sequence::create(there, there->reverse()));
}

void Ment2::runForever(Animation* a) {
    loops.run(this, a);
}

// Beyond the map's edges counts as solid, so a guard can neither walk, jump nor fall out of it.
bool Ment2::onMap(Vec2 p) const {
    const TmxTiledMap* m = mapManager->getTileMap();
    // Without a tile map each point counts as off the map, and therefore as solid.
    if (!m) return false;
    const Size tiles = m->getMapSize(), tile = m->getTileSize();
    // The far edges are excluded: on 30 tiles of 32 points, x 959 is on the map and 960 is not.
    return p.x >= 0 && p.y >= 0 && p.x < tiles.width * tile.width && p.y < tiles.height * tile.height;
}

// Stricter than passable(): a ladder tile is not empty, so it holds the warlock up when falling is
// tested, yet it can be walked and climbed through.
bool Ment2::empty(Vec2 p) const { return onMap(p) && mapManager->is(p, MO_NONE); }

bool Ment2::passable(Vec2 p) const { return onMap(p) && (mapManager->is(p, MO_NONE) || mapManager->is(p, MO_STAIR)); }

// Snapped to the middle of its tile, standing 12 points higher so its feet meet the floor.
void Ment2::correctPos() {
    const Vec2 c = mapManager->getPositionForIJ(mapManager->getIJForPosition(position_));
    setPosition(c.x, c.y + 12);
}

// Keeps x, so a landing sets the height without a sideways jerk.
void Ment2::correctPosY() {
    const Vec2 c = mapManager->getPositionForIJ(mapManager->getIJForPosition(position_));
    setPosition(position_.x, c.y + 12);
}

// Both flags describe the warlock and not the hero: above means it is higher, right means it is to
// the hero's right. Equal coordinates give false.
guardian::Sense Ment2::sense() const {
    return {position_.y > hero->getPositionY(), position_.x > hero->getPositionX()};
}

// ---- the frame ----

void Ment2::update(double dt) {
    if (Utils::sharedUtils()->isFrozen) return;
    // Runs on even while the warlock lies defeated, but not while the game is frozen.
    if (fireCooldown > 0) fireCooldown -= float(dt);

    const Rect rect = getRect();
    const float h = contentSize_.height;
    topPoint = Vec2(position_.x, position_.y + h / 2);
    bottomPoint = Vec2(position_.x, position_.y - h / 2);

    // Put back on top of the carrying object each frame, so it follows when that object moves up
    // or down.
    if (RoomObject* under = mapManager->roomObjectUnder(rect))
        setPosition(position_.x, under->rect.getMaxY() + h / 2);
    if (Weight::crushes(mapManager, rect, topPoint)) goBoiled();
    // Covers a crush from the line above as well as an earlier defeat: no moves, hit tests or
    // decisions until status changes.
    if (status == MS_DEFEATED) return;

    // While it fires no move is repeated, but the hit tests and aiStep() below still run.
    if (status != MS_FIRE) {
        // Jumps handle their own height. If a fall starts here status becomes MS_FALLING, which
        // has no case below, so the warlock drops just one step per frame.
        if (status != MS_JUMP_LEFT && status != MS_JUMP_RIGHT) checkFalling();
        switch (status) {
        case MS_STAY: goStay(); break;
        case MS_LEFT: goLeft(); break;
        case MS_RIGHT: goRight(); break;
        case MS_UP: goUp(); break;
        case MS_DOWN: goDown(); break;
        case MS_JUMP_LEFT: goJumpLeft(); break;
        case MS_JUMP_RIGHT: goJumpRight(); break;
        default: break;
        }
    }

    const Rect knife = Knife::heroKnifeRect(hero);
    if (knife.size.width > 1 && rect.intersectsRect(knife)) {
        bus().post("MSG_MENT2_TO_BOILED", this);
        bus().post("MSG_KNIFE_SETDEATH", this);
    } else if (hero->isKickStrike && rect.intersectsRect(hero->kickRect)) {
        bus().post("MSG_MENT2_TO_FAILED", this);
    } else if (rect.intersectsRect(hero->getRect()) && aiTime <= 0 && defeatLock <= 0) {
        bus().post("MSG_MENT1_HERO_DAMAGE", this);
        // The touch test needs aiTime at zero or less, so this both limits damage to about one hit
        // per 0.2 s and lets the turn below take effect before the AI decides again.
        aiTime = kTouchPause;
        const float hx = hero->getPositionX(), hy = hero->getPositionY();
        switch (status) {
        case MS_STAY:
            // Standing, it walks away from the side the hero is on.
            if (hx < position_.x) goRight();
            else goLeft();
            break;
        case MS_LEFT:
            // Walking into the hero, it turns round and shoves him 10 points on in the direction
            // it was going. Only a standing hero gets the pushed state; one in motion keeps his
            // own.
            goRight();
            hero->setPosition(hx - 10, hy);
            if (hero->status == MS_STAY) hero->status = MS_PUSHED_LEFT;
            break;
        case MS_RIGHT:
            goLeft();
            hero->setPosition(hx + 10, hy);
            if (hero->status == MS_STAY) hero->status = MS_PUSHED_RIGHT;
            break;
        case MS_UP: goDown(); break;
        case MS_DOWN: goUp(); break;
        default: break;
        }
    }

    aiStep(dt);
}

// ---- walking ----

void Ment2::goStay() {
    // This is also what ends a knock-down: the last step of the sequence in goFailed() calls
    // goStay(), and the lock opens.
    defeatLock = 0;
    if (status != MS_STAY) {
        status = MS_STAY;
        stopActions();
        runStand();
    }
    // The next jump has to begin with its rising phase.
    jumpCounter = 0;
}

void Ment2::goLeft() { walk(-1); }
void Ment2::goRight() { walk(+1); }

void Ment2::walk(int dir) {
    const TMoveStatus mine = dir < 0 ? MS_LEFT : MS_RIGHT;
    if (status == MS_FALLING || (dir > 0 && status == MS_JUMP_RIGHT)) return;
    const float w = contentSize_.width;
    const Vec2 probe(position_.x + dir * (speed + w / 2), position_.y);
    const Rect rect = getRect();
    const bool blocked = dir < 0 ? mapManager->roomObjectLeft(rect) != nullptr : mapManager->roomObjectRight(rect) != nullptr;
    // A climbing warlock is refused here and put into MS_STAY first, so leaving a ladder sideways
    // takes a second call.
    const bool allowed = passable(probe) && !blocked && status != MS_STAY_STAIR && status != MS_UP && status != MS_DOWN;
    if (!allowed) {
        goStay();
        return;
    }
    if (status == mine) {
        setPosition(position_.x + dir * speed, position_.y);
        return;
    }
    status = mine;
    stopActions();
    setFlippedX(dir < 0);
    runForever(walkAnimation.get());
    // Setting off with a ladder under its feet, it is first lined up with the tile.
    if (mapManager->is(bottomPoint, MO_STAIR)) correctPos();
}

// ---- climbing and falling ----

void Ment2::goUp() { climb(+1); }
void Ment2::goDown() { climb(-1); }

void Ment2::climb(int dir) {
    const TMoveStatus mine = dir > 0 ? MS_UP : MS_DOWN;
    const float h = contentSize_.height;
    // One step beyond the head or the feet: with y 100, height 60 and climbStep 2 that is y 132
    // going up and y 68 going down.
    const Vec2 probe(position_.x, position_.y + dir * (climbStep + h / 2));
    // Up needs a ladder here; down only room below.
    const bool allowed = passable(probe) && (dir < 0 || mapManager->is(position_, MO_STAIR));
    if (!allowed) {
        goStay();
        // At the ladder's upper end the climb stops at an odd height, so the feet are set level
        // with the floor.
        if (dir > 0 && mapManager->is(bottomPoint, MO_STAIR)) correctPos();
        return;
    }
    if (status == mine) {
        setPosition(position_.x, position_.y + dir * climbStep);
        return;
    }
    status = mine;
    stopActions();
    // Centres the body on the ladder's column before the climb begins.
    correctPos();
    runForever(climbAnimation.get());
}

void Ment2::checkFalling() {
    if (status == MS_FALLING) {
        goFalling();
        return;
    }
    const Vec2 below(position_.x, position_.y - contentSize_.height / 2 - fallStep);
    // A ladder tile or a room object under the feet is enough to prevent a fall.
    if (empty(below) && !mapManager->roomObjectUnder(getRect())) goFalling();
}

void Ment2::goFalling() {
    if (status != MS_FALLING) {
        status = MS_FALLING;
        stopActions();
        runStand();
    }
    const Vec2 below(position_.x, position_.y - contentSize_.height / 2 - fallStep);
    // Checked again for each step. Unlike walking or climbing, the call that enters the fall
    // already moves.
    if (empty(below) && !mapManager->roomObjectUnder(getRect())) {
        setPosition(position_.x, position_.y - fallStep);
    } else {
        // The last step can end anywhere inside the tile, so the height is corrected on landing.
        correctPosY();
        goStay();
    }
}

// ---- jumping ----

void Ment2::goJumpLeft() { jump(-1); }
void Ment2::goJumpRight() { jump(+1); }

// Up for the first third, level for the second, then down until the front foot meets something.
void Ment2::jump(int dir) {
    const TMoveStatus mine = dir < 0 ? MS_JUMP_LEFT : MS_JUMP_RIGHT;
    const float w = contentSize_.width, h = contentSize_.height;
    // c is the count before this frame. With jumpLength 30, t is 10: frames 0 to 10 rise, 11 to 20
    // stay level, and from 21 on it falls. Nothing stops the count at n, so the fall lasts until
    // something is in the way.
    const int n = jumpLength, t = n / 3, c = jumpCounter;
    const float x = position_.x, y = position_.y;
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
    const Rect rect = getRect();
    const bool blocked = dir < 0 ? mapManager->roomObjectLeft(rect) != nullptr : mapManager->roomObjectRight(rect) != nullptr;
    // A ladder may be crossed only in the earlier part of the jump, with jumpLength 30 while
    // jumpCounter is below 20. After that a ladder tile ends the jump like solid ground.
    const bool goesOn = !blocked && (empty(probe) || (onMap(probe) && mapManager->is(probe, MO_STAIR) && jumpCounter < n - t));
    if (!goesOn) {
        goStay();
        correctPosY();
        return;
    }
    if (status == mine) {
        setPosition(next);
        return;
    }
    status = mine;
    stopActions();
    setFlippedX(dir < 0);
    if (jumpAnimation) runAction(Animate::create(jumpAnimation.get()));
    // A jump to the right moves in its starting frame too; one to the left begins to move with the
    // next call.
    if (dir > 0) setPosition(next);
}

// ---- firing ----

void Ment2::goFire1() {
    if (fireCooldown > 0) return;
    stopActions();
    // Takes the warlock out of update()'s move switch, so the steps of the pose are not disturbed
    // from there.
    status = MS_FIRE;
    setSpriteFrame("m2_s0.png");
    // Looks over its shoulder and back before it shoots.
    runAction(Sequence::create(FlipX::create(true), DelayTime::create(0.5), FlipX::create(false), DelayTime::create(0.5),
                               CallFunc::create([this] { goFire2(); })));
    // Counted from the start of the pose, so the 6 s include the full second of looking round.
    fireCooldown = kFireCooldown;
}

void Ment2::goFire2() {
    // Faces the hero where he is at the moment of the shot, a second after the decision to fire.
    setFlippedX(hero->getPositionX() < position_.x);
    // The pose ends by handing status back. Without an animation that happens at once, or the
    // warlock would be stuck in MS_FIRE.
    if (firePoseAnimation)
        runAction(Sequence::create(Animate::create(firePoseAnimation.get()), CallFunc::create([this] { onEndFire(); })));
    else
        onEndFire();
    // Its shot leaves from its hands, below the centre, trailing smoke.
    Bullet::create("bullet1", layer, position_.x, position_.y - 25, mapManager, hero, true);
    Utils::sharedUtils()->play_HIT();
}

// With MS_STAY the move switch takes over again from the next frame.
void Ment2::onEndFire() { status = MS_STAY; }

// ---- knocked down and defeated ----

void Ment2::goFailed() {
    // A warlock already down ignores further hits until the lock is cleared.
    if (defeatLock > 0) return;
    // Also cancels a shot in preparation, because the call of goFire2() waits inside one of these
    // actions.
    stopAllActions();
    const float hy = hero->getPositionY(), x = position_.x;
    // Falls at the hero's height; the sequence below lowers it by 20 points, waits 16 times 0.2 s,
    // about 3.2 s, and lifts it back.
    setPosition(x, hy);
    status = MS_DEFEATED;
    setSpriteFrame("m2_f1.png");
    // Lies still for a while, without the guard's shaking.
    runAction(Sequence::create(MoveTo::create(0.01, Vec2(x, hy - 20)), Repeat::create(DelayTime::create(0.2), 16),
                               MoveTo::create(0.01, Vec2(x, hy)), CallFunc::create([this] { goStay(); })));
    // Not counted down in these methods: a value above zero holds until goStay() resets it.
    defeatLock = kKnockedLock;
}

void Ment2::goBoiled() {
    if (defeatLock > 0) return;
    stopAllActions();
    status = MS_DEFEATED;
    setSpriteFrame("m2_b1.png");
    // With or without the animation the path leads to goIdleBoiled(), which is needed to bring the
    // warlock back.
    if (defeatAnimation)
        runAction(Sequence::create(Animate::create(defeatAnimation.get()), CallFunc::create([this] { goIdleBoiled(); })));
    else
        runAction(CallFunc::create([this] { goIdleBoiled(); }));
    defeatLock = kDefeatLock;
}

void Ment2::goIdleBoiled() {
    // Only hidden, not removed, so its actions go on and can time the return.
    setVisible(false);
    runAction(Sequence::create(DelayTime::create(defeatLock), CallFunc::create([this] { onEndBoiled(); })));
}

void Ment2::onEndBoiled() {
    setVisible(true);
    // Comes back two and a half body heights above its birth point, so with free space below it
    // drops in. defeatLock is still set then, and neither touch nor defeat counts until the next
    // goStay(), normally on landing.
    setPosition(birthPoint.x, birthPoint.y + 2.5f * contentSize_.height);
    status = MS_STAY;
}

// ---- the AI ----

void Ment2::aiStep(double dt) {
    // Waiting skips the whole decision, the check for a shot included.
    if (aiTime > 0) {
        aiTime -= float(dt);
        return;
    }
    // For non-negative draws, remainders 0 and 1 out of 5 choose pursuit, two decisions in five;
    // the others follow the mixed rule.
    if (draw() % 5 < 2) aiStep2();
    else aiStep1();
}

void Ment2::aiStep1() { aiCommon(false); }

// The guard's mixed rule, but most forks lean plainly towards the hero.
Choice Ment2::mixedRule(TAIMarker marker, guardian::Sense s) {
    const auto twoDraws = [this] {
        // Two rolls from 1 to 10, where a tie counts as false: with even odds 45 of the 100 pairs
        // give true, so the hero's side is chosen a little less often than the ladder.
        const int d1 = draw() % 10 + 1, d2 = draw() % 10 + 1;
        return d1 > d2;
    };
    switch (marker) {
    case guardian::M_L_U: return s.right && s.above ? Choice::Up : Choice::Left;
    case guardian::M_R_U: return !s.right && s.above ? Choice::Right : Choice::Up;
    case guardian::M_L_D: return s.right && !s.above ? Choice::Left : Choice::Down;
    case guardian::M_R_D: return !s.right && !s.above ? Choice::Right : Choice::Down;
    case guardian::M_L_R_U: return twoDraws() ? Choice::Towards : Choice::UpIf;
    case guardian::M_L_R_D: return twoDraws() ? Choice::Towards : Choice::DownIf;
    case guardian::M_L_R: return Choice::Towards;
    case guardian::M_U_D: return s.above ? Choice::Down : Choice::Up;
    default: return guardian::mixedRule(marker, s, draw);
    }
}
void Ment2::aiStep2() { aiCommon(true); }

void Ment2::apply(Choice c, guardian::Sense s) {
    switch (c) {
    case Choice::Left: goLeft(); break;
    case Choice::Right: goRight(); break;
    case Choice::Up: goUp(); break;
    case Choice::Down: goDown(); break;
    case Choice::UpIf:
        // A climb up is refused if the last marker left it standing or going down, which keeps it
        // from reversing on a ladder it has just used. Nothing else is done instead.
        if (lastAiDir != MS_STAY && lastAiDir != MS_DOWN) goUp();
        break;
    case Choice::DownIf:
        if (lastAiDir != MS_STAY && lastAiDir != MS_UP) goDown();
        break;
    case Choice::Towards:
        // With equal x the flag is false and it goes right.
        if (s.right) goLeft();
        else goRight();
        break;
    case Choice::JumpLeft: goJumpLeft(); break;
    case Choice::JumpRight: goJumpRight(); break;
    case Choice::None: break;
    }
}

void Ment2::aiCommon(bool pursuit) {
    // Sets it walking left once, before the first marker is looked at.
    if (isFirstStep) {
        goLeft();
        isFirstStep = false;
    }
    const guardian::Sense s = sense();
    const TAIMarker marker = mapManager->getAIObject(position_);
    const bool jumping = status == MS_JUMP_LEFT || status == MS_JUMP_RIGHT;
    // A jump marker still underneath during the jump must not trigger a new decision.
    const bool midJump = jumping && (marker == guardian::M_L_J || marker == guardian::M_R_J);
    if (marker != 0 && !midJump) {
        apply(pursuit ? guardian::pursuitRule(marker, s) : mixedRule(marker, s), s);
        // A marker with a single direction is recorded as that direction even if the move was
        // blocked; otherwise the resulting status is kept. UpIf and DownIf read this later.
        switch (marker) {
        case guardian::M_L: lastAiDir = MS_LEFT; break;
        case guardian::M_R: lastAiDir = MS_RIGHT; break;
        case guardian::M_U: lastAiDir = MS_UP; break;
        case guardian::M_D: lastAiDir = MS_DOWN; break;
        default: lastAiDir = status; break;
        }
        // Gives it time to walk off the marker, which would otherwise be decided afresh on each
        // frame.
        aiTime = kDecisionPause;
    }
    // Reached when there is no marker or the chosen move was blocked, so that a standing warlock
    // sets off again.
    if (!midJump && status == MS_STAY) {
        if (pursuit) {
            // Tries the ladder towards the hero's floor first.
            if (s.above) goDown();
            else goUp();
            apply(Choice::Towards, s);
        }
        else if (draw() % 2 == 1) goLeft();
        else goRight();
    }

    // Fires only when level with the hero: from y 200 he must be between 190 and 210. Neither the
    // distance nor a wall between them is looked at here.
    const float hy = hero->getPositionY();
    if (guardian::inShownRoom(position_) && hy >= position_.y - 10 && hy <= position_.y + 10 && fireCooldown <= 0 &&
        status != MS_UP && status != MS_DOWN && status != MS_JUMP_LEFT && status != MS_JUMP_RIGHT && status != MS_FALLING) {
        // Squared up with its tile first, because it stays on this spot for the length of the
        // pose.
        correctPos();
        goFire1();
    }
}
