/*
 * Runs a cycle of waiting and puffing. The per-frame update counts the wait down and starts a
 * puff, the puff's action sequence ends it and refills the countdown, and a wake-up message
 * restarts the wait. While a puff blows, update also tests it against the hero and posts the
 * damage message.
 */
#include "traps/Smoke.h"

#include <string>

#include "hero/Hero.h"
#include "shell/Messages.h"
#include "shell/Utils.h"
#include "engine/core/Action.h"
#include "engine/core/Assert.h"
#include "engine/core/Notifications.h"
#include "engine/render/SpriteFrame.h"

using namespace eng;

Smoke* Smoke::create(Node* layer, float x, float y, float period, bool isRight, Hero* hero) {
    return createAutoreleased<Smoke>(layer, x, y, period, isRight, hero);
}

bool Smoke::init(Node* layer, float x, float y, float period_, bool isRight_, Hero* h) {
    if (!ENG_CHECK(h != nullptr)) return false;
    hero = h;
    period = countdown = period_;
    isRight = isRight_;
    isPuffing = false;
    Utils* u = Utils::sharedUtils();
    if (!u->addSprite("flow1") || !initWithSpriteFrameName("flow1.png")) return false;
    NotificationCenter::instance().addObserver(this, &Smoke::onWakeUp, MSG_WAKEUP);
    animation = Utils::frameAnimation("flow%d.png", 1, 7, 0.2);
    Utils::joinAtlasBatch(this, "flow1.png", layer, 5);
    // The picture is centred on its position, so a left-blowing puff has its right edge at x: with
    // a width of 80 and x = 500 the centre is 460.
    home = isRight ? Vec2(x + 74, y + 40) : Vec2(x - getBoundingBox().size.width / 2, y + 40);
    setPosition(home);
    setFlippedX(isRight);
    setVisible(false);
    scheduleUpdate();
    onWakeUp(nullptr);
    return true;
}

Smoke::~Smoke() { NotificationCenter::instance().removeAllObservers(this); }

Rect Smoke::getRect() const {
    const float w = contentSize_.width, h = contentSize_.height;
    return Rect(position_.x - w / 2, position_.y - h / 2, w, h);
}

void Smoke::update(double dt) {
    // Outside the shown room, or while the world is frozen, the countdown stands still.
    if (!Utils::isLiveAt(position_)) return;
    if (countdown > 0) {
        countdown -= dt;
        return;
    }
    // The countdown stays spent during a puff, so this flag keeps the puff from being started anew
    // on each frame.
    if (!isPuffing) beginBirth();
    if (isPuffing && getRect().intersectsRect(hero->getRect()))
        NotificationCenter::instance().post(MSG_SMOKE_HERO_DAMAGE, this);
}

void Smoke::beginBirth() {
    isPuffing = true;
    setVisible(true);
    stopAllActions();
    // The seven frames of 0.2 s outlast the 1.2 s drift, so endBirth comes after 1.4 s.
    runAction(Sequence::create(
        Spawn::create(Animate::create(animation.get()), MoveBy::create(1.2, Vec2(isRight ? 10.f : -10.f, 0))),
        CallFunc::create([this] { endBirth(); })));
}

void Smoke::endBirth() {
    setVisible(false);
    countdown = period;
    isPuffing = false;
    // Takes back the 10 points of drift; otherwise each puff would start further from the wall.
    setPosition(home);
    setSpriteFrame("flow1.png");
}

// Entering the room starts the wait again; a puff already blowing goes on.
void Smoke::onWakeUp(Ref*) {
    if (!Utils::isInShownRoom(position_)) return;
    setPosition(home);
    countdown = period;
}
