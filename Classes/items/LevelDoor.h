#pragma once
// The way out of the level. It stays shut until the game layer opens it (all brothers found);
// pressing up in its entrance then records the level as done and sends the hero on to the level
// it names, or to the finish screen when it names none.

#include <string>

#include "shell/GameTypes.h"
#include "engine/core/Ref.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"

class Hero;
class MapManager;

class LevelDoor : public eng::Sprite {
public:
    // (x, y) is the door's bottom-left corner. toTile, toRoom and goLevel are kept and not acted
    // on: the destination is levelName alone. A name that is not a plain level file of the
    // levels folder is refused (logged), and going through that door leads to the main menu.
    static LevelDoor* create(eng::Node* layer, float x, float y, PointIJ toTile, PointIJ toRoom,
                             const std::string& levelName, bool goLevel, Hero* hero, MapManager* mapManager);
    using eng::Sprite::init;
    bool init(eng::Node* layer, float x, float y, PointIJ toTile, PointIJ toRoom, const std::string& levelName,
              bool goLevel, Hero* hero, MapManager* mapManager);
    ~LevelDoor() override;

    // True for a name like "Lev2.tmx": no folder part, no "..", ending in ".tmx".
    static bool isPlainLevelName(const std::string& name);

    void openMe(eng::Ref* = nullptr);
    void onMsgHeroUpBtnPress(eng::Ref*);
    void onGoToOtherLevel(eng::Ref*);
    void onTerminate(eng::Ref*);

    const std::string& getLevelName() const { return levelName; }
    bool isTargetRefused() const { return targetRefused; }
    PointIJ getToTile() const { return toTile; }
    PointIJ getToRoom() const { return toRoom; }
    bool getGoLevel() const { return goLevel; }
    bool getIsHeroNear() const { return isHeroNear; }
    bool isOpening() const { return opening; }
    bool isClosing() const { return closing; }
    bool isOpen() const { return open; }
    bool isClosed() const { return closed; }
    const eng::Rect& getApproachArea() const { return approachArea; }
    const eng::Rect& getEntranceArea() const { return entranceArea; }

private:
    Hero* hero = nullptr;              // the level's, not owned
    MapManager* mapManager = nullptr;  // the level's, not owned
    PointIJ toTile, toRoom;
    std::string levelName;
    bool goLevel = false;
    bool targetRefused = false;
    bool isHeroNear = false;
    bool opening = false, closing = false, open = false, closed = false;
    eng::Rect approachArea, entranceArea;
    eng::RefPtr<eng::SpriteFrame> openFrame;
};
