/*
 * Keeps a lock in place until the hero touches it while holding a key. Each live update tests for
 * that; once it holds, the lock announces the opening and the spent key, reports to its door if it
 * has one, and removes itself.
 */
#include "items/Lock.h"

#include "hero/Hero.h"
#include "items/PristonDoor.h"
#include "shell/Messages.h"
#include "shell/Utils.h"
#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/core/Notifications.h"

using namespace eng;

Lock* Lock::create(Node* layer, float x, float y, const TItemAction& action, Hero* hero, MapManager* mapManager,
                   PristonDoor* door) {
    return createAutoreleased<Lock>(layer, x, y, action, hero, mapManager, door);
}

bool Lock::init(Node* layer, float x, float y, const TItemAction& action_, Hero* hero_, MapManager* mapManager_,
                PristonDoor* door_) {
    if (!ENG_CHECK(hero_ != nullptr)) return false;
    door = door_;
    hero = hero_;
    mapManager = mapManager_;
    action = action_;
    canCreate = false;
    if (!Utils::loadAtlas("lock", layer, 1) || !initWithSpriteFrameName("lock.png")) {
        ENG_LOGE("lock picture lock.png is missing; the lock at (%g, %g) is left out", x, y);
        return false;
    }
    if (!Utils::joinAtlasBatch(this, "lock.png", layer, 1) && layer) layer->addChild(this, 1);
    setPosition(x + contentSize_.width / 2, y + contentSize_.height / 2);
    scheduleUpdate();
    return true;
}

Rect Lock::getRect() const {
    return Rect(position_.x - contentSize_.width / 2, position_.y - contentSize_.height / 2, contentSize_.width,
                contentSize_.height);
}

void Lock::update(double) {
    if (!Utils::isLiveAt(position_)) return;
    // Touching without a key changes nothing; the test simply runs again on the next update.
    if (!getRect().intersectsRect(hero->getRect()) || !hero->getIsKey()) return;
    // Both answers (the reward and the key taken away) are complete before the door counts.
    NotificationCenter& bus = NotificationCenter::instance();
    // Receivers get the lock itself as sender, so it has to be still in the level during both
    // posts.
    bus.post(MSG_LOCK_OPEN, this);
    bus.post(MSG_KEY_END, this);
    if (door) door->removeLock();
    // Comes last because leaving the parent may release the lock; no member is used after it.
    removeFromParent(true);
}
