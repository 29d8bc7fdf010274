/*
 * Makes one animated row of water that, when its index is a multiple of three, compares itself
 * with the hero each frame and reports contact by a message. The message names the row as its
 * sender and is posted again in each frame the overlap lasts.
 */
#include "traps/WaterFallElement.h"

#include "hero/Hero.h"
#include "shell/Messages.h"
#include "shell/Utils.h"
#include "engine/core/Action.h"
#include "engine/core/Assert.h"
#include "engine/core/Notifications.h"

using namespace eng;

WaterFallElement* WaterFallElement::create(Node* layer, float x, float y, const std::string& elementName, Hero* hero,
                                           int index) {
    return createAutoreleased<WaterFallElement>(layer, x, y, elementName, hero, index);
}

bool WaterFallElement::init(Node* layer, float x, float y, const std::string& elementName, Hero* h, int i) {
    if (!ENG_CHECK(h != nullptr)) return false;
    hero = h;
    index = i;
    Utils* u = Utils::sharedUtils();
    if (!u->addSprite(elementName + "1") || !initWithSpriteFrameName(elementName + "1.png")) return false;
    Utils::joinAtlasBatch(this, elementName + "1.png", layer, 7, 100);  // above the spout
    animation = Utils::frameAnimation("%s%d.png", elementName, 1, 4, 0.1);
    runAction(RepeatForever::create(Animate::create(animation.get())));
    setPosition(x, y);
    // Three rows make one wet area; the other two are only water to look at.
    if (index % 3 == 0) scheduleUpdate();
    return true;
}

// The rectangle starts at its lower edge, so it reaches from half a height to one and a half
// heights above the position: 30 high at y = 100, it covers 115 to 145.
Rect WaterFallElement::hitRect() const {
    const float w = contentSize_.width, h = contentSize_.height;
    return Rect(position_.x - w / 2, position_.y + h / 2, w, h);
}

void WaterFallElement::update(double) {
    if (hitRect().intersectsRect(hero->getRect())) NotificationCenter::instance().post(MSG_WATERFALL_HERO_DAMAGE, this);
}
