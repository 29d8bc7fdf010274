#pragma once
// A pick-up lying in the level: a key, a piece of equipment, a potion, a clover, a lost brother.
// It only announces that the hero touches it, with the message its level object names, every
// frame they touch; the game layer decides what taking it means and removes it.

#include <string>

#include "shell/GameTypes.h"
#include "engine/core/Ref.h"
#include "engine/render/Animation.h"
#include "engine/render/Sprite.h"

class Hero;
class MapManager;

class Item : public eng::Sprite {
public:
    // (x, y) is the item's bottom-left corner. No object without a hero or a picture.
    static Item* create(eng::Node* layer, const TItemAction& action, float x, float y, bool canCreate, TItemType type,
                        Hero* hero, MapManager* mapManager, const std::string& spriteName, const std::string& message,
                        int spriteCount);
    using eng::Sprite::init;
    bool init(eng::Node* layer, const TItemAction& action, float x, float y, bool canCreate, TItemType type, Hero* hero,
              MapManager* mapManager, const std::string& spriteName, const std::string& message, int spriteCount);
    ~Item() override;

    void update(double dt) override;
    void onTerminate(eng::Ref*) {}  // a taken-or-not item has nothing to stop

    eng::Rect getRect() const;

    TItemType getType() const { return type; }
    void setType(TItemType t) { type = t; }
    const std::string& getMessage() const { return message; }
    void setMessage(const std::string& m) { message = m; }
    bool getCanCreate() const { return canCreate; }
    void setCanCreate(bool c) { canCreate = c; }
    const TItemAction& getAction() const { return action; }
    void setAction(const TItemAction& a) { action = a; }
    Hero* getHero() const { return hero; }
    MapManager* getMapManager() const { return mapManager; }
    eng::Node* getLayer() const { return layer; }
    eng::Animation* getAnimation() const { return animation.get(); }

private:
    TItemType type = IT_KNIFE;
    std::string message;
    bool canCreate = false;
    TItemAction action;
    Hero* hero = nullptr;              // the level's, not owned
    MapManager* mapManager = nullptr;  // the level's, not owned
    eng::Node* layer = nullptr;        // not owned
    eng::RefPtr<eng::Animation> animation;
};
