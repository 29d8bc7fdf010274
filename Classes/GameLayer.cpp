/*
 * Runs one level from its briefing until it is left. init() loads the map and shows the texts, and
 * a timed action then calls initGame(), which puts the map on the layer, finds the hero's room,
 * places the camera and starts update(). The room bounds computed here are written to Utils, where
 * the enemies read them in their own updates. onExit() takes everything down again and ends
 * immortality.
 */
#include "GameLayer.h"

#include <cmath>

#include "MapManager.h"
#include "TAGameData.h"
#include "Utils.h"
#include "VisibleRect.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Notifications.h"
#include "engine/render/Label.h"

using namespace eng;

Scene* GameLayer::pMyScene = nullptr;

namespace {
constexpr int kTitleTag = 1;
constexpr int kBriefTag = 2;
constexpr Color3B kIntroColor{85, 212, 0};

// At most 1999 bytes of a level text are shown, cut on a whole UTF-8 character.
std::string clipText(const std::string& s) {
    if (s.size() <= 1999) return s;
    // s[n] is the first byte left out. While it is a continuation byte (binary 10xxxxxx) the cut
    // moves back: a character on bytes 1998 to 2000 is dropped whole and 1998 bytes remain.
    size_t n = 1999;
    while (n > 0 && (uint8_t(s[n]) & 0xC0) == 0x80) --n;
    return s.substr(0, n);
}
}  // namespace

Scene* GameLayer::scene() {
    Scene* scene = Scene::create();
    pMyScene = scene;
    if (GameLayer* layer = GameLayer::create()) scene->addChild(layer, 0);
    return scene;
}

GameLayer* GameLayer::create() { return createAutoreleased<GameLayer>(); }

GameLayer::~GameLayer() {
    // Balances the retain in init() when the layer goes before initGame() has run; after that the
    // reference has already been given back.
    if (mapManager && !mapAdded) mapManager->release();
}

bool GameLayer::init() {
    if (!Layer::init()) return false;
    Utils* u = Utils::sharedUtils();

    // The level intro: the map loads now but shows only once the title and briefing have run.
    mapManager = MapManager::create();
    // Nothing else holds the map during the briefing, so this reference keeps it alive until it
    // becomes a child.
    mapManager->retain();
    mapManager->loadLevel(u->levelFile);
    // Has to come before the texts are read below, since it fills levelTitle and levelBrief from
    // the map.
    loadLevelParams();

    Rect vis = VisibleRect::getVisibleRect();
    const float W = vis.size.width, H = vis.size.height;
    std::string title = clipText(u->levelTitle[u->language == 1 ? 1 : 0]);
    std::string brief = clipText(u->levelBrief[u->language == 1 ? 1 : 0]);

    if (LabelBMFont* t = LabelBMFont::create(title, "fonts/f8_25sd.fnt", 0.6f * W, TextAlignment::Center)) {
        t->setPosition(0.5f * W, -100);
        t->setColor(kIntroColor);
        addChild(t, 0, kTitleTag);
        t->runAction(MoveTo::create(0.3, Vec2(0.5f * W, 0.5f * H)));
    }
    LabelBMFont* b = LabelBMFont::create(brief, "fonts/f8_25sd.fnt", 0.8f * W, TextAlignment::Center);
    // If the briefing label cannot be made, the layer carries the timer itself, so the level still
    // starts.
    Node* timer = b ? static_cast<Node*>(b) : this;
    if (b) {
        b->setPosition(0.5f * W, -100);
        b->setColor(kIntroColor);
        addChild(b, 0, kBriefTag);
    }
    // The level starts 0.4 + 0.3 + 3.0 = 3.7 s after the briefing begins.
    timer->runAction(Sequence::create(DelayTime::create(0.4),
                                      b ? MoveTo::create(0.3, Vec2(0.5f * W, 0.5f * H - 0.15f * H)) : nullptr,
                                      DelayTime::create(3.0), CallFunc::create([this] { initGame(); })));
    return true;
}

void GameLayer::loadLevelParams() {
    Utils* u = Utils::sharedUtils();
    auto levels = mapManager ? mapManager->getTMXObjects("Level") : std::vector<const TmxObject*>{};
    // A map without a "Level" object leaves the colour and texts in Utils as they were.
    if (levels.empty()) return;
    const TmxObject& o = *levels.front();
    // Only the low 8 bits of each value count, so 256 becomes 0.
    u->levelColor = Color3B{uint8_t(MapManager::intValue(o, "r") & 0xFF), uint8_t(MapManager::intValue(o, "g") & 0xFF),
                            uint8_t(MapManager::intValue(o, "b") & 0xFF)};
    u->levelBrief[0] = o.get("Brief0");
    u->levelBrief[1] = o.get("Brief1");
    u->levelTitle[0] = o.get("Name0");
    u->levelTitle[1] = o.get("Name1");
}

void GameLayer::initGame() {
    // A second run would add the map again and release a reference the layer no longer owns.
    if (gameStarted) return;
    gameStarted = true;
    Utils* u = Utils::sharedUtils();
    removeChildByTag(kTitleTag, true);
    removeChildByTag(kBriefTag, true);
    // The layer must hold the map before the extra reference is dropped, and mapAdded then keeps
    // the destructor from dropping it twice.
    addChild(mapManager, -10);
    mapManager->release();
    mapAdded = true;

    setBackKeyEnabled(true);
    u->brothersFound = 0;
    u->isImmortal = TAGameData::sharedGameData()->isImmortality();
    isLeavingLevel = isChoiceMade = isGameOver = false;

    // The hero stands at the spawn point until the hero's own class takes over the level.
    startPosition = mapManager->getHeroMapPos();

    NotificationCenter::instance().addObserver(this, &GameLayer::onTerminate, "MSG_TERMINATE");
    // Needs startPosition, and computes the viewPoint that the next call uses.
    borders();
    setViewPoint(viewPoint);
    u->playGameMusic();
    scheduleUpdate();
}

void GameLayer::borders() {
    // Rooms are counted from the left and the top of the map, and the int casts cut to whole
    // rooms. On a map 1080 high with rooms of 900 by 540, a hero at (1000, 300) gets x 900 to
    // 1800, y 0 to 540 and the view point (1350, 270).
    Utils* u = Utils::sharedUtils();
    const float RW = u->roomWidth, RH = u->roomHeight;
    Size win = Director::instance().getWinSize();
    screenMargin = Vec2((win.width - RW) * 0.5f, (win.height - RH) * 0.5f);
    const float MH = mapManager && mapManager->getTileMap()
                         ? mapManager->getTileMap()->getMapSize().height * mapManager->getTileMap()->getTileSize().height
                         : 0.f;
    const float hx = startPosition.x, hy = startPosition.y;
    u->roomLeft = float(int(RW * float(int(hx / RW))));
    u->roomRight = u->roomLeft + RW;
    u->roomTop = float(int(MH - RH * float(int((MH - hy) / RH))));
    u->roomBottom = u->roomTop - RH;
    viewPoint = Vec2(u->roomRight - RW * 0.5f, u->roomBottom + RH * 0.5f);
}

void GameLayer::setViewPoint(Vec2 p) {
    // Keeps p at least half a window from the map's edges, then shifts the layer. With a 1136 by
    // 640 window and a 1800 by 1080 map, the centre (450, 810) of the top left room becomes (568,
    // 760) and the layer goes to (118, -490), which draws the room at x 118 to 1018 and y 50 to
    // 590.
    Size win = Director::instance().getWinSize();
    const float WW = win.width, WH = win.height;
    float MW = 0, MH = 0;
    if (mapManager && mapManager->getTileMap()) {
        Size ms = mapManager->getTileMap()->getMapSize(), ts = mapManager->getTileMap()->getTileSize();
        MW = ms.width * ts.width;
        MH = ms.height * ts.height;
    }
    int X = p.x < WW * 0.5f ? int(WW * 0.5f) : int(p.x);
    // Applied after the lower limit, so on a map narrower than the window this limit wins.
    if (float(X) > MW - WW * 0.5f) X = int(MW - WW * 0.5f);
    int Y = p.y < WH * 0.5f ? int(WH * 0.5f) : int(p.y);
    if (float(Y) > MH - WH * 0.5f) Y = int(MH - WH * 0.5f);
    setPosition(WW * 0.5f + screenMargin.x - float(X), WH * 0.5f - screenMargin.y - float(Y));
}

void GameLayer::update(double dt) {
    Utils* u = Utils::sharedUtils();
    if (u->isFrozen || isGameOver) return;
    if (damageCooldown != 0) damageCooldown -= dt;
    if (isLeavingLevel) {
        // Stops the updates first, so that the change of level is requested once only.
        unscheduleUpdate();
        if (!u->levelFile.empty()) u->goToLevel(u->levelFile);
        else u->goToFinish();
    }
}

void GameLayer::onBackKey() {}

void GameLayer::clearAll() {
    stopAllActions();
    unscheduleAllCallbacks();
    removeAllChildren(true);
}

void GameLayer::onExit() {
    InputEnabled::onExit();
    clearAll();
    NotificationCenter::instance().removeAllObservers(this);
    // Immortality is cleared both here and in the saved game data, so it does not carry over into
    // the next level.
    Utils::sharedUtils()->isImmortal = false;
    TAGameData::sharedGameData()->setImmortality(false);
}

void GameLayer::onTerminate(Ref*) {}
