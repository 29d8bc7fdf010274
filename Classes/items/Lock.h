#pragma once
// One lock of a prison door. The hero opens it by touching it while he holds a key; it then tells
// the level (the reward, and the key used up), lowers its door's count and goes.

#include "shell/GameTypes.h"
#include "engine/core/Ref.h"
#include "engine/render/Sprite.h"

class Hero;
class MapManager;
class PristonDoor;

class Lock : public eng::Sprite {
public:
    // (x, y) is the lock's bottom-left corner.
    static Lock* create(eng::Node* layer, float x, float y, const TItemAction& action, Hero* hero,
                        MapManager* mapManager, PristonDoor* door);
    using eng::Sprite::init;
    bool init(eng::Node* layer, float x, float y, const TItemAction& action, Hero* hero, MapManager* mapManager,
              PristonDoor* door);

    void update(double dt) override;
    eng::Rect getRect() const;

    bool getCanCreate() const { return canCreate; }
    void setCanCreate(bool c) { canCreate = c; }
    const TItemAction& getAction() const { return action; }
    void setAction(const TItemAction& a) { action = a; }
    PristonDoor* getDoor() const { return door.get(); }
    Hero* getHero() const { return hero; }
    MapManager* getMapManager() const { return mapManager; }

private:
    eng::RefPtr<PristonDoor> door;     // kept alive for the count it lowers
    Hero* hero = nullptr;              // the level's, not owned
    MapManager* mapManager = nullptr;  // the level's, not owned
    bool canCreate = false;
    TItemAction action;
};
