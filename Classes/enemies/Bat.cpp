/*
 * Flies a bat around its room: init places it at its birth point and update then drives it frame
 * by frame. status holds the present movement and picks the go method to run; such a method
 * switches to its movement when status differs and advances it when status matches. After that, go
 * corrects the course at the room's edges and, when decisionTime runs out, picks a new one from
 * the hero's position. isBusy, isDead and respawnTime hold the bat back between lives, and the
 * Body template supplies the death steps.
 */
#include "enemies/Bat.h"

#include "enemies/MonsterBody.h"
#include "engine/core/Assert.h"
#include "engine/core/Random.h"

using namespace eng;
using Body = monster::Body<Bat>;

namespace {
constexpr double kDecisionPeriod = 0.5;
}  // namespace

Bat* Bat::create(Node* layer, float x, float y, MapManager* mapManager, Hero* hero) {
    return createAutoreleased<Bat>(layer, x, y, mapManager, hero);
}

bool Bat::init(Node* layer, float x, float y, MapManager* map, Hero* hero_) {
    mapManager = map;
    hero = hero_;
    Body::observe(*this);
    // A null hero fails init as a null map does, since go reads the hero's position without a
    // test.
    if (!ENG_CHECK(map != nullptr) || !hero) return false;

    if (!Utils::sharedUtils()->addSprite("bat1_1") || !initWithSpriteFrameName("bat1_1.png")) return false;
    birthAnimation = Utils::frameAnimation("bat1_b%d.png", 1, 3, 0.3f);
    walkAnimation = Utils::frameAnimation("bat1_%d.png", 1, 6, 0.12f);
    deathAnimation = Utils::frameAnimation("bat1_d%d.png", 1, 4, 0.1f);
    Body::join(*this, layer, "bat1_1.png");
    // x is used as it stands and y is raised by half the height: y 100 with a height of 30 gives a
    // centre at 115.
    birthPoint = Vec2(x, y + contentSize_.height / 2);
    setPosition(birthPoint);
    setScale(1.3f);
    scheduleUpdate();
    beginBirth();
    return true;
}

Bat::~Bat() { NotificationCenter::instance().removeAllObservers(this); }

Rect Bat::getRect() const { return Body::getRect(*this); }

bool Bat::isEmpty(Vec2 p) const { return mapManager->is(p, MO_NONE); }

// ---- birth and death ----

void Bat::beginBirth() {
    setVisible(true);
    stopAllActions();
    isDead = false;
    isBusy = true;
    if (birthAnimation) runAction(Animate::create(birthAnimation.get()));
    // Called directly, not at the end of the animation, so isBusy is false again and the wave has
    // begun when beginBirth returns.
    endBirth();
}

void Bat::endBirth() {
    isBusy = false;
    goJumpRight();
}

void Bat::toBoomDeath() { Body::toBoomDeath(*this); }
void Bat::beginDeath() { Body::beginDeath(*this); }
void Bat::endDeath() { Body::endDeath(*this); }

// ---- room changes ----

void Bat::onWakeUpCommand(Ref*) {
    // The birth point decides, not the present position: a bat that strayed still answers to the
    // room it was born in.
    if (!Utils::isInShownRoom(birthPoint)) return;
    setPosition(birthPoint);
    // Cancels a pending rebirth; otherwise update would go on counting down and returning early
    // after the bat is back.
    respawnTime = 0;
    isAwake = true;
    beginBirth();
}

void Bat::onSleepCommand(Ref*) { isAwake = false; }

void Bat::onTerminate(Ref*) { Body::onTerminate(*this); }

// ---- the frame ----

void Bat::update(double dt) {
    if (!Utils::isLiveAt(position_)) return;
    // The frame that uses up the wait still returns, so a dead bat is reborn on the following live
    // frame.
    if (respawnTime > 0) {
        respawnTime -= dt;
        return;
    }
    if (isDead) beginBirth();
    // Counted before the isBusy test, so the time to the next decision runs on while the bat is
    // busy.
    decisionTime -= dt;
    if (isBusy) return;
    // Taken before any movement: the crush test and the hit tests both work with where the bat
    // stood when the frame began.
    const Rect rect = getRect();

    const bool crushed = Body::crushTest(*this, rect);

    switch (status) {
        case MS_UP: goUp(); break;
        case MS_DOWN: goDown(); break;
        case MS_JUMP_LEFT: goJumpLeft(); break;
        case MS_JUMP_RIGHT: goJumpRight(); break;
        case MS_LEFT_DOWN: goLeftDown(); break;
        case MS_RIGHT_DOWN: goRightDown(); break;
        default: break;
    }
    go();

    Body::hitTests(*this, rect, rect);
    // The crush found above takes effect last, after the move and the hit tests of the same frame.
    if (crushed) toBoomDeath();
}

// ---- flight ----

void Bat::goJumpLeft() { wave(-1); }
void Bat::goJumpRight() { wave(+1); }

// One frame of the endless wave: 14 frames up, 14 level, 12 down; a wall ahead on the first
// frame turns it into the falling phase the other way.
void Bat::wave(int dir) {
    const TMoveStatus mine = dir < 0 ? MS_JUMP_LEFT : MS_JUMP_RIGHT;
    const float w = contentSize_.width, h = contentSize_.height;
    // With jumpLength 40, t is 13: counts 0 to 13 rise, 14 to 27 stay level and 28 to 39 fall.
    const int n = jumpLength, t = n / 3, c = jumpCounter;
    const float x = position_.x, y = position_.y;
    // The probe looks half a body beyond the next position, so the bat stops before its edge
    // enters a wall.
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
        // The counter has already moved on, so 1 means the first frame. Setting it to n makes the
        // turned call fall, and that call then counts 41, which keeps it from turning again when
        // both sides are walled. A wall met later in the wave holds the bat in place until the
        // counter wraps.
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
        Body::runForever(*this, walkAnimation.get());
        if (dir > 0) setPosition(next);
    }
    // Past the end too: a turn restarts the counter at the end of the wave.
    if (jumpCounter >= n) jumpCounter = 0;
}

// When the way is blocked, status stays as it was and the bat waits for go to choose again. The
// call that changes status does not move it; the climb starts with the next one.
void Bat::goUp() {
    if (!isEmpty(Vec2(position_.x, position_.y + verticalSpeed + contentSize_.height))) return;
    if (status == MS_UP) setPosition(position_.x, position_.y + verticalSpeed);
    else status = MS_UP;
}

// Unlike goUp, a blocked descent does not wait but goes over to the wave to the right.
void Bat::goDown() {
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
    // Blocked diagonally, the bat keeps its status and place until go picks something else.
    if (!isEmpty(Vec2(position_.x + dir * (jumpDx + w / 2), position_.y - jumpDy - h / 2))) return;
    if (status == mine) {
        setPosition(position_.x + dir * jumpDx, position_.y - jumpDy);
        return;
    }
    status = mine;
    stopAllActions();
    Body::runForever(*this, walkAnimation.get());
}

void Bat::go() {
    Utils* u = Utils::sharedUtils();
    const float w = contentSize_.width, h = contentSize_.height;
    const float x = position_.x, y = position_.y;
    // Edge corrections come before the decision timer and so apply on each call. They use half the
    // body, so a bat 40 wide turns once its centre is within 20 of the side.
    if (x < u->roomLeft + w / 2) goJumpRight();
    else if (x > u->roomRight - w / 2) goJumpLeft();
    if (y > u->roomTop - h / 2) goDown();
    else if (y < u->roomBottom + h / 2) goUp();

    if (decisionTime > 0) return;
    decisionTime = kDecisionPeriod;
    const int r1 = randomInt(), r2 = randomInt();
    const float hx = hero->getPositionX(), hy = hero->getPositionY();
    // An odd draw steers by height, an even one sideways. Either way, a bat already level with the
    // hero's body on that axis keeps its course: with the hero at y 100 and 40 high, that is y 80
    // to 120.
    if (r1 % 2 == 1) {
        const float hh = hero->getContentSize().height;
        if (y >= hy - hh / 2 && y <= hy + hh / 2) return;
        const int k = r2 % 3;
        if (hy > y) {
            // The straight way towards the hero comes first. If the tile half a body above is
            // taken, k chooses a detour: 0 down to the left, 1 down to the right, 2 straight down.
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
