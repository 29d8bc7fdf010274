/*
 * Drives the hero as a state machine over status. Press and release messages start or end a move,
 * and the scheduled update advances it frame by frame, after running the timers, snapping to a
 * room object underfoot and checking for a fall. Walks, climbs and jumps use one method for both
 * start and step: called in another status it takes up its own status and animation, called again
 * it moves the position. Blocked moves and landings end in goStay, where isReleased and
 * lastWalkStatus decide whether a held walk resumes. While inDoor is set, update does nothing.
 */
#include "hero/Hero.h"

#include <cstdio>

#include "hero/Knife.h"
#include "shell/Messages.h"
#include "shell/Utils.h"
#include "world/MapManager.h"
#include "engine/core/Action.h"
#include "engine/core/Assert.h"
#include "engine/core/Notifications.h"
#include "engine/render/SpriteFrame.h"

using namespace eng;

namespace {
NotificationCenter& bus() { return NotificationCenter::instance(); }
}  // namespace

Hero* Hero::create(Node* layer, float x, float y, MapManager* mapManager) {
    Hero* hero = createAutoreleased<Hero>(layer, x, y, mapManager);
    if (hero) hero->start();
    return hero;
}

bool Hero::init(Node* layer_, float x, float y, MapManager* map) {
    layer = layer_;
    mapManager = map;
    life = CBattery::create("life", "liframe", tuning::kHero.lifeMax, 0);
    exp = CBattery::create("exp", "exframe", tuning::kHero.experienceMax, 0);
    exp->setCurrentPower(0);
    if (!ENG_CHECK(mapManager != nullptr)) return false;

    Utils* u = Utils::sharedUtils();
    SpriteBatchNode* batch = u->addSprite("g1");
    if (!batch || !initWithSpriteFrameName("g1.png")) return false;

    stayAnimation = makeAnimation("s%d.png", 1, 1, 0.4f);
    stairStayAnimation = makeAnimation("gu%d.png", 1, 1, 0.5f);
    climbAnimation = makeAnimation("gu%d.png", 1, 2, 0.08f);
    jumpAnimation = makeAnimation("j%d.png", 1, 3, 0.03f);
    kickAnimation = makeAnimation("kc%d.png", 1, 3, 0.08f);
    kickGoAnimation = makeAnimation("kc%d.png", 1, 3, 0.1f);
    kickJumpAnimation = makeAnimation("kcj%d.png", 1, 1, 0.2f);
    goDoorAnimation = makeAnimation("gf%d.png", 1, 2, 0.1f);
    // Needs mapManager and the stay animation in place, since it ends in goStay. At this point the
    // status is MS_STAY and nothing is held, so that call only clears jumpCounter.
    createGoAnimation(tuning::kHero.walkFrameDelay);

    Utils::joinAtlasBatch(this, "g1.png", layer, 4);
    Rect box = getBoundingBox();
    // x and y are the top left corner of the hero's box, while the position is its centre: a box
    // of 40 by 60 at (100, 200) puts it at (120, 170).
    setPosition(x + box.size.width / 2, y - box.size.height / 2);
    runForever(stayAnimation.get());

    bus().addObserver(this, &Hero::onMsgUp, MSG_PRESS_UP);
    bus().addObserver(this, &Hero::onMsgDown, MSG_PRESS_DOWN);
    bus().addObserver(this, &Hero::onMsgLeft, MSG_PRESS_LEFT);
    bus().addObserver(this, &Hero::onMsgRight, MSG_PRESS_RIGHT);
    bus().addObserver(this, &Hero::onMsgJump, MSG_PRESS_JUMP);
    bus().addObserver(this, &Hero::onMsgBeginKick, MSG_PRESS_KICK);
    // The five releases share one handler, which therefore cannot tell which button was let go. A
    // kick has no release: it ends with its own animation.
    for (std::string_view release :
         {MSG_UNPRESS_UP, MSG_UNPRESS_DOWN, MSG_UNPRESS_LEFT, MSG_UNPRESS_RIGHT, MSG_UNPRESS_JUMP})
        bus().addObserver(this, &Hero::onMsgStay, release);
    bus().addObserver(this, &Hero::onTerminate, MSG_TERMINATE);
    bus().addObserver(this, &Hero::onKnifeDeath, MSG_KNIFE_WASDEATH);

    isKey = isHelmet = isBoots = isKnife = isArmor = false;
    helmetCount = knifeCount = armorCount = bootsStepsCount = 0;
    doorDenide = 0;
    inDoor = false;
    isKicking = isKickStrike = false;
    knife = nullptr;
    return true;
}

// The bus was given this pointer by init, so the registrations must go before the object does.
Hero::~Hero() { bus().removeAllObservers(this); }

void Hero::start() { scheduleUpdate(); }

Animation* Hero::makeAnimation(const char* pattern, int first, int last, float delay) {
    return Utils::frameAnimation(pattern, first, last, delay);
}

void Hero::createGoAnimation(float delay) {
    goAnimation = makeAnimation("g%d.png", 1, 4, delay);
    goStay();
}

void Hero::runForever(Animation* a) { loops.run(this, a); }

void Hero::runOnce(Animation* a) {
    if (a) runAction(Animate::create(a));
}

Rect Hero::getRect() const {
    // A strip 10 wide around the centre line, with its lower edge 20 above the feet and its upper
    // edge at the head. With h = 60 and the centre at y = 100 it runs from 90 to 130.
    const float h = contentSize_.height;
    return Rect(position_.x - 5, position_.y - h / 2 + 20, 10, h - 20);
}

Rect Hero::getKnifeRect() const { return Knife::heroKnifeRect(this); }

// Stopping the actions may cut a damage blink halfway through a fade, so full opacity is put back
// as well.
void Hero::stopActions() {
    stopAllActions();
    endDamageIndicate();
}

void Hero::endDamageIndicate() { setOpacity(255); }

// ---- the frame ----

void Hero::update(double dt) {
    Utils* u = Utils::sharedUtils();
    // Inside a door or while frozen the timers stand still too, so a strike or a blink resumes
    // with the time it had left.
    if (inDoor || u->isFrozen) return;
    if (doorDenide > 0) doorDenide -= dt;
    else doorDenide = 0;

    const float w = contentSize_.width, h = contentSize_.height;
    (void)w;
    // While the strike lasts, kickRect stays where onEndKick put it and does not follow the hero.
    // Afterwards it shrinks to the idle size and is moved to the hero in each frame.
    if (kickStrikeTime > 0) {
        kickStrikeTime -= dt;
    } else {
        isKickStrike = false;
        kickRect = Rect(position_.x, position_.y, tuning::kHero.idleKickSize, tuning::kHero.idleKickSize);
    }
    if (damageTime > 0) {
        damageTime -= dt;
    } else if (isDamaged) {
        damageTime = 0;
        isDamaged = false;
        restoreAction();
    }

    // rect, pos and the two points are taken before the snap and the fall below, so the head test
    // and the stair tests later in this frame use the place where the frame began.
    Rect rect = getRect();
    Vec2 pos = position_;
    isOnStair = mapManager->is(pos, MO_STAIR);
    topPoint = Vec2(pos.x, pos.y + h / 2);
    bottomPoint = Vec2(pos.x, pos.y - h / 2);

    // A room object carries the hero: the feet are set on its upper edge, so an edge at 100 and h
    // = 60 give y = 130. Without one, only a hero that is neither jumping nor on an object is
    // tested for a fall, because a jump does its own sinking in jumpStep.
    if (RoomObject* ground = mapManager->roomObjectUnder(rect)) {
        setPosition(position_.x, ground->rect.getMaxY() + h / 2);
        if (status == MS_FALLING) status = MS_ON_OBJECT;
    } else if (status != MS_JUMP && status != MS_JUMP_LEFT && status != MS_JUMP_RIGHT && status != MS_ON_OBJECT) {
        checkFalling();
    }

    if (RoomObject* above = mapManager->roomObjectAbove(rect)) {
        // A 10 by 10 square centred on the top of the head. An object that is moving up does no
        // harm even when it overlaps this square.
        Rect head(pos.x - 5, pos.y + h / 2 - 5, 10, 10);
        if (above->rect.intersectsRect(head) && above->status != MS_UP) bus().post(MSG_SKULL_WEIGHT_DAMAGE, this);
    }

    switch (status) {
        case MS_STAY: goStay(); break;
        case MS_STAY_STAIR: goStayStair(); break;
        case MS_LEFT:
            bootsCalculate(dt);
            goLeft();
            // Read after the step on purpose: if goLeft was blocked, status is now MS_STAY, and
            // that is what is remembered, so goStay will not take the blocked walk up again.
            lastWalkStatus = status;
            break;
        case MS_RIGHT:
            bootsCalculate(dt);
            goRight();
            lastWalkStatus = status;
            break;
        case MS_UP:
            bootsCalculate(dt);
            goUp();
            break;
        case MS_DOWN:
            bootsCalculate(dt);
            goDown();
            break;
        case MS_JUMP: goJump(); break;
        case MS_JUMP_LEFT: goJumpLeft(); break;
        case MS_JUMP_RIGHT: goJumpRight(); break;
        default: break;  // falling, on an object, pushed: nothing to advance
    }

    // Posted in every frame for as long as the gauge is full, not just once when it fills.
    if (exp && exp->getBatteryPower() >= exp->getMaxPower()) bus().post(MSG_FULL_EXP, this);
}

// ---- walking and standing ----

void Hero::goLeft() {
    // These states must end by themselves before a walk can begin. MS_JUMP is not among them, so a
    // sideways press turns a straight jump into a walk.
    if (status == MS_STAY_STAIR || status == MS_UP || status == MS_DOWN || status == MS_JUMP_LEFT ||
        status == MS_JUMP_RIGHT || status == MS_FALLING)
        return;
    const float w = contentSize_.width;
    // Looks at the leading edge as it will be after the step: at x = 100 with w = 40 and speed = 2
    // the probe is at 78 and the target at 98.
    Vec2 probe(position_.x - speed - w / 2, position_.y);
    Vec2 target(position_.x - speed, position_.y);
    bool free =
        (mapManager->is(probe, MO_NONE) || mapManager->is(probe, MO_STAIR)) && !mapManager->roomObjectLeft(getRect());
    if (free && status == MS_LEFT) {
        setPosition(target);
    } else if (free) {
        status = MS_LEFT;
        stopActions();
        setFlippedX(true);
        runForever(goAnimation.get());
        if (mapManager->is(bottomPoint, MO_STAIR)) correctPos();
    } else {
        // Must come before goStay. If the press still counted as held, goStay could call goLeft
        // again, which would be blocked again and call goStay, without end.
        isReleased = true;
        goStay();
    }
}

void Hero::goRight() {
    if (status == MS_STAY_STAIR || status == MS_UP || status == MS_DOWN || status == MS_JUMP_LEFT ||
        status == MS_JUMP_RIGHT || status == MS_FALLING)
        return;
    const float w = contentSize_.width;
    Vec2 probe(position_.x + speed + w / 2, position_.y);
    Vec2 target(position_.x + speed, position_.y);
    bool free =
        (mapManager->is(probe, MO_NONE) || mapManager->is(probe, MO_STAIR)) && !mapManager->roomObjectRight(getRect());
    if (free && status == MS_RIGHT) {
        setPosition(target);
    } else if (free) {
        status = MS_RIGHT;
        stopAllActions();  // the right turn keeps the opacity it finds
        setFlippedX(false);
        runForever(goAnimation.get());
        if (mapManager->is(bottomPoint, MO_STAIR)) correctPos();
    } else {
        isReleased = true;
        goStay();
    }
}

void Hero::goStay() {
    // With a press still held, the hero stands only for a moment and then takes up its last walk.
    // This is how a walk goes on after a jump or a fall.
    if (!isReleased) {
        status = MS_STAY;
        stopActions();
        runForever(stayAnimation.get());
        if (lastWalkStatus == MS_LEFT) goLeft();
        else if (lastWalkStatus == MS_RIGHT) goRight();
    } else if (status != MS_STAY) {
        status = MS_STAY;
        stopActions();
        runForever(stayAnimation.get());
    }
    // jumpStep counts on from this value, so each return to standing makes the next jump start
    // with its rise.
    jumpCounter = 0;
}

void Hero::goStayStair() {
    if (!isReleased || status != MS_STAY_STAIR) {
        status = MS_STAY_STAIR;
        stopActions();
        runForever(stairStayAnimation.get());
    }
    jumpCounter = 0;
    // Keeps the hero in the middle of the stair's column, whatever x it had when it stopped.
    correctPosX();
}

// ---- climbing ----

void Hero::goUp() {
    const float h = contentSize_.height;
    Vec2 probe(position_.x, position_.y + climbStep + h / 2);
    Vec2 target(position_.x, position_.y + climbStep);
    // The centre has to be on a stair, and the point above the head may be stair or empty. The
    // climb can thus go on past the top of the stair until the centre leaves it.
    bool may =
        mapManager->is(position_, MO_STAIR) && (mapManager->is(probe, MO_STAIR) || mapManager->is(probe, MO_NONE));
    if (may && status == MS_UP) {
        setPosition(target);
        correctPosX();
    } else if (may) {
        status = MS_UP;
        stopActions();
        correctPos();
        runForever(climbAnimation.get());
    } else {
        isReleased = true;
        goStay();
        // With the feet still on the stair, the hero is set on the tile that holds its centre.
        // After climbing out at the top, that is the tile above the stair.
        if (mapManager->is(bottomPoint, MO_STAIR)) correctPos();
    }
}

void Hero::goDown() {
    const float h = contentSize_.height;
    Vec2 probe(position_.x, position_.y - climbStep - h / 2);
    Vec2 target(position_.x, position_.y - climbStep);
    // Unlike goUp, this does not ask for a stair at the centre, so a hero standing on top of a
    // stair can start down it.
    bool may = mapManager->is(probe, MO_STAIR) || mapManager->is(probe, MO_NONE);
    if (may && status == MS_DOWN) {
        setPosition(target);
        correctPosX();
    } else if (may) {
        status = MS_DOWN;
        stopActions();
        correctPos();
        runForever(climbAnimation.get());
    } else {
        isReleased = true;
        goStay();
    }
}

// ---- jumping ----

void Hero::jumpStep(TMoveStatus kind, float dx, int riseEnd, int levelEnd) {
    const float w = contentSize_.width, h = contentSize_.height;
    // The sign moves the probe to the leading edge. In a straight jump it is 0 and the probe stays
    // on the centre line.
    const float s = dx > 0 ? 1.f : dx < 0 ? -1.f : 0.f;
    const int n = jumpCounter;
    Vec2 target, probe;
    // The counter picks the phase: rise, level flight, then sinking until something stops it. With
    // jumpLength = 30 a sideways jump gets riseEnd = 10 and levelEnd = 30; count 0 only starts it,
    // 1 to 10 rise, 11 to 30 fly level and from 31 on it sinks.
    if (n <= riseEnd) {
        target = Vec2(position_.x + dx, position_.y + jumpStep_);
        probe = Vec2(position_.x + dx + s * w / 2, position_.y + jumpStep_ + h / 2);
    } else if (n <= levelEnd) {
        target = Vec2(position_.x + dx, position_.y);
        probe = Vec2(position_.x + dx + s * w / 2, position_.y);
    } else {
        target = Vec2(position_.x + dx, position_.y - jumpStep_);
        probe = Vec2(position_.x + dx + s * w / 2, position_.y - jumpStep_ - h / 2);
    }
    ++jumpCounter;
    Rect rect = getRect();
    bool blockedAside = kind == MS_JUMP_LEFT ? mapManager->roomObjectLeft(rect) != nullptr
                                             : mapManager->roomObjectRight(rect) != nullptr;
    // Empty space lets the jump continue in any phase, a stair only before the sinking begins, so
    // that the hero lands on stairs. jumpCounter is already raised here: with levelEnd = 30, count
    // 28 is the last to pass through a stair.
    bool goesOn = (mapManager->is(probe, MO_NONE) && !blockedAside) ||
                  (mapManager->is(probe, MO_STAIR) && jumpCounter < levelEnd && !blockedAside);
    if (goesOn && status == kind) {
        setPosition(target);
    } else if (goesOn) {
        status = kind;
        stopActions();
        if (kind == MS_JUMP_LEFT) setFlippedX(true);
        else if (kind == MS_JUMP_RIGHT) setFlippedX(false);
        runOnce(jumpAnimation.get());
        Utils::sharedUtils()->play_JUMP();
    } else {
        // A landing and a bump against a wall or ceiling both end here. If there is nothing
        // underfoot after a bump, checkFalling takes over in the next frame.
        goStay();
        correctPosY();
    }
}

// A straight jump rises for longer and hangs for longer than a sideways one: for jumpLength = 30
// the limits are 15 and 45 instead of 10 and 30.
void Hero::goJump() { jumpStep(MS_JUMP, 0.f, jumpLength / 2, int(float(jumpLength) * 1.5f)); }
void Hero::goJumpLeft() { jumpStep(MS_JUMP_LEFT, -dxJump, jumpLength / 3, jumpLength); }
void Hero::goJumpRight() { jumpStep(MS_JUMP_RIGHT, dxJump, jumpLength / 3, jumpLength); }

// ---- falling and snapping ----

void Hero::checkFalling() {
    if (status == MS_FALLING) {
        goFalling();
        return;
    }
    const float h = contentSize_.height;
    Vec2 probe(position_.x, position_.y - h / 2 - fallStep);
    if (mapManager->is(probe, MO_NONE) && !mapManager->roomObjectUnder(getRect())) goFalling();
}

void Hero::goFalling() {
    // Only the status and the animation are set once; the step below follows in the same call, so
    // a fall moves from its first frame.
    if (status != MS_FALLING) {
        status = MS_FALLING;
        stopActions();
        runForever(stayAnimation.get());
    }
    const float h = contentSize_.height;
    Vec2 probe(position_.x, position_.y - h / 2 - fallStep);
    if (mapManager->is(probe, MO_NONE) && !mapManager->roomObjectUnder(getRect())) {
        setPosition(position_.x, position_.y - fallStep);
    } else {
        // The height is corrected first because goStay may resume a held walk at once, and goLeft
        // and goRight probe the map at the current y.
        correctPosY();
        goStay();
    }
}

void Hero::correctPos() {
    // Takes the tile under the hero's centre and places the hero at that tile's position, raised
    // by standOnTile. The two variants below correct one axis and keep the other, so a climb keeps
    // its height and a landing keeps its x.
    Vec2 c = mapManager->getPositionForIJ(mapManager->getIJForPosition(position_));
    setPosition(c.x, c.y + tuning::kHero.standOnTile);
}

void Hero::correctPosX() {
    Vec2 c = mapManager->getPositionForIJ(mapManager->getIJForPosition(position_));
    setPosition(c.x, position_.y);
}

void Hero::correctPosY() {
    Vec2 c = mapManager->getPositionForIJ(mapManager->getIJForPosition(position_));
    setPosition(position_.x, c.y + tuning::kHero.standOnTile);
}

// ---- kicking ----

void Hero::onMsgBeginKick(Ref*) {
    if (inDoor) return;
    isKicking = true;
    runOnce(stayAnimation.get());
    Animation* kick = nullptr;
    switch (status) {
        case MS_STAY:
            stopActions();
            kick = kickAnimation.get();
            break;
        case MS_LEFT:
        case MS_PUSHED_LEFT:
            stopActions();
            kick = kickGoAnimation.get();
            break;
        case MS_RIGHT:
        case MS_PUSHED_RIGHT:
            stopAllActions();
            kick = kickGoAnimation.get();
            break;
        case MS_JUMP:
        case MS_JUMP_LEFT:
        case MS_JUMP_RIGHT:
            stopActions();
            kick = kickJumpAnimation.get();
            break;
        default: return;
    }
    // The strike starts only after the kick's frames have played, as the callback comes last in
    // the sequence. Whatever stops the actions earlier drops the callback with them.
    if (kick) runAction(Sequence::create(Animate::create(kick), CallFunc::create([this] { onEndKick(); })));
}

void Hero::onEndKick() {
    const float w = contentSize_.width;
    isKickStrike = true;
    isKicking = false;
    const float side = tuning::kHero.kickStrikeSize;
    // The rectangle starts at the edge the hero faces: at x = 100 with w = 40 that is 80 when
    // flipped to the left and 120 otherwise.
    kickRect = Rect(isFlippedX() ? position_.x - w / 2 : position_.x + w / 2, position_.y, side, side);
    kickStrikeTime = tuning::kHero.kickStrikeTime;
    restoreAction();
}

void Hero::restoreAction() {
    endDamageIndicate();
    stopAllActions();
    // Puts back the animation that belongs to the current status after a kick or a blink has
    // replaced it. The status itself is not changed, so the move goes on where it was.
    switch (status) {
        case MS_STAY: setSpriteFrame(std::string_view("s1.png")); break;
        case MS_LEFT:
        case MS_RIGHT: runForever(goAnimation.get()); break;
        case MS_UP:
        case MS_DOWN: runForever(climbAnimation.get()); break;
        case MS_JUMP_LEFT:
        case MS_JUMP_RIGHT: runOnce(jumpAnimation.get()); break;
        default: break;
    }
}

// ---- doors ----

namespace {
// The hero shrinking, fading and sinking into a door while its frames play.
Action* intoDoor(Animation* frames) {
    const tuning::DoorWalk& d = tuning::kDoorWalk;
    return Spawn::create(Repeat::create(Animate::create(frames), d.frameRepeats),
                         ScaleTo::create(d.shrinkTime, d.shrinkScale), FadeOut::create(d.fadeTime),
                         MoveBy::create(d.sinkTime, Vec2(0, -d.sinkDepth)));
}
}  // namespace

void Hero::goDoor() {
    stopAllActions();
    // From here on update returns early and presses start no move, so nothing disturbs the door's
    // animation or its closing callback.
    inDoor = true;
    runAction(Sequence::create(intoDoor(goDoorAnimation.get()), CallFunc::create([this] { onEndGoDoor(); })));
}

void Hero::goLevelDoor() {
    stopAllActions();
    // As in goDoor, but onEndGoLevelDoor does not clear the flag, so the hero stays still after
    // asking for the other level.
    inDoor = true;
    runAction(Sequence::create(intoDoor(goDoorAnimation.get()), CallFunc::create([this] { onEndGoLevelDoor(); })));
}

void Hero::onEndGoDoor() {
    // The message goes out while inDoor is still set; only then does the hero become visible and
    // movable again.
    bus().post(MSG_GO_DOOR, this);
    onMsgOutFromSkullDoor();
}

void Hero::onEndGoLevelDoor() { bus().post(MSG_GO_ANOTHER_LEVEL, this); }

void Hero::onMsgOutFromSkullDoor() {
    setScaleX(tuning::kDoorWalk.comeOutScaleX);
    setScaleY(1.0f);
    setOpacity(255);
    // Clearing lastWalkStatus as well keeps goStay from resuming the walk that led to the door
    // when a direction is still held.
    status = lastWalkStatus = MS_STAY;
    stopActions();
    runForever(stayAnimation.get());
    inDoor = false;
}

// ---- presses and releases ----

// A held direction starts its move once; pressing it again while moving that way changes nothing.
void Hero::pressDirection(TMoveStatus direction, void (Hero::*go)()) {
    // Noted even inside a door, although no move starts there.
    isReleased = false;
    if (!inDoor && status != direction) (this->*go)();
}

void Hero::onMsgLeft(Ref*) { pressDirection(MS_LEFT, &Hero::goLeft); }
void Hero::onMsgRight(Ref*) { pressDirection(MS_RIGHT, &Hero::goRight); }
void Hero::onMsgUp(Ref*) { pressDirection(MS_UP, &Hero::goUp); }
void Hero::onMsgDown(Ref*) { pressDirection(MS_DOWN, &Hero::goDown); }

void Hero::onMsgJump(Ref*) {
    isReleased = false;
    if (inDoor) return;
    if (status == MS_STAY) {
        // A jump from standing must not count as a held walk: lastWalkStatus may still hold an
        // earlier direction, and goStay would set off that way on landing. Jumps from a walk leave
        // the press held, so the walk continues.
        isReleased = true;
        goJump();
    } else if (status == MS_LEFT) {
        goJumpLeft();
    } else if (status == MS_RIGHT) {
        goJumpRight();
    }
}

void Hero::onMsgStay(Ref*) {
    isReleased = true;
    // A release inside a door must not cut the door's animation short: the hero would stay in it.
    if (inDoor) return;
    // On a stair the hero holds its place. Any other move, a jump included, is cut off by goStay,
    // and checkFalling then drops the hero if it is in the air.
    if (isOnStair && (status == MS_UP || status == MS_DOWN)) goStayStair();
    else if (status != MS_STAY) goStay();
}

void Hero::onTerminate(Ref*) {
    stopAllActions();
    unscheduleUpdate();
}

// The hero does not own the knife, so the pointer has to be cleared when the knife dies.
void Hero::onKnifeDeath(Ref*) { knife = nullptr; }

// ---- equipment ----

bool Hero::usedOneCharge(int& count, bool& flag, const tuning::Equipment& piece) {
    // Judged before the count drops, so the last charge still protects or serves. With blinkBelow
    // = 2, going from 3 to 2 is silent, 2 to 1 posts the blink, and 1 to 0 posts the blink and the
    // end and clears the flag; a further call returns false.
    bool available = count > 0;
    if (available) --count;
    if (count >= piece.blinkBelow) return available;
    bus().post(piece.blinkMessage, this);
    if (count == 0 && flag) {
        bus().post(piece.endMessage, this);
        flag = false;
    }
    return available;
}

bool Hero::minusHelmet() { return usedOneCharge(helmetCount, isHelmet, tuning::kHelmet); }
bool Hero::minusArmor() { return usedOneCharge(armorCount, isArmor, tuning::kArmor); }
bool Hero::minusKnife() { return usedOneCharge(knifeCount, isKnife, tuning::kKnife); }
bool Hero::minusBoots() { return usedOneCharge(bootsStepsCount, isBoots, tuning::kBoots); }

void Hero::bootsCalculate(double dt) {
    if (!isBoots || bootsStepsCount <= 0) return;
    // The sum is not reset here: once it has reached bootsStepTime, each further frame of walking
    // or climbing costs one charge.
    bootsTime += dt;
    if (bootsTime >= bootsStepTime) minusBoots();
}

void Hero::damageIndicate() {
    isDamaged = true;
    damageTime = tuning::kHero.damageBlinkTime;
    // An unfinished kick is completed first, so its strike still counts. Done later, the
    // restoreAction inside onEndKick would stop the blink started below.
    if (isKicking) onEndKick();
    const double fade = tuning::kHero.damageFadeTime;
    runAction(
        Sequence::create(FadeOut::create(fade), FadeIn::create(fade), FadeOut::create(fade), FadeIn::create(fade)));
}
