#include "hero/Knife.h"

#include "hero/Hero.h"
#include "shell/Messages.h"
#include "shell/Utils.h"
#include "world/MapManager.h"
#include "engine/core/Action.h"
#include "engine/core/Assert.h"
#include "engine/core/Notifications.h"

using namespace eng;

namespace {
NotificationCenter& bus() { return NotificationCenter::instance(); }

}  // namespace

Knife* Knife::create(Node* layer, const std::string& frameBase, float x, float y, MapManager* mapManager,
                     bool flipped) {
    return createAutoreleased<Knife>(layer, frameBase, x, y, mapManager, flipped);
}

bool Knife::init(Node* layer, const std::string& frameBase, float x, float y, MapManager* map, bool flipped) {
    // Without a map the knife could not tell walls from air: refuse it rather than fly blind.
    if (!ENG_CHECK(map != nullptr)) return false;
    mapManager = map;

    Utils* u = Utils::sharedUtils();
    const std::string first = frameBase + "1.png";
    if (!u->addSprite(frameBase + "1") || !initWithSpriteFrameName(first)) return false;
    Utils::joinAtlasBatch(this, first, layer, 4);
    setPosition(x + contentSize_.width / 2, y + contentSize_.height / 2);

    spin = Utils::frameAnimation("%s%d.png", frameBase, 1, 7, 0.05);
    Animate* turn = Animate::create(spin.get());
    dx = flipped ? -kStep : kStep;
    runAction(RepeatForever::create(flipped ? turn->reverse() : static_cast<Action*>(turn)));

    scheduleUpdate();
    bus().addObserver(this, &Knife::onSetDeath, MSG_KNIFE_SETDEATH);
    bus().addObserver(this, &Knife::onTerminate, MSG_TERMINATE);
    return true;
}

Knife::~Knife() { bus().removeAllObservers(this); }

Knife* Knife::throwFor(Node* layer, Hero* hero, MapManager* map) {
    if (!hero || !hero->minusKnife()) return nullptr;
    if (hero->getKnife()) return nullptr;  // one knife at a time; the charge is spent all the same
    Knife* knife = create(layer, "knife_g", hero->getPositionX(), hero->getPositionY() - 10, map, hero->isFlippedX());
    hero->setKnife(knife);
    return knife;
}

Rect Knife::heroKnifeRect(const Hero* hero) {
    if (!hero) return Rect(0, 0, 1, 1);
    if (Knife* k = hero->getKnife()) return k->getKnifeRect();
    return Rect(hero->getPositionX(), hero->getPositionY(), 1, 1);
}

Rect Knife::getKnifeRect() const {
    const float w = contentSize_.width, h = contentSize_.height;
    return Rect(position_.x - w / 2, position_.y - h / 2, w, h);
}

void Knife::update(double) {
    if (ended) return;
    if (!Utils::isInShownRoom(position_) || position_.x <= 0) {
        onSetDeath();
        return;
    }
    go();
}

void Knife::go() {
    if (mapManager->is(position_, MO_NONE) || mapManager->is(position_, MO_STAIR))
        setPosition(position_.x + dx, position_.y);
    else onSetDeath();
}

void Knife::onSetDeath(Ref*) {
    // A knife ends once: an ended knife that is still alive must not clear the hero's pointer to
    // the next one.
    if (ended) return;
    ended = true;
    RefPtr<Knife> keep(this);  // removal may release the last reference before the post
    onTerminate();
    removeFromParent();
    bus().post(MSG_KNIFE_WASDEATH, this);
}

void Knife::onTerminate(Ref*) {
    stopAllActions();
    unscheduleAllCallbacks();
    unscheduleUpdate();
}
