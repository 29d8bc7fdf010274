/*
 * Runs a coin from its hidden wait to its end. Each update on a live coin first waits for a lucky
 * draw, then tests for crushing, falling, rolling and contact with the hero, in that order. The
 * status field steers it: goLeft and goRight start a roll when status differs and take one step
 * when it already matches, while goFalling lowers the coin until something holds it and then
 * resumes lastDirection. toBoomDeath detaches the coin, which is why update looks at getParent
 * after the moves.
 */
#include "items/Coin.h"

#include <climits>

#include "hero/Hero.h"
#include "shell/Messages.h"
#include "shell/Utils.h"
#include "world/MapManager.h"
#include "engine/core/Action.h"
#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/core/Notifications.h"
#include "engine/core/Random.h"

using namespace eng;

namespace {
NotificationCenter& bus() { return NotificationCenter::instance(); }
// A draw from 0 to chance, chance included.
int drawUpTo(int chance) { return int(int64_t(randomInt()) % (int64_t(chance) + 1)); }
}  // namespace

Coin* Coin::create(Node* layer, float x, float y, int chance, MapManager* mapManager, bool flag, Hero* hero) {
    return createAutoreleased<Coin>(layer, x, y, chance, mapManager, flag, hero);
}

bool Coin::init(Node* layer, float x, float y, int chance_, MapManager* mapManager_, bool, Hero* hero_) {
    hero = hero_;
    mapManager = mapManager_;
    // Each of 10, 20, ..., 100 equally likely.
    do value = randomInt() % 91 + 10;
    while (value % 10 != 0);
    // Registered before the checks below can fail; the destructor unregisters them, so a
    // half-built coin leaves no observer behind once destroyed.
    bus().addObserver(this, &Coin::onSleep, MSG_SLEEP);
    bus().addObserver(this, &Coin::onWakeUp, MSG_WAKEUP);
    bus().addObserver(this, &Coin::onTerminate, MSG_TERMINATE);
    speed = float(randomInt() % 3 + 1);
    if (!ENG_CHECK(mapManager != nullptr) || !ENG_CHECK(hero != nullptr)) return false;

    if (!Utils::loadAtlas("coin1", layer, 2) || !initWithSpriteFrameName("coin1.png")) {
        ENG_LOGE("coin picture coin1.png is missing; the coin at (%g, %g) is left out", x, y);
        return false;
    }
    spinAnimation = Utils::frameAnimation("coin%d.png", 1, 7, 0.05);
    if (!Utils::joinAtlasBatch(this, "coin1.png", layer, 2) && layer) layer->addChild(this, 2);
    // Turns the corner into a centre, but lifted: with a height of 30 the centre lands at y + 20
    // and the lower edge at y + 5. appear() later snaps it to its tile.
    setPosition(x + contentSize_.width / 2, y + contentSize_.height - 10);

    status = MS_STAY;
    // The level file's "rnd": a negative one would leave nothing to draw from.
    chance = chance_;
    if (chance < 0 || chance == INT_MAX) {
        ENG_LOGE("coin at (%g, %g) has chance %d; it appears at once instead", x, y, chance);
        chance = 0;
    }
    // Fixed once here, while update draws afresh from the same range until it hits this number.
    // With chance 0 both are 0 and the first live update matches; with chance 9 it is one in ten.
    luckyNumber = drawUpTo(chance);
    lastDirection = MS_STAY;
    setVisible(false);
    scheduleUpdate();
    return true;
}

Coin::~Coin() { bus().removeAllObservers(this); }

Rect Coin::getRect() const {
    return Rect(position_.x - contentSize_.width / 2, position_.y - contentSize_.height / 2, contentSize_.width,
                contentSize_.height);
}

void Coin::update(double) {
    if (!Utils::isLiveAt(position_)) return;
    if (!isVisible()) {
        if (drawUpTo(chance) != luckyNumber) return;
        appear();
        if (!getParent()) return;  // boxed in where it appeared
    }
    // Taken before this frame's movement; the crush test and the hero test both use this position.
    const Rect rect = getRect();

    // A weight coming down on it (anything but a restricted-kind object) crushes it.
    if (RoomObject* above = mapManager->roomObjectAbove(rect)) {
        // A 10 by 10 square around the middle of the top edge, so an object that only grazes a
        // corner does not crush the coin. At (100, 50) with height 30 it covers x 95 to 105 and y
        // 60 to 70.
        Rect top(position_.x - 5, position_.y + contentSize_.height / 2 - 5, 10, 10);
        if (above->kind != MO_RESTRICT && above->rect.intersectsRect(top)) {
            toBoomDeath();
            return;
        }
    }
    // Has to run before the roll: a coin that lands here gets its direction back and takes its
    // first step in this same update.
    checkFalling();
    if (status == MS_LEFT) goLeft();
    else if (status == MS_RIGHT) goRight();
    if (!getParent()) return;  // vanished at an obstacle: gone, nothing to take

    if (rect.intersectsRect(hero->getRect())) bus().post(MSG_COIN, this);
}

void Coin::appear() {
    Utils::sharedUtils()->play_COIN_ECHO_Effect();
    setVisible(true);
    stopAllActions();
    // Aligns the coin with its tile before the first probe to the side is made.
    setPosition(mapManager->getPositionForIJ(mapManager->getIJForPosition(position_)));
    if (randomInt() % 2 == 1) goRight();
    else goLeft();
}

// Looks one step past the left edge before moving: at x 100 with width 30 and speed 2 the probe is
// at 83 and the next position at 98. Empty tiles and stairs let it pass, the room's left border
// does not.
void Coin::goLeft() {
    const float w = contentSize_.width;
    Vec2 probe(position_.x - speed - w / 2, position_.y);
    Vec2 next(position_.x - speed, position_.y);
    lastDirection = MS_LEFT;
    bool allowed =
        (mapManager->is(probe, MO_NONE) || mapManager->is(probe, MO_STAIR)) && probe.x > Utils::sharedUtils()->roomLeft;
    if (allowed) {
        if (status == MS_LEFT) {
            setPosition(next);
        } else {
            stopAllActions();
            status = MS_LEFT;
            setFlippedX(true);
            if (Action* back = Animate::create(spinAnimation.get())->reverse()) runAction(RepeatForever::create(back));
        }
    } else if (hasBounced) {
        toBoomDeath();
    } else {
        // Set before turning, and not cleared again. With both sides blocked goRight then ends the
        // coin instead of calling back here without end.
        hasBounced = true;
        goRight();
    }
}

void Coin::goRight() {
    const float w = contentSize_.width;
    Vec2 probe(position_.x + speed + w / 2, position_.y);
    Vec2 next(position_.x + speed, position_.y);
    lastDirection = MS_RIGHT;
    bool allowed = (mapManager->is(probe, MO_NONE) || mapManager->is(probe, MO_STAIR)) &&
                   probe.x < Utils::sharedUtils()->roomRight;
    if (allowed) {
        if (status == MS_RIGHT) {
            setPosition(next);
        } else {
            stopAllActions();
            status = MS_RIGHT;
            setFlippedX(false);
            runAction(RepeatForever::create(Animate::create(spinAnimation.get())));
        }
    } else if (hasBounced) {
        toBoomDeath();
    } else {
        hasBounced = true;
        goLeft();
    }
}

bool Coin::isFreeBelow() const {
    // Looks 10 below the lower edge, the same distance goFalling drops per update. Stairs are not
    // MO_NONE, so they hold the coin up.
    Vec2 probe(position_.x, position_.y - contentSize_.height / 2 - 10);
    return mapManager->is(probe, MO_NONE) && !mapManager->roomObjectUnder(getRect());
}

void Coin::checkFalling() {
    // A falling coin is passed on even when the way down is blocked, because goFalling also
    // handles the landing.
    if (status == MS_FALLING || isFreeBelow()) goFalling();
}

void Coin::goFalling() {
    status = MS_FALLING;
    if (isFreeBelow()) {
        setPosition(position_.x, position_.y - 10);
    } else if (lastDirection == MS_LEFT) {
        goLeft();
    } else {
        goRight();
    }
}

void Coin::toBoomDeath() {
    unscheduleUpdate();
    stopAllActions();
    if (getParent()) removeFromParent(true);
}

// Freezes the coin where it is without removing it from the level.
void Coin::onTerminate(Ref*) {
    unscheduleUpdate();
    stopAllActions();
}
