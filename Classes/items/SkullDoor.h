#pragma once
// A teleport inside the level. It opens by itself while the hero is near and closes when he
// leaves; pressing up in its entrance takes him through, and at the end of his door animation
// he comes out on another tile, with the game layer showing the room there.

#include <string>

#include "hud/TAMainHUD.h"
#include "shell/GameTypes.h"
#include "engine/core/Ref.h"
#include "engine/render/Animation.h"
#include "engine/render/Sprite.h"

class Hero;
class MapManager;

class SkullDoor : public eng::Sprite, public TADoorColor {
public:
    // (x, y) is the door's bottom-left corner; toTile is where the hero comes out, toRoom the
    // column and row of the room shown then. levelName and goLevel are kept and not acted on.
    static SkullDoor* create(eng::Node* layer, float x, float y, PointIJ toTile, PointIJ toRoom,
                             const std::string& levelName, bool goLevel, uint8_t r, uint8_t g, uint8_t b, Hero* hero,
                             MapManager* mapManager);
    using eng::Sprite::init;
    bool init(eng::Node* layer, float x, float y, PointIJ toTile, PointIJ toRoom, const std::string& levelName,
              bool goLevel, uint8_t r, uint8_t g, uint8_t b, Hero* hero, MapManager* mapManager);
    ~SkullDoor() override;

    void update(double dt) override;
    void openMe();
    void closeMe();

    void onMsgHeroUpBtnPress(eng::Ref*);
    void onGoToOtherLevel(eng::Ref*);
    void onTerminate(eng::Ref*);

    PointIJ getToTile() const { return toTile; }
    PointIJ getToRoom() const { return toRoom; }
    const std::string& getLevelName() const { return levelName; }
    bool getGoLevel() const { return goLevel; }
    int getR() const override { return doorColor.r; }
    void setR(uint8_t v) { doorColor.r = v; }
    int getG() const override { return doorColor.g; }
    void setG(uint8_t v) { doorColor.g = v; }
    int getB() const override { return doorColor.b; }
    void setB(uint8_t v) { doorColor.b = v; }
    eng::Color3B getDoorColor() const { return doorColor; }

    bool getIsHeroNear() const { return isHeroNear; }
    bool isOpening() const { return opening; }
    bool isClosing() const { return closing; }
    bool isOpen() const { return open; }
    bool isClosed() const { return closed; }
    const eng::Rect& getApproachArea() const { return approachArea; }
    const eng::Rect& getEntranceArea() const { return entranceArea; }

private:
    void endOpen();
    void endClose();

    Hero* hero = nullptr;              // the level's, not owned
    MapManager* mapManager = nullptr;  // the level's, not owned
    PointIJ toTile, toRoom;
    std::string levelName;
    bool goLevel = false;
    eng::Color3B doorColor{0, 0, 0};
    bool targetOnMap = true;
    bool isHeroNear = false;
    bool opening = false, closing = false, open = false, closed = false;
    eng::Rect approachArea, entranceArea;
    eng::RefPtr<eng::Animation> openAnimation;
};
