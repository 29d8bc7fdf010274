#pragma once
// A barred door with a column of locks beside it. Each lock takes one key; when the last one
// opens, the door shows its open picture and lets out the item its record names, just in front.
// The door never touches the hero itself: all contact is the locks'.

#include "shell/GameTypes.h"
#include "engine/core/Ref.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"

class Hero;
class Item;
class MapManager;

class PristonDoor : public eng::Sprite {
public:
    // More locks than this would hang below any room.
    static constexpr int kMaxLocks = 20;

    // (x, y) is the bottom-left corner of the door's picture. Only the top lock gets lockAction's
    // can-create flag.
    static PristonDoor* create(eng::Node* layer, float x, float y, int lockCount, const TItemAction& doorAction,
                               const TItemAction& lockAction, Hero* hero, MapManager* mapManager);
    using eng::Sprite::init;
    bool init(eng::Node* layer, float x, float y, int lockCount, const TItemAction& doorAction,
              const TItemAction& lockAction, Hero* hero, MapManager* mapManager);
    ~PristonDoor() override;

    // Called by a lock as it opens; the last one opens the door.
    void removeLock();
    void open();
    void onTerminate(eng::Ref* = nullptr);
    void onMsgLockOpen(eng::Ref*) {}

    int getLockCount() const { return lockCount; }
    bool getIsOpen() const { return isOpen; }
    const TItemAction& getAction() const { return action; }
    // The item the door let out, while it is in the level.
    Item* getReleasedItem() const;

private:
    TItemAction action;
    int lockCount = 0;
    bool isOpen = false;
    eng::RefPtr<eng::SpriteFrame> closedFrame, openFrame;
    Hero* hero = nullptr;              // the level's, not owned
    MapManager* mapManager = nullptr;  // the level's, not owned
    eng::Node* layer = nullptr;        // not owned
    eng::RefPtr<Item> released;
};
