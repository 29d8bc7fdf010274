#include "items/Item.h"

#include <cstdio>

#include "hero/Hero.h"
#include "shell/Messages.h"
#include "shell/Utils.h"
#include "world/MapManager.h"
#include "engine/core/Action.h"
#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/core/Notifications.h"
#include "engine/render/SpriteFrame.h"

using namespace eng;

Item* Item::create(Node* layer, const TItemAction& action, float x, float y, bool canCreate, TItemType type, Hero* hero,
                   MapManager* mapManager, const std::string& spriteName, const std::string& message, int spriteCount) {
    return createAutoreleased<Item>(layer, action, x, y, canCreate, type, hero, mapManager, spriteName, message,
                                    spriteCount);
}

bool Item::init(Node* layer_, const TItemAction& action_, float x, float y, bool canCreate_, TItemType type_,
                Hero* hero_, MapManager* mapManager_, const std::string& spriteName, const std::string& message_,
                int spriteCount) {
    // Without a hero there is nothing to touch; such an item would only fail later, every frame.
    if (!ENG_CHECK(hero_ != nullptr)) return false;
    if (spriteName.empty()) {
        ENG_LOGE("an item at (%g, %g) names no picture; it is left out", x, y);
        return false;
    }
    layer = layer_;
    action = action_;
    canCreate = canCreate_;
    type = type_;
    hero = hero_;
    mapManager = mapManager_;
    message = message_;

    const bool animated = spriteCount > 1;
    const std::string first = animated ? spriteName + "1" : spriteName;
    if (!Utils::loadAtlas(first, layer, 2) || !initWithSpriteFrameName(first + ".png")) {
        ENG_LOGE("item picture %s.png is not in any atlas; the item at (%g, %g) is left out", first.c_str(), x, y);
        return false;
    }
    if (!Utils::joinAtlasBatch(this, first + ".png", layer, 2) && layer) layer->addChild(this, 2);
    setPosition(x + contentSize_.width / 2, y + contentSize_.height / 2);
    scheduleUpdate();

    if (animated) {
        animation = Animation::create();
        char name[256];
        // The count comes from the level file: the animation ends at the first frame the atlas lacks,
        // so an absurd count costs no more than the frames there are.
        for (int i = 1; i <= spriteCount; ++i) {
            std::snprintf(name, sizeof name, "%s%d.png", spriteName.c_str(), i);
            SpriteFrame* f = SpriteFrameCache::instance().getSpriteFrameByName(name);
            if (!f) {
                ENG_LOGW("item animation frame %s is missing; the animation has %d of its %d frames", name, i - 1,
                         spriteCount);
                break;
            }
            animation->addSpriteFrame(f);
        }
        animation->setDelayPerUnit(0.2);
        runAction(RepeatForever::create(Animate::create(animation.get())));
    }
    NotificationCenter::instance().addObserver(this, &Item::onTerminate, MSG_TERMINATE);
    return true;
}

Item::~Item() { NotificationCenter::instance().removeAllObservers(this); }

Rect Item::getRect() const {
    return Rect(position_.x - contentSize_.width / 2, position_.y - contentSize_.height / 2, contentSize_.width,
                contentSize_.height);
}

void Item::update(double) {
    if (!Utils::isLiveAt(position_)) return;
    // The game layer may take the item inside this post; nothing of it is touched afterwards.
    if (getRect().intersectsRect(hero->getRect())) NotificationCenter::instance().post(message, this);
}
