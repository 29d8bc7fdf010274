/*
 * Implements the level's exit as a sprite driven by messages. MSG_LEVEL_DOOR_OPEN opens it; after
 * that MSG_PRESS_UP, with the hero in the entrance, records the finished level, puts the next one
 * into the shared Utils and starts the hero's walk. MSG_GO_DOOR matters only to a door whose level
 * name was refused in init, which then leads to the main menu.
 */
#include "items/LevelDoor.h"

#include "hero/Hero.h"
#include "shell/Messages.h"
#include "shell/TAGameData.h"
#include "shell/Utils.h"
#include "world/MapManager.h"
#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/core/Notifications.h"

using namespace eng;

namespace {
NotificationCenter& bus() { return NotificationCenter::instance(); }
}  // namespace

LevelDoor* LevelDoor::create(Node* layer, float x, float y, PointIJ toTile, PointIJ toRoom,
                             const std::string& levelName, bool goLevel, Hero* hero, MapManager* mapManager) {
    return createAutoreleased<LevelDoor>(layer, x, y, toTile, toRoom, levelName, goLevel, hero, mapManager);
}

bool LevelDoor::isPlainLevelName(const std::string& name) {
    static const std::string ext = ".tmx";
    // Something has to stand before the extension: "a.tmx" passes, ".tmx" alone does not, and
    // neither does "a.TMX", as the comparison is case-sensitive.
    if (name.size() <= ext.size() || name.compare(name.size() - ext.size(), ext.size(), ext) != 0) return false;
    if (name.find("..") != std::string::npos) return false;
    // Read as unsigned so that bytes from 0x80 up, as in UTF-8 names, do not turn negative and
    // fall under the control character test.
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c == ':' || c < 0x20 || c == 0x7f) return false;
    return true;
}

bool LevelDoor::init(Node* layer, float x, float y, PointIJ toTile_, PointIJ toRoom_, const std::string& levelName_,
                     bool goLevel_, Hero* hero_, MapManager* mapManager_) {
    if (!ENG_CHECK(hero_ != nullptr)) return false;
    hero = hero_;
    mapManager = mapManager_;
    if (!Utils::loadAtlas("levdoor1", layer, 1) || !initWithSpriteFrameName("levdoor1.png")) {
        ENG_LOGE("level door picture levdoor1.png is missing; the door at (%g, %g) is left out", x, y);
        return false;
    }
    openFrame = SpriteFrameCache::instance().getSpriteFrameByName("levdoor5.png");
    if (!openFrame) ENG_LOGE("level door picture levdoor5.png is missing; the open door will look shut");
    setPosition(x + contentSize_.width / 2, y + contentSize_.height / 2);
    if (!Utils::joinAtlasBatch(this, "levdoor1.png", layer, 1) && layer) layer->addChild(this, 1);
    bus().addObserver(this, &LevelDoor::onMsgHeroUpBtnPress, MSG_PRESS_UP);
    bus().addObserver(this, &LevelDoor::onTerminate, MSG_TERMINATE);
    bus().addObserver(this, &LevelDoor::onGoToOtherLevel, MSG_GO_DOOR);
    bus().addObserver(this, &LevelDoor::openMe, MSG_LEVEL_DOOR_OPEN);

    const float w = contentSize_.width, h = contentSize_.height;
    approachArea = Rect(position_.x - w / 2 - 20, position_.y - h / 2, w + 40, h);
    // A 40 by 40 square around the door's centre, whatever the picture's size: for a centre at
    // (200, 100) it spans x 180 to 220 and y 80 to 120.
    entranceArea = Rect(position_.x - 20, position_.y - 20, 40, 40);
    toTile = toTile_;
    toRoom = toRoom_;
    goLevel = goLevel_;
    // The name comes from the level file: only a level of our own folder may be loaded from it.
    if (!levelName_.empty() && !isPlainLevelName(levelName_)) {
        ENG_LOGE(
            "level door at (%g, %g) names \"%s\", which is not a level file of Tiles/45; "
            "going through it returns to the main menu",
            x, y, levelName_.c_str());
        // levelName stays empty in this case, so the refused text never gets into the shared
        // levelFile.
        targetRefused = true;
    } else {
        levelName = levelName_;
    }
    return true;
}

LevelDoor::~LevelDoor() { bus().removeAllObservers(this); }

void LevelDoor::openMe(Ref*) {
    // A repeated open message ends here, without playing the sound again.
    if (opening || closing || open) return;
    Utils::sharedUtils()->play_DOOR_Effect();
    stopAllActions();
    if (openFrame) setSpriteFrame(openFrame.get());
    open = true;
    closed = false;
}

void LevelDoor::onMsgHeroUpBtnPress(Ref*) {
    if (hero->getDoorDenide() > 0 || !open || hero->getInDoor()) return;
    if (!hero->getRect().intersectsRect(entranceArea)) return;
    Utils* u = Utils::sharedUtils();
    isHeroNear = true;
    // Lets onGoToOtherLevel tell this door from others that hear the same message.
    u->activeDoor = this;
    // The goal and finishedLevelFile both need the current level, so they are set before levelFile
    // is overwritten with the next one.
    TAGameData::sharedGameData()->setLevelGoal(u->levelFile);
    u->finishedLevelFile = u->levelFile;
    u->levelFile = levelName;
    bus().post(MSG_TERMINATE, this);
    // A refused target never reaches the game layer's way out: the skull-door walk ends in
    // MSG_GO_DOOR, which this door answers with the main menu.
    if (targetRefused) {
        hero->goDoor();
    } else {
        hero->goLevelDoor();
        // Read while the hero walks in.
        if (!levelName.empty()) u->readLevelAhead(levelName);
    }
    // Further presses of up no longer reach this door, so the exit cannot be started twice.
    bus().removeObserver(this, MSG_PRESS_UP);
}

void LevelDoor::onGoToOtherLevel(Ref*) {
    // Only the refused way out acts here; a good one goes on through the game layer.
    if (!targetRefused || Utils::sharedUtils()->activeDoor != this || !isHeroNear) return;
    // Cleared first, so a repeated MSG_GO_DOOR does not ask for the main menu again.
    isHeroNear = false;
    Utils::sharedUtils()->goToIntro();
}

void LevelDoor::onTerminate(Ref*) {
    unscheduleUpdate();
    stopAllActions();
}
