#pragma once
// Builds the level's pick-ups, and whatever a taken key or an opened lock adds to the level.

#include <string>

#include "shell/GameTypes.h"

namespace eng {
class Node;
}
class Hero;
class Item;
class MapManager;

class ItemCreator {
public:
    // (x, y) is the item's bottom-left corner.
    static Item* createItem(eng::Node* layer, float x, float y, bool canCreate, TItemType type,
                            const TItemAction& action, Hero* hero, MapManager* mapManager,
                            const std::string& spriteName, const std::string& message, int spriteCount);

    // What a key's or a lock's record adds: an item whose bottom-left corner is the centre of the
    // record's tile, handed the record itself and its can-create flag. A record of the bat kind
    // asks for a bat at that centre instead (createBat).
    static eng::Node* createByAction(eng::Node* layer, const TItemAction& action, Hero* hero, MapManager* mapManager);
    static eng::Node* createBat(eng::Node* layer, float x, float y, MapManager* mapManager, Hero* hero);
};
