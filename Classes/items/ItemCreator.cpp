/*
 * Turns level records into nodes: createByAction converts a record's tile into a position and
 * chooses between bat and item, and the other two functions forward to the create functions of
 * those classes.
 */
#include "items/ItemCreator.h"

#include "enemies/Bat.h"
#include "items/Item.h"
#include "world/MapManager.h"
#include "engine/core/Assert.h"
#include "engine/core/Log.h"

using namespace eng;

Item* ItemCreator::createItem(Node* layer, float x, float y, bool canCreate, TItemType type, const TItemAction& action,
                              Hero* hero, MapManager* mapManager, const std::string& spriteName,
                              const std::string& message, int spriteCount) {
    return Item::create(layer, action, x, y, canCreate, type, hero, mapManager, spriteName, message, spriteCount);
}

Node* ItemCreator::createByAction(Node* layer, const TItemAction& action, Hero* hero, MapManager* mapManager) {
    if (!ENG_CHECK(mapManager != nullptr)) return nullptr;
    Vec2 p = mapManager->getPositionForIJ(action.pos);
    // A bat takes only its position from the record; picture, message and frame count are not
    // passed on. Both branches hand back whatever the factory returns, so callers should expect
    // null too.
    if (action.type == IT_BAT) return createBat(layer, p.x, p.y, mapManager, hero);
    return createItem(layer, p.x, p.y, action.canCreate, action.type, action, hero, mapManager, action.spriteName,
                      action.message, action.spriteCount);
}

Node* ItemCreator::createBat(Node* layer, float x, float y, MapManager* mapManager, Hero* hero) {
    return Bat::create(layer, x, y, mapManager, hero);
}
