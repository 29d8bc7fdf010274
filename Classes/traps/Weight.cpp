#include "traps/Weight.h"

#include "hero/Hero.h"
#include "shell/Messages.h"
#include "shell/Utils.h"
#include "world/MapManager.h"
#include "world/RoomObject.h"
#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/core/Notifications.h"
#include "engine/render/SpriteFrame.h"
#include "engine/tilemap/TmxTiledMap.h"

using namespace eng;

namespace {
constexpr float kLinkSpacing = 20;
}  // namespace

Weight* Weight::create(Node* layer, const std::string& spriteName, float x, float y, MapManager* mapManager,
                       Hero* hero) {
    return createAutoreleased<Weight>(layer, spriteName, x, y, mapManager, hero);
}

bool Weight::init(Node* layer, const std::string& spriteName, float x, float y, MapManager* map, Hero* h) {
    riseStep = 0.8f;
    dropStep = 10;
    status = MS_UP;
    if (!ENG_CHECK(map != nullptr) || !ENG_CHECK(h != nullptr)) return false;
    mapManager = map;
    hero = h;
    Utils* u = Utils::sharedUtils();
    if (!u->addSprite(spriteName) || !initWithSpriteFrameName(spriteName + ".png")) return false;
    // The links must come from the weight's own atlas to join its batch; a weight drawn from
    // another atlas hangs without a chain rather than failing every frame.
    u->addSprite("chain");
    const SpriteFrame* link = SpriteFrameCache::instance().getSpriteFrameByName("chain.png");
    hasChain = link && link->getTexture() == getTexture();
    if (!hasChain) ENG_LOGE("weight %s: no \"chain\" link in its atlas, drawn without a chain", spriteName.c_str());
    Utils::joinAtlasBatch(this, spriteName + ".png", layer, 7);
    setPosition(x, y - contentSize_.height / 2);
    scheduleUpdate();
    mapManager->addRoomObject(this, MO_ROOM_OBJECT);
    NotificationCenter::instance().addObserver(this, &Weight::onTerminate, MSG_TERMINATE);
    return true;
}

Weight::~Weight() { NotificationCenter::instance().removeAllObservers(this); }

Rect Weight::getRect() const {
    const float w = contentSize_.width, h = contentSize_.height;
    return Rect(position_.x - w / 2, position_.y - h / 2, w, h);
}

void Weight::update(double) {
    if (!Utils::isLiveAt(position_)) return;
    mapManager->updateRoomObjectRect(this, getRect(), status);
    if (status == MS_UP) goUp();
    else if (status == MS_DOWN) goDown();
    RoomObject* above = mapManager->roomObjectAbove(hero->getRect());
    if (above && above->owner == this && status == MS_DOWN)
        NotificationCenter::instance().post(MSG_SKULL_WEIGHT_DAMAGE, this);
    rebuildChain();
}

// A turn changes the status only; the weight moves the new way from the next frame on.
void Weight::goUp() {
    const float h = contentSize_.height;
    if (!mapManager->is(Vec2(position_.x, position_.y + riseStep + h / 2), MO_NONE)) status = MS_DOWN;
    else if (status == MS_UP) setPosition(position_.x, position_.y + riseStep);
    else status = MS_UP;
}

void Weight::goDown() {
    const float h = contentSize_.height;
    if (!mapManager->is(Vec2(position_.x, position_.y - dropStep - h / 2), MO_NONE)) {
        Utils::sharedUtils()->play_BRICK();
        status = MS_UP;
    } else if (status == MS_DOWN) {
        setPosition(position_.x, position_.y - dropStep);
    } else {
        status = MS_DOWN;
    }
}

// Links 20 points apart from the top edge up to the first tile that is not empty. The links of
// the last frame are moved rather than made anew; only a change of length adds or drops one.
void Weight::rebuildChain() {
    if (!hasChain) return;
    Node* parent = getParent();
    const TmxTiledMap* tiles = mapManager->getTileMap();
    // Above the map there is no ceiling to stop at, so the chain ends at the map's top.
    const float mapTop = tiles ? float(tiles->getMapInfo().height * tiles->getMapInfo().tileHeight) : 0.f;
    size_t n = 0;
    float e = position_.y + contentSize_.height / 2;
    do {
        if (n == chain.size()) {
            if (!spareLinks.empty()) {
                chain.push_back(std::move(spareLinks.back()));
                spareLinks.pop_back();
            } else if (Sprite* link = Utils::sharedUtils()->getSprite("chain")) {
                chain.emplace_back(link);
            } else {
                break;
            }
        }
        Sprite* link = chain[n].get();
        link->setPosition(position_.x, e);
        if (link->getParent() != parent) {
            if (link->getParent()) link->removeFromParent();
            if (parent) parent->addChild(link);
        }
        ++n;
        e += kLinkSpacing;
    } while (e <= mapTop && mapManager->is(Vec2(position_.x, e), MO_NONE));
    // Links no longer needed wait off the scene for the next fall, so the chain's frames allocate nothing.
    while (chain.size() > n) {
        chain.back()->removeFromParent();
        spareLinks.push_back(std::move(chain.back()));
        chain.pop_back();
    }
}

void Weight::onTerminate(Ref*) {
    unscheduleUpdate();
    chain.clear();  // the batch keeps the links on screen as they are
    spareLinks.clear();
    // Leave the registry; the map manager may already have emptied it on the same message.
    std::vector<Ref*> owners = mapManager->getRoomObject();
    std::erase(owners, static_cast<Ref*>(this));
    if (owners.size() != mapManager->getRoomObject().size()) {
        retain();  // the registry may hold the last reference while the handler still runs
        mapManager->setRoomObject(owners);
        autorelease();
    }
}

bool Weight::crushes(const MapManager* map, const Rect& body, Vec2 topCentre) {
    if (!map) return false;
    const RoomObject* above = map->roomObjectAbove(body);
    return above && above->kind != MO_RESTRICT &&
           above->rect.intersectsRect(Rect(topCentre.x - 5, topCentre.y - 5, 10, 10));
}

bool Weight::crushes(const MapManager* map, const Node* body) {
    if (!body) return false;
    const Vec2 p = body->getPosition();
    const Size s = body->getContentSize();
    return crushes(map, Rect(p.x - s.width / 2, p.y - s.height / 2, s.width, s.height), Vec2(p.x, p.y + s.height / 2));
}
