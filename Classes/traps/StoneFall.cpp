/*
 * Watches the hero from a fixed place and falls once when he approaches. The state only moves
 * forward, from waiting to falling to broken, and update picks between looking for the hero and
 * moving down. A hit on the hero and a landing both end in brokeStone, but only the hit posts a
 * damage message.
 */
#include "traps/StoneFall.h"

#include "hero/Hero.h"
#include "shell/Messages.h"
#include "shell/Utils.h"
#include "world/MapManager.h"
#include "engine/core/Action.h"
#include "engine/core/Assert.h"
#include "engine/core/Notifications.h"

using namespace eng;

StoneFall* StoneFall::create(Node* layer, const std::string& spriteName, float x, float y, float fallStep,
                             MapManager* mapManager, Hero* hero) {
    return createAutoreleased<StoneFall>(layer, spriteName, x, y, fallStep, mapManager, hero);
}

bool StoneFall::init(Node* layer, const std::string& spriteName, float x, float y, float step, MapManager* map,
                     Hero* h) {
    if (!ENG_CHECK(map != nullptr) || !ENG_CHECK(h != nullptr)) return false;
    mapManager = map;
    hero = h;
    fallStep = step;
    Utils* u = Utils::sharedUtils();
    if (!u->addSprite(spriteName) || !initWithSpriteFrameName(spriteName + ".png")) return false;
    fallAnimation = Utils::noneIfEmpty(Utils::frameAnimation({spriteName + ".png"}, 0.1));
    // The break pictures are named after the stone's own, with 1 and 2 added.
    breakAnimation = Utils::noneIfEmpty(Utils::frameAnimation({spriteName + "1.png", spriteName + "2.png"}, 0.08));
    Utils::joinAtlasBatch(this, spriteName + ".png", layer, 7);

    const Size s = getContentSize();
    setAnchorPoint(Vec2(0.5f, 1.f));  // the position is the top centre
    setPosition(x + s.width, y + s.height / 5 + 45);
    setScale(1.1f);
    stoneState = kWaiting;
    NotificationCenter::instance().addObserver(this, &StoneFall::onTerminate, MSG_TERMINATE);
    scheduleUpdate();
    return true;
}

StoneFall::~StoneFall() { NotificationCenter::instance().removeAllObservers(this); }

void StoneFall::update(double) {
    if (!Utils::isLiveAt(position_)) return;
    // A broken stone still comes through lookHero, but beginDown turns it away because it is no
    // longer waiting.
    if (stoneState == kFalling) goDown();
    else lookHero();
}

void StoneFall::lookHero() {
    const float hx = hero->getPositionX(), sx = position_.x;
    const TMoveStatus st = hero->status;
    // Only a hero coming towards the stone sets it off; how high he is does not matter.
    if ((st == MS_LEFT || st == MS_JUMP_LEFT) && sx <= hx && hx - sx < 40) beginDown();
    else if ((st == MS_RIGHT || st == MS_JUMP_RIGHT) && sx >= hx && sx - hx < 40) beginDown();
}

void StoneFall::beginDown() {
    if (stoneState != kWaiting) return;
    stoneState = kFalling;
    stopAllActions();
    if (fallAnimation) runAction(RepeatForever::create(Animate::create(fallAnimation.get())));
}

Rect StoneFall::hitRect() const {
    const float w = contentSize_.width, h = contentSize_.height;
    // The position is the top centre, so the area is measured down from it: at (500, 400) with a
    // size of 60 x 90 it covers 470 to 530 across and 310 to 340 up.
    return Rect(position_.x - w / 2, position_.y - h, w, h / 3);
}

void StoneFall::goDown() {
    const float h = contentSize_.height;
    // At y = 400 with a step of 6 and a height of 90 the map is asked about y = 299.
    const Vec2 probe(position_.x, position_.y - fallStep - h - 5);  // 5 points under the next bottom edge
    if (hitRect().intersectsRect(hero->getRect())) {
        // Broken first, then reported: the stone is out of kFalling when the message arrives, so
        // it cannot hit twice.
        brokeStone();
        NotificationCenter::instance().post(MSG_STONEFALL_HERO_DAMAGE, this);
    } else if (mapManager->is(probe, MO_NONE)) {
        setPosition(position_.x, position_.y - fallStep);
    } else {
        brokeStone();
    }
}

void StoneFall::brokeStone() {
    stoneState = kBroken;
    Utils::sharedUtils()->play_SFALL();
    stopAllActions();
    // Two frames of 0.08 s show the break for 0.16 s before the stone is hidden; without them it
    // vanishes at once. The node itself stays in the scene.
    if (breakAnimation) runAction(Sequence::create(Animate::create(breakAnimation.get()), Hide::create()));
    else setVisible(false);
}

void StoneFall::onTerminate(Ref*) {
    unscheduleUpdate();
    unscheduleAllCallbacks();
    stopAllActions();
}
