/*
 * Builds a shut door with a column of locks to its left and counts down as they open. Each lock is
 * handed this door, and removeLock takes one off the count; at zero, open swaps the picture and
 * creates the item from the door's own record. The layer, hero and map manager given to init are
 * kept as plain pointers and used again when the door opens, so they must outlive it.
 */
#include "items/PristonDoor.h"

#include "items/Item.h"
#include "items/ItemCreator.h"
#include "items/Lock.h"
#include "shell/Messages.h"
#include "shell/Utils.h"
#include "engine/core/Log.h"
#include "engine/core/Notifications.h"

using namespace eng;

PristonDoor* PristonDoor::create(Node* layer, float x, float y, int lockCount, const TItemAction& doorAction,
                                 const TItemAction& lockAction, Hero* hero, MapManager* mapManager) {
    return createAutoreleased<PristonDoor>(layer, x, y, lockCount, doorAction, lockAction, hero, mapManager);
}

bool PristonDoor::init(Node* layer_, float x, float y, int locks, const TItemAction& doorAction,
                       const TItemAction& lockAction, Hero* hero_, MapManager* mapManager_) {
    layer = layer_;
    hero = hero_;
    mapManager = mapManager_;
    Utils::loadAtlas("PristonDoorClose", layer, 1);
    Utils::loadAtlas("PristonDoorOpen", layer, 1);
    Utils::loadAtlas("lock", layer, 1);
    SpriteFrameCache& frames = SpriteFrameCache::instance();
    closedFrame = frames.getSpriteFrameByName("PristonDoorClose.png");
    openFrame = frames.getSpriteFrameByName("PristonDoorOpen.png");
    if (!closedFrame || !initWithSpriteFrame(closedFrame.get())) {
        ENG_LOGE("prison door picture PristonDoorClose.png is missing; the door at (%g, %g) is left out", x, y);
        return false;
    }
    if (!openFrame) ENG_LOGE("prison door picture PristonDoorOpen.png is missing; the open door will look shut");
    if (!Utils::joinAtlasBatch(this, "PristonDoorClose.png", layer, 1) && layer) layer->addChild(this, 1);
    setPosition(x + contentSize_.width / 2, y + contentSize_.height / 2);
    const float cx = position_.x, cy = position_.y, W = contentSize_.width;

    // A count out of range is brought to the nearest limit, not refused: -2 becomes 0 and 25
    // becomes 20.
    if (locks < 0 || locks > kMaxLocks) {
        int kept = locks < 0 ? 0 : kMaxLocks;
        ENG_LOGE("prison door at (%g, %g) asks for %d locks; it gets %d", x, y, locks, kept);
        locks = kept;
    }
    // Only locks that exist are counted, so that a door can always be opened.
    lockCount = 0;
    for (int i = 0; i < locks; ++i) {
        // The locks hang downwards 25 units apart: with the door's centre at y 200, three of them
        // get their bottom edges at 195, 170 and 145.
        Lock* lock = Lock::create(layer, cx - W, cy - 5 - 25.f * float(i), lockAction, hero, mapManager, this);
        if (!lock) continue;
        lock->setCanCreate(i == 0 && lockAction.canCreate);
        ++lockCount;
    }
    action = doorAction;
    NotificationCenter::instance().addObserver(this, &PristonDoor::onMsgLockOpen, MSG_LOCK_OPEN);
    NotificationCenter::instance().addObserver(this, &PristonDoor::onTerminate, MSG_TERMINATE);
    return true;
}

PristonDoor::~PristonDoor() { NotificationCenter::instance().removeAllObservers(this); }

void PristonDoor::removeLock() {
    // A call on an open door, or with no lock counted, changes nothing, so the count stays at zero
    // or above and the item is not let out twice.
    if (isOpen || lockCount <= 0) return;
    if (--lockCount == 0) open();
}

void PristonDoor::open() {
    isOpen = true;
    if (openFrame) setSpriteFrame(openFrame.get());
    const float cx = position_.x, cy = position_.y;
    if (action.spriteName.empty()) {
        ENG_LOGE("prison door at (%g, %g) opens with no item named to let out", cx, cy);
    } else {
        // The record's kind is not looked at: even a bat record lets out an item.
        released = ItemCreator::createItem(layer, cx - 17, cy - 20, action.canCreate, action.type, action, hero,
                                           mapManager, action.spriteName, action.message, action.spriteCount);
    }
    onTerminate();
}

// The reference keeps the item alive even after it leaves the level, so having a parent is what
// tells whether it is still there.
Item* PristonDoor::getReleasedItem() const { return released && released->getParent() ? released.get() : nullptr; }

void PristonDoor::onTerminate(Ref*) {
    unscheduleUpdate();
    stopAllActions();
}
