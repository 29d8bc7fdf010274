/*
 * Drives one sprite through forming, falling and splashing, over and over. Action sequences time
 * the forming and the splash and call the next stage when they end, while update moves the drop in
 * between. Falling ends when the drop meets the hero or when the map is no longer free below it,
 * and both ways lead to the same splash.
 */
#include "traps/Sprinkle.h"

#include <string>

#include "hero/Hero.h"
#include "shell/Messages.h"
#include "shell/Utils.h"
#include "world/MapManager.h"
#include "engine/core/Action.h"
#include "engine/core/Assert.h"
#include "engine/core/Notifications.h"
#include "engine/render/SpriteFrame.h"

using namespace eng;

Sprinkle* Sprinkle::create(Node* layer, float x, float y, float fallStep, MapManager* mapManager, Hero* hero) {
    return createAutoreleased<Sprinkle>(layer, x, y, fallStep, mapManager, hero);
}

bool Sprinkle::init(Node* layer, float x, float y, float step, MapManager* map, Hero* h) {
    if (!ENG_CHECK(map != nullptr) || !ENG_CHECK(h != nullptr)) return false;
    mapManager = map;
    hero = h;
    fallStep = step;
    Utils* u = Utils::sharedUtils();
    if (!u->addSprite("sprinkle1") || !initWithSpriteFrameName("sprinkle1.png")) return false;
    firstFrame = getSpriteFrame();
    formAnimation = Utils::noneIfEmpty(Utils::frameAnimation("sprinkle%d.png", 1, 5, 0.6));
    dropAnimation = Utils::noneIfEmpty(Utils::frameAnimation("sprinkle%d.png", 6, 6, 0.06));
    // A set whose frames are all absent becomes none, and the stages below then run without that
    // picture change instead of halting the cycle.
    splashAnimation = Utils::noneIfEmpty(Utils::frameAnimation("sprinkle%d.png", 7, 11, 0.05));
    Utils::joinAtlasBatch(this, "sprinkle1.png", layer, 7);
    const Rect box = getBoundingBox();  // before the scale below
    startPosition = Vec2(x + box.size.width, y - box.size.height / 2 + 20);
    setPosition(startPosition);
    setScale(1.3f);
    NotificationCenter::instance().addObserver(this, &Sprinkle::onTerminate, MSG_TERMINATE);
    beginSprinkle();
    scheduleUpdate();
    return true;
}

Sprinkle::~Sprinkle() { NotificationCenter::instance().removeAllObservers(this); }

void Sprinkle::beginSprinkle() {
    // Undoes the bottom anchor left by the last splash, so the drop hangs from startPosition
    // again.
    setAnchorPoint(Vec2(0.5f, 1.f));  // hangs from the ceiling by its top
    if (firstFrame) setSpriteFrame(firstFrame.get());
    setPosition(startPosition);
    dropState = kForming;
    stopAllActions();
    if (formAnimation)
        runAction(Sequence::create(Animate::create(formAnimation.get()), CallFunc::create([this] { beginFall(); })));
    else beginFall();
}

void Sprinkle::beginFall() {
    if (dropState == kFalling) return;
    dropState = kFalling;
    stopAllActions();
    if (dropAnimation) runAction(RepeatForever::create(Animate::create(dropAnimation.get())));
}

void Sprinkle::update(double) {
    // A falling drop stops in mid-air when its room is not live and goes on from there later.
    if (dropState != kFalling || !Utils::isLiveAt(position_)) return;
    goDown();
}

void Sprinkle::goDown() {
    const float w = contentSize_.width, h = contentSize_.height;
    // Looks one step ahead before moving: at y = 300 with a step of 4 and a height of 30 it asks
    // the map about y = 266, and if that is free the drop moves to 296.
    const Vec2 probe(position_.x, position_.y - fallStep - h);  // where the bottom edge will be
    // Both rectangles start at the positions, not at the corners: a drop hits a little to the
    // right of and above where it is drawn.
    const Rect drop(position_.x, position_.y, w, h);
    const Rect body(hero->getPositionX(), hero->getPositionY(), hero->getContentSize().width,
                    hero->getContentSize().height);
    if (drop.intersectsRect(body)) {
        // The state leaves kFalling before the message goes out, so one drop reports the hero at
        // most once.
        brokeSprinkle();
        NotificationCenter::instance().post(MSG_SPRINKLE_HERO_DAMAGE, this);
    } else if (mapManager->is(probe, MO_NONE)) {
        setPosition(position_.x, position_.y - fallStep);
    } else {
        brokeSprinkle();
    }
}

void Sprinkle::brokeSprinkle() {
    setAnchorPoint(Vec2(0.5f, 0.f));  // the splash stands on the ground
    // Moving the anchor from top to bottom lifts the picture by its whole height; the 25 points
    // bring it part of the way back down.
    setPosition(position_.x, position_.y - 25);
    dropState = kSplashing;
    stopAllActions();
    std::vector<Action*> steps;
    if (splashAnimation) steps.push_back(Animate::create(splashAnimation.get()));
    // This wait follows the splash frames, or stands alone when there are none, so the next drop
    // still comes after a pause.
    steps.push_back(DelayTime::create(1.0));
    steps.push_back(CallFunc::create([this] { beginSprinkle(); }));
    runAction(Sequence::create(steps));
    Utils::sharedUtils()->play_SPRINKLE_Effect();
}

void Sprinkle::onTerminate(Ref*) {
    // Stopping the actions breaks the chain of callbacks that would form the next drop;
    // unscheduling update stops one already falling.
    stopAllActions();
    unscheduleUpdate();
}
