/*
 * Runs a door as a small state machine and moves the hero when he uses it. The update compares the
 * hero with the approach area and asks for opening or closing; the animations end in endOpen and
 * endClose, which settle the flags. Pressing up in an open door records it as the shared
 * activeDoor and starts the hero's door animation. MSG_GO_DOOR then reaches every listening skull
 * door, and the one recorded there puts the hero on its target tile.
 */
#include "items/SkullDoor.h"

#include "hero/Hero.h"
#include "shell/Messages.h"
#include "shell/Utils.h"
#include "world/MapManager.h"
#include "engine/core/Action.h"
#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/core/Notifications.h"

using namespace eng;

namespace {
NotificationCenter& bus() { return NotificationCenter::instance(); }
}  // namespace

SkullDoor* SkullDoor::create(Node* layer, float x, float y, PointIJ toTile, PointIJ toRoom,
                             const std::string& levelName, bool goLevel, uint8_t r, uint8_t g, uint8_t b, Hero* hero,
                             MapManager* mapManager) {
    return createAutoreleased<SkullDoor>(layer, x, y, toTile, toRoom, levelName, goLevel, r, g, b, hero, mapManager);
}

bool SkullDoor::init(Node* layer, float x, float y, PointIJ toTile_, PointIJ toRoom_, const std::string& levelName_,
                     bool goLevel_, uint8_t r, uint8_t g, uint8_t b, Hero* hero_, MapManager* mapManager_) {
    // The update and the message handlers use both pointers without a test, so a door lacking
    // either is refused here.
    if (!ENG_CHECK(hero_ != nullptr) || !ENG_CHECK(mapManager_ != nullptr)) return false;
    hero = hero_;
    mapManager = mapManager_;
    if (!Utils::loadAtlas("SkullDoor1", layer, 1) || !initWithSpriteFrameName("SkullDoor1.png")) {
        ENG_LOGE("skull door picture SkullDoor1.png is missing; the door at (%g, %g) is left out", x, y);
        return false;
    }
    openAnimation = Utils::frameAnimation("SkullDoor%d.png", 1, 4, 0.05);
    setPosition(x + contentSize_.width / 2, y + contentSize_.height / 2);
    if (!Utils::joinAtlasBatch(this, "SkullDoor1.png", layer, 1) && layer) layer->addChild(this, 1);
    bus().addObserver(this, &SkullDoor::onMsgHeroUpBtnPress, MSG_PRESS_UP);
    bus().addObserver(this, &SkullDoor::onTerminate, MSG_TERMINATE);
    bus().addObserver(this, &SkullDoor::onGoToOtherLevel, MSG_GO_DOOR);
    scheduleUpdate();

    const float w = contentSize_.width, h = contentSize_.height;
    // Both areas are worked out once from the final position. With x = 100 and a picture 60 wide
    // the centre is 130: the approach area spans 80 to 180, 20 past each side, and the entrance
    // 110 to 150.
    approachArea = Rect(position_.x - w / 2 - 20, position_.y - h / 2, w + 40, h);
    entranceArea = Rect(position_.x - 20, position_.y - 20, 40, 40);
    toTile = toTile_;
    toRoom = toRoom_;
    levelName = levelName_;
    goLevel = goLevel_;
    doorColor = Color3B{r, g, b};

    // A target off the map would drop the hero out of the world: such a door stays a picture.
    if (TmxTiledMap* map = mapManager->getTileMap()) {
        // Tile indices start at zero, so a map 100 tiles wide takes columns 0 to 99. With no tile
        // map the flag keeps its initial true.
        Size ms = map->getMapSize();
        targetOnMap = toTile.i >= 0 && toTile.j >= 0 && toTile.i < int(ms.width) && toTile.j < int(ms.height);
    }
    if (!targetOnMap)
        ENG_LOGE("skull door at (%g, %g) leads to tile (%d, %d), which is off the map; it takes nobody through", x, y,
                 toTile.i, toTile.j);
    return true;
}

SkullDoor::~SkullDoor() { bus().removeAllObservers(this); }

void SkullDoor::update(double) {
    if (!Utils::isLiveAt(position_)) return;
    if (approachArea.intersectsRect(hero->getRect())) {
        isHeroNear = true;
        openMe();
    } else {
        isHeroNear = false;
        closeMe();
    }
}

void SkullDoor::openMe() {
    // The update asks again on each live frame, so a request refused during an animation is met
    // once that has ended. A new door has all four flags false, so its first request, to open or
    // to close, is accepted.
    if (opening || closing || open) return;
    Utils::sharedUtils()->play_DOOR_Effect();
    opening = true;
    stopAllActions();
    runAction(Sequence::create(Animate::create(openAnimation.get()), CallFunc::create([this] { endOpen(); })));
}

void SkullDoor::closeMe() {
    if (opening || closing || closed) return;
    closing = true;
    stopAllActions();
    runAction(
        Sequence::create(Animate::create(openAnimation.get())->reverse(), CallFunc::create([this] { endClose(); })));
}

void SkullDoor::endOpen() {
    open = true;
    opening = closing = closed = false;
}

void SkullDoor::endClose() {
    closed = true;
    opening = closing = open = false;
}

// The door must be fully open; one still opening does not take the hero.
void SkullDoor::onMsgHeroUpBtnPress(Ref*) {
    // A hero already on his way through a door is not taken in again.
    if (hero->getDoorDenide() > 0 || !open || hero->getInDoor() || !targetOnMap) return;
    if (!hero->getRect().intersectsRect(entranceArea)) return;
    isHeroNear = true;
    // Set before goDoor, so that the later MSG_GO_DOOR finds this door. The hero is centred on it
    // but keeps his height.
    Utils::sharedUtils()->activeDoor = this;
    hero->setPosition(position_.x, hero->getPositionY());
    hero->goDoor();
}

void SkullDoor::onGoToOtherLevel(Ref*) {
    if (Utils::sharedUtils()->activeDoor != this || !isHeroNear) return;
    // Posted before the hero is moved, with this door as the object, so a listener can read the
    // target room and the colour from it.
    bus().post(MSG_HERO_OUT_FROM_SKULLDOOR, this);
    Vec2 p = mapManager->getPositionForIJ(toTile);
    hero->setPosition(p.x + 10, p.y);
    hero->correctPosY();
    // Not straight back through a door beside the target tile.
    hero->setDoorDenide(2.0);
    isHeroNear = false;
}

// Stops the check for the hero, but not an animation already running.
void SkullDoor::onTerminate(Ref*) { unscheduleUpdate(); }
