/*
 * Plays one level, from its title and briefing to the change to the next. init loads the map and
 * starts the intro, during which warmPictures prepares textures a frame at a time; when the intro
 * ends, initGame creates the hero, then the population, the message observers and the HUD, in that
 * order. From then on update follows the hero from room to room, while damage, pick-ups and
 * defeats arrive as messages whose handlers change the hero, the HUD and the score. The current
 * room's bounds live in Utils and are set before the wake-up and sleep messages go out. onExit
 * undoes the registrations.
 */
#include "scene/GameLayer.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "enemies/Bat.h"
#include "enemies/Frog.h"
#include "enemies/Ghost.h"
#include "enemies/Ment1.h"
#include "enemies/Ment2.h"
#include "enemies/Scorp.h"
#include "enemies/Skeleton.h"
#include "enemies/Skull.h"
#include "hero/Hero.h"
#include "hero/Knife.h"
#include "hud/CBattery.h"
#include "hud/TAKeyControls.h"
#include "hud/TAMainHUD.h"
#include "items/Coin.h"
#include "items/Item.h"
#include "items/ItemCreator.h"
#include "items/Lock.h"
#include "items/SkullDoor.h"
#include "scene/LevelObjects.h"
#include "scene/LevelPopulation.h"
#include "shell/Messages.h"
#include "shell/ScreenLayout.h"
#include "shell/TAGameData.h"
#include "shell/TAViewBridge.h"
#include "shell/Tuning.h"
#include "shell/Utils.h"
#include "shell/VisibleRect.h"
#include "world/MapManager.h"
#include "engine/core/Action.h"
#include "engine/core/Assert.h"
#include "engine/core/Director.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Notifications.h"
#include "engine/core/Settings.h"
#include "engine/render/Label.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

using namespace eng;

// Owns nothing. initGame puts the HUD on this scene rather than on the layer, because the layer
// itself is moved as the camera.
Scene* GameLayer::pMyScene = nullptr;

namespace {
constexpr int kTitleTag = 1;
constexpr int kBriefTag = 2;
constexpr Color3B kIntroColor{85, 212, 0};
const char* const kIntroFont = "fonts/f8_25sd.fnt";
const char* const kIntroFontPicture = "fonts/f8_25sd.png";  // its one page

}  // namespace

std::string GameLayer::clipLevelText(const std::string& s) {
    if (s.size() <= 1999) return s;
    // s[n] is the first byte to be dropped. If it continues a character, the cut moves back to
    // that character's first byte: with a two-byte letter at 1998 and 1999, n becomes 1998 and the
    // whole letter goes.
    size_t n = 1999;
    while (n > 0 && (uint8_t(s[n]) & 0xC0) == 0x80) --n;  // never inside a UTF-8 sequence
    return s.substr(0, n);
}

// Returns the end of a log sentence, or an empty string when nothing is wrong; init takes an empty
// result as leave to play.
std::string GameLayer::spawnPointFault() const {
    // The hero would fall for ever beside the map. A level without a spawn point is left to the
    // assertion where the hero is placed.
    std::vector<const TmxObject*> spawns = mapManager->getTMXObjects("SpawnPoint");
    if (spawns.empty()) return {};
    const int x = MapManager::intValue(*spawns.front(), "x"), y = MapManager::intValue(*spawns.front(), "y");
    const Size map = mapManager->getTileMap()->getContentSize();
    // Zero is inside and the full size is outside: on a map 1800 points wide, x 1799 is accepted
    // and 1800 is not.
    if (x >= 0 && y >= 0 && float(x) < map.width && float(y) < map.height) return {};
    return "its SpawnPoint (" + std::to_string(x) + ", " + std::to_string(y) + ") lies outside the map of " +
           std::to_string(int(map.width)) + " x " + std::to_string(int(map.height)) + " points";
}

Scene* GameLayer::scene() {
    Scene* scene = Scene::create();
    pMyScene = scene;
    if (GameLayer* layer = GameLayer::create()) scene->addChild(layer, 0);
    return scene;
}

GameLayer* GameLayer::create() { return createAutoreleased<GameLayer>(); }

// The caller owns the result. init later asks Utils for the one read for its level and hands it to
// loadLevel.
std::unique_ptr<TmxMapAhead> GameLayer::readAhead(const std::string& file) {
    return std::make_unique<TmxMapAhead>(MapManager::mapPath(file), std::vector<std::string>{kIntroFontPicture});
}

GameLayer::~GameLayer() = default;

bool GameLayer::init() {
    if (!Layer::init()) return false;
    Utils* u = Utils::sharedUtils();

    // The map and the title's font picture, read ahead while the main menu showed when this is the
    // level it read them for; else the font is decoded on a worker while the map loads.
    std::unique_ptr<TmxMapAhead> ahead = u->takeLevelAhead(u->levelFile);
    if (!ahead) TextureCache::instance().prefetch({kIntroFontPicture});
    // The level intro: the map loads now but shows only once the title and briefing have run.
    mapManager = MapManager::create();
    // A level that cannot be played sends the player back to the main menu.
    bool loaded = mapManager->loadLevel(u->levelFile, ahead.get());
    std::string fault;
    // The order matters: the objects can be asked for only once the map has loaded, and
    // spawnPointFault needs the loaded map's size.
    if (!loaded) fault = "its map did not load";
    else if (mapManager->getTMXObjects("Level").empty()) fault = "it has no \"Level\" object";
    else fault = spawnPointFault();
    if (!fault.empty()) {
        ENG_LOGE("level %s cannot be played: %s; back to the main menu", u->levelFile.c_str(), fault.c_str());
        // Leaving is scheduled and not done here, because init still runs inside scene() and the
        // new scene has not been returned yet. init must return true, or there would be no layer
        // to run the callback; levelBroken keeps initGame from starting play meanwhile.
        levelBroken = true;
        scheduleOnce(
            "leave", [](double) { Utils::sharedUtils()->goToIntro(); }, 0.0);
        return true;
    }
    // Has to run before the title and briefing are read below, as it copies them from the map into
    // Utils.
    loadLevelParams();

    Rect vis = VisibleRect::getVisibleRect();
    const float W = vis.size.width, H = vis.size.height;
    std::string title = clipLevelText(u->levelTitle[u->language == 1 ? 1 : 0]);
    std::string brief = clipLevelText(u->levelBrief[u->language == 1 ? 1 : 0]);

    if (LabelBMFont* t = LabelBMFont::create(title, kIntroFont, 0.6f * W, TextAlignment::Center)) {
        t->setPosition(0.5f * W, -100);
        t->setColor(kIntroColor);
        addChild(t, 0, kTitleTag);
        t->runAction(MoveTo::create(0.3, Vec2(0.5f * W, 0.5f * H)));
    }
    LabelBMFont* b = LabelBMFont::create(brief, kIntroFont, 0.8f * W, TextAlignment::Center);
    // The briefing label carries the intro's timer. Without a label the layer carries it, so the
    // level starts either way.
    Node* timer = b ? static_cast<Node*>(b) : this;
    if (b) {
        b->setPosition(0.5f * W, -100);
        b->setColor(kIntroColor);
        addChild(b, 0, kBriefTag);
    }
    // Without its label (no font) the briefing still takes its 3.7 s before the level starts.
    Action* rise = b ? static_cast<Action*>(MoveTo::create(0.3, Vec2(0.5f * W, 0.5f * H - 0.15f * H)))
                     : static_cast<Action*>(DelayTime::create(0.3));
    // 0.4 + 0.3 + 3.0 = 3.7 s until initGame. The first delay lets the title arrive before the
    // briefing begins to rise.
    timer->runAction(Sequence::create(DelayTime::create(0.4), rise, DelayTime::create(3.0),
                                      CallFunc::create([this] { initGame(); })));
    warmPictures();
    return true;
}

namespace {
// What the first playing frame shows besides the map: the HUD, its gauges, and the on-screen
// controls. The pause dialog and its big font wait for the first pause. The actors' atlases are added from the
// sprite-group table.
// clang-format off
const char* const kStartPictures[] = {
    "screen.png", "panel.png", "hpanel.png", "itemPanel.png", "btnPause.png", "btnPause_s.png",
    "liframe.png", "life.png", "exframe.png", "exp.png", "Gfx/joystick_background.png", "Gfx/joystick_thumb.png",
    "btnJump.png", "btnKick.png"};
// clang-format on
}  // namespace

// The level start would decode every picture of the HUD and the actors and read every atlas's
// frame list in its one frame, and hand the map's tilesets to the GPU in its first drawing. The
// title and briefing stand still for three seconds first, so the pictures are decoded then on a
// worker, one after another, and each is handed to the GPU in a frame of its own; then each
// atlas's frames are read, one atlas a frame, into the caches the level start takes them from,
// and the tilesets go to the GPU, one a frame. Nothing of it shows or moves in the game.
void GameLayer::warmPictures() {
    std::vector<std::string> pending(std::begin(kStartPictures), std::end(kStartPictures));
    // addSprite takes a sprite's name and not an atlas's, so one sprite stands for its whole
    // group. Ten sprites of one group add one picture to pending and one name here.
    std::vector<std::string> atlases;  // a sprite name of each atlas
    for (const auto& [sprite, group] : Utils::sharedUtils()->spriteGroups) {
        // The door's announcement draws its own picture files, not the iface atlas's frames: nothing
        // of that atlas is ever drawn, and it would take 2 MB.
        if (group == "iface") continue;
        std::string atlas = "batch/" + group + ".png";
        if (group.empty() || std::find(pending.begin(), pending.end(), atlas) != pending.end()) continue;
        pending.push_back(atlas);
        atlases.push_back(sprite);
    }
    // Drops pictures that are not there, so that no frame is spent waiting for them or trying to
    // load them.
    std::erase_if(pending, [](const std::string& picture) { return !Files::instance().exists(picture); });
    // Several layers may share a tileset, so each texture is taken once. The references keep the
    // textures alive until their turn.
    std::vector<RefPtr<Texture>> tiles;  // the map's shown tilesets, loaded with it
    if (TmxTiledMap* map = mapManager ? mapManager->getTileMap() : nullptr)
        for (Node* n : map->getChildren())
            if (auto* layer = dynamic_cast<TmxLayerNode*>(n); layer && layer->isVisible() && layer->getTexture())
                if (std::none_of(tiles.begin(), tiles.end(),
                                 [&](const auto& t) { return t.get() == layer->getTexture(); }))
                    tiles.emplace_back(layer->getTexture());
    struct Warm {
        std::vector<std::string> pending, atlases;
        std::vector<RefPtr<Texture>> tiles;
        size_t next = 0, nextAtlas = 0, nextTiles = 0;
        int frames = 0;
        RefPtr<Texture> decoded;  // handed to the GPU the frame after it is taken
    };
    // Shared with the callback below, which keeps this state alive between frames after
    // warmPictures has returned.
    auto warm = std::make_shared<Warm>();
    warm->pending = std::move(pending);
    warm->atlases = std::move(atlases);
    warm->tiles = std::move(tiles);
    // From the moment the title has risen (0.7 s) until the level starts (3.7 s), the worker
    // started in the first of those frames. A frame takes one decoded picture, or uploads the
    // last one, or reads one atlas's frames, or uploads one tileset.
    schedule(
        "warm",
        [this, warm](double) {
            TextureCache& cache = TextureCache::instance();
            if (warm->frames == 0) {
                // The worker gets the whole list at once; the frames that follow only collect what
                // it has finished.
                cache.prefetchInTurn(warm->pending);
                // The HUD would save the bindings missing from the settings in the frame that
                // starts the play, waiting there for the disk.
                TAKeyControls::storeMissingBindings();
            }
            // From 2.4 s on a picture is taken whether the worker has it yet or not (frames faster
            // than the clock, a slow disk): the level must not start without them.
            const bool late = ++warm->frames > 100;
            // Tried first, so a picture taken in one call is uploaded in the next and no single
            // frame pays for both. At 60 frames a second the 100 calls above, begun after 0.8 s,
            // are used up about 2.5 s into the intro.
            if (warm->decoded) {
                if (Renderer* renderer = Director::instance().getRenderer())
                    renderer->prepareTexture(warm->decoded.get());
                warm->decoded = nullptr;
                return;
            }
            while (warm->next < warm->pending.size()) {
                const std::string& picture = warm->pending[warm->next];
                // A picture already in the cache costs no frame: the loop goes straight on to the
                // next.
                if (cache.getTextureForKey(picture)) {
                    ++warm->next;
                    continue;
                }
                if (!late && cache.isDecoding(picture)) return;  // the worker is not there yet
                // Moved on before the load, so a picture that fails is not tried again; decoded is
                // then null and the next call turns to the following one.
                ++warm->next;
                warm->decoded = cache.addImage(picture);
                return;
            }
            if (warm->nextAtlas < warm->atlases.size()) {
                // Reached only when every picture has been dealt with, so the frame lists are read
                // after the pictures they belong to.
                Utils::sharedUtils()->addSprite(warm->atlases[warm->nextAtlas++]);
                return;
            }
            if (warm->nextTiles < warm->tiles.size()) {
                if (Renderer* renderer = Director::instance().getRenderer())
                    renderer->prepareTexture(warm->tiles[warm->nextTiles].get());
                ++warm->nextTiles;
                return;
            }
            // All three lists are used up. If play starts sooner, initGame stops the callback
            // instead.
            unschedule("warm");
        },
        0.0, Scheduler::kRepeatForever, 0.8);
}

void GameLayer::loadLevelParams() {
    auto levels = mapManager ? mapManager->getTMXObjects("Level") : std::vector<const TmxObject*>{};
    // init has already turned away a level without this object; the check protects other callers.
    if (levels.empty()) return;
    LevelObjects::LevelParams p = LevelObjects::levelParams(*levels.front());  // only the first counts
    Utils* u = Utils::sharedUtils();
    u->levelColor = p.color;
    // Both languages are copied; init picks one of them by Utils::language.
    for (int k = 0; k < 2; ++k) {
        u->levelBrief[k] = p.brief[k];
        u->levelTitle[k] = p.title[k];
    }
}

namespace {
// What the game layer hears, in the order it registers: observers of one name hear it in their
// order of registration, so this order is part of the game.
struct Observation {
    std::string_view message;
    void (GameLayer::*handler)(Ref*);
};
// Several messages share a handler where their effect is the same: sprinkles, waterfalls and smoke
// all lead to onSprinkleHeroDamaged. A message added here is also dropped in onExit, which removes
// the layer's observers in one call.
const Observation kObservations[] = {
    {MSG_SKULL_HERO_DAMAGE, &GameLayer::onMonsterHeroDamaged},
    {MSG_SPRINKLE_HERO_DAMAGE, &GameLayer::onSprinkleHeroDamaged},
    {MSG_STONEFALL_HERO_DAMAGE, &GameLayer::onStoneHeroDamaged},
    {MSG_WATERFALL_HERO_DAMAGE, &GameLayer::onSprinkleHeroDamaged},
    {MSG_SKULL_WEIGHT_DAMAGE, &GameLayer::onWeightHeroDamaged},
    {MSG_MENT1_HERO_DAMAGE, &GameLayer::onMonsterHeroDamaged},
    {MSG_BULLET_HERO_DAMAGE, &GameLayer::onMonsterHeroDamaged},
    {MSG_BAT_HERO_DAMAGE, &GameLayer::onMonsterHeroDamaged},
    {MSG_SMOKE_HERO_DAMAGE, &GameLayer::onSprinkleHeroDamaged},
    {MSG_SKELETON_HERO_DAMAGE, &GameLayer::onMonsterHeroDamaged},
    {MSG_BONE_HERO_DAMAGE, &GameLayer::onMonsterHeroDamaged},
    {MSG_GHOST_HERO_DAMAGE, &GameLayer::onMonsterHeroDamaged},
    {MSG_FIRE_HERO_DAMAGE, &GameLayer::onFireHeroDamaged},
    {MSG_PRESS_KICK, &GameLayer::onKickPress},
    {MSG_KEY, &GameLayer::onKeyFound},
    {MSG_HELMET, &GameLayer::onHelmetFound},
    {MSG_BOOTS, &GameLayer::onBootsFound},
    {MSG_POISON, &GameLayer::onPoisonFound},
    {MSG_KLEVER, &GameLayer::onKleverFound},
    {MSG_KNIFE, &GameLayer::onKnifeFound},
    {MSG_ARMOR, &GameLayer::onArmorFound},
    {MSG_COIN, &GameLayer::onCoinFound},
    {MSG_BROTHER, &GameLayer::onBrotherFound},
    {MSG_FULL_EXP, &GameLayer::onExpFull},
    {MSG_HERO_OUT_FROM_SKULLDOOR, &GameLayer::onHeroOutFromSkullDoor},
    {MSG_LOCK_OPEN, &GameLayer::onLockOpen},
    {MSG_BOOTS_BLINK, &GameLayer::onBootsBlink},
    {MSG_ARMOR_BLINK, &GameLayer::onArmorBlink},
    {MSG_KNIFE_BLINK, &GameLayer::onKnifeBlink},
    {MSG_HELMET_BLINK, &GameLayer::onHelmetBlink},
    {MSG_KEY_END, &GameLayer::onKeyEnd},
    {MSG_KNIFE_END, &GameLayer::onKnifeEnd},
    {MSG_ARMOR_END, &GameLayer::onArmorEnd},
    {MSG_HELMET_END, &GameLayer::onHelmetEnd},
    {MSG_BOOTS_END, &GameLayer::onBootsEnd},
    {MSG_SKULL_TO_BOOMDEATH, &GameLayer::onBoomDeathSkull},
    {MSG_BAT_TO_BOOMDEATH, &GameLayer::onBoomDeathBat},
    {MSG_SCORP_TO_BOOMDEATH, &GameLayer::onBoomDeathScorp},
    {MSG_FROG_TO_BOOMDEATH, &GameLayer::onBoomDeathFrog},
    {MSG_SKELETON_TO_BOOMDEATH, &GameLayer::onBoomDeathSkeleton},
    {MSG_MENT1_TO_FAILED, &GameLayer::onFaildeMent1},
    {MSG_MENT1_TO_BOILED, &GameLayer::onBoiledMent1},
    {MSG_MENT2_TO_FAILED, &GameLayer::onFaildeMent2},
    {MSG_MENT2_TO_BOILED, &GameLayer::onBoiledMent2},
    {MSG_GHOST_TO_BOILED, &GameLayer::onBoiledGhost},
    {MSG_GO_ANOTHER_LEVEL, &GameLayer::onGoToAnotherLevel},
    {MSG_TERMINATE, &GameLayer::onTerminate},
};
}  // namespace

void GameLayer::initGame() {
    // Play starts once for each layer, and not at all when init found the level broken.
    if (gameStarted || levelBroken) return;
    // Must stop here, as its remaining steps would compete with the first frames of play.
    unschedule("warm");
    gameStarted = true;
    Utils* u = Utils::sharedUtils();
    removeChildByTag(kTitleTag, true);
    removeChildByTag(kBriefTag, true);
    // Order -10 draws the map behind the actors added below.
    addChild(mapManager.get(), -10);

    setBackKeyEnabled(true);
    u->brothersFound = 0;
    // Copied for this attempt: damageGate reads the flag from Utils, and onExit clears both it and
    // the stored one.
    u->isImmortal = TAGameData::sharedGameData()->isImmortality();
    isLeavingLevel = false;
    gameOver.reset();

    Vec2 spawn = mapManager->getHeroMapPos();
    player = Hero::create(this, spawn.x, spawn.y, mapManager.get());
    // Nothing that needs the hero exists yet, neither population nor observers nor HUD, so the
    // layer can leave as init does for a broken map.
    if (!player) {
        ENG_LOGE("level %s: the hero could not be made; back to the main menu", u->levelFile.c_str());
        levelBroken = true;
        scheduleOnce(
            "leave", [](double) { Utils::sharedUtils()->goToIntro(); }, 0.0);
        return;
    }
    Size hs = player->getContentSize();
    // The spawn point marks the hero's corner, so half his size is added: a spawn at x 450 and a
    // hero 40 wide give 470.
    player->setPosition(spawn.x + hs.width / 2, spawn.y + hs.height / 2);
    // Kept because the hero moves on: borders falls back on it without a hero, and lookAtRoom uses
    // it to find the spawn's room.
    startPosition = player->getPosition();

    // From here on each group of actors is given the layer, the map and the hero, so this cannot
    // move above the hero's creation.
    createSprinkles();
    createSkulls();
    createStoneFalls();
    createWeights();
    createItems();
    createPristonDoors();
    createSkullDoor();
    createMent1();
    createMent2();
    createGhost();
    createSmoke();
    createBat();
    createWaterFalls();
    createFrog1();
    createScorp1();
    createCoin();
    createSkeletons();
    createLevelDoor();
    createFire();

    NotificationCenter& bus = NotificationCenter::instance();
    // Registered after the population, so the layer hears nothing that is posted while the actors
    // are being made.
    for (const Observation& o : kObservations) bus.addObserver(this, o.handler, o.message);

    // borders works out the room around the hero and its view point; the next line moves the layer
    // there.
    borders();
    setViewPoint(viewPoint);

    hud = TAMainHUD::create(player);
    if (hud && pMyScene) pMyScene->addChild(hud, 0);
    // Game over has paused the engine under its own menu, and the level door's announcement
    // holds the world for its 2.5 s: no pause opens over either, nor resumes what they stopped.
    if (hud) hud->setPauseAllowed([this] { return !gameOver.isShown() && !levelDoor.isShowing(); });

    // Equipment bought in the shop goes on as if it had been picked up.
    TAGameData* data = TAGameData::sharedGameData();
    // After the HUD, so that the item panel can show the pieces. These overloads take no sender
    // and so give no sound and no score.
    if (data->isHelmetEx()) onHelmetFound();
    if (data->isArmorEx()) onArmorFound();
    if (data->isBootsEx()) onBootsFound();
    if (data->isKnifeEx()) onKnifeFound();

    u->playGameMusic();
    if (hud) hud->setPanelScreenRGB(u->levelColor.r, u->levelColor.g, u->levelColor.b);
    // Comes last, so the first update finds hero, room bounds and HUD in place.
    scheduleUpdate();
}

// ---- camera ----

void GameLayer::borders() {
    Utils* u = Utils::sharedUtils();
    const float RW = u->roomWidth, RH = u->roomHeight;
    Size win = Director::instance().getWinSize();
    // Half of what the window leaves over around a room: a window of 1136 x 640 and a room of 900
    // x 540 give margins of 118 and 50.
    screenMargin = Vec2((win.width - RW) * 0.5f, (win.height - RH) * 0.5f);
    const float MH = mapManager && mapManager->getTileMap() ? mapManager->getTileMap()->getMapSize().height *
                                                                  mapManager->getTileMap()->getTileSize().height
                                                            : 0.f;
    Vec2 h = player ? player->getPosition() : startPosition;
    // Cutting off the fraction gives the room's column: with rooms 900 wide, a hero at x 1000 is
    // in column 1, from 900 to 1800.
    u->roomLeft = float(int(RW * float(int(h.x / RW))));
    u->roomRight = u->roomLeft + RW;
    // Rows count from the top of the map while y grows upwards, hence the distance from MH. On a
    // map 1080 high with rooms of 540, y 200 lies 880 below the top, so the row is 1, the room's
    // top 540 and its bottom 0.
    u->roomTop = float(int(MH - RH * float(int((MH - h.y) / RH))));
    u->roomBottom = u->roomTop - RH;
    viewPoint = Vec2(u->roomRight - RW * 0.5f, u->roomBottom + RH * 0.5f);
}

// The camera is the layer itself: to look at a point further right, the layer moves left by the
// same amount.
void GameLayer::setViewPoint(Vec2 p) {
    Size win = Director::instance().getWinSize();
    const float WW = win.width, WH = win.height;
    float MW = 0, MH = 0;
    if (mapManager && mapManager->getTileMap()) {
        Size ms = mapManager->getTileMap()->getMapSize(), ts = mapManager->getTileMap()->getTileSize();
        MW = ms.width * ts.width;
        MH = ms.height * ts.height;
    }
    // The clamp gets the window's and the map's size; without a map the latter is zero. The result
    // is held in whole points.
    const int X = screen::clampView(p.x, WW, MW), Y = screen::clampView(p.y, WH, MH);
    setPosition(WW * 0.5f + screenMargin.x - float(X), WH * 0.5f - screenMargin.y - float(Y));
}

namespace {
// Callers set the new room's bounds in Utils first, so that whoever hears these messages can judge
// by the new room.
void wakeRoom(Ref* layer) {
    NotificationCenter::instance().post(MSG_WAKEUP, layer);
    NotificationCenter::instance().post(MSG_SLEEP, layer);
}
bool oneOf(TMoveStatus s, std::initializer_list<TMoveStatus> set) {
    for (TMoveStatus t : set)
        if (s == t) return true;
    return false;
}
}  // namespace

bool GameLayer::lookAtRoom(int column, int row) {
    if (!player || !mapManager || !mapManager->getTileMap()) return false;
    Utils* u = Utils::sharedUtils();
    const Size ms = mapManager->getTileMap()->getMapSize();
    // A room's size in cells of 45 points: 900 points make 20 cells. On a map 60 cells wide column
    // 2 ends at 60 and is accepted, while column 3 would need 80 and is refused.
    const int cellsX = int(u->roomWidth) / 45, cellsY = int(u->roomHeight) / 45;
    if (column < 0 || row < 0 || (column + 1) * cellsX > int(ms.width) || (row + 1) * cellsY > int(ms.height))
        return false;
    // The first open cell over a wall, from the room's top-left (the bottom row of the map's
    // lowest rooms is never in sight), unless the spawn is in the room.
    const Size hs = player->getContentSize();
    // Row numbers grow downwards here, so j + 1 is the floor under the cell and j - 1 the space
    // over it, which must not be wall either.
    auto free = [&](int i, int j) {
        MapManager& m = *mapManager;
        return !m.isIJ({i, j}, MO_WALL) && !m.isIJ({i, j}, MO_SEA) && !m.isIJ({i, j}, MO_STAIR) &&
               m.isIJ({i, j + 1}, MO_WALL) && !m.isIJ({i, j - 1}, MO_WALL);
    };
    PointIJ spot{-1, -1};
    PointIJ spawn = mapManager->getIJForPosition(startPosition);
    // Whole division turns a cell into its room: with 20 cells to a room, cell 25 is in column 1.
    if (spawn.i / cellsX == column && spawn.j / cellsY == row) spot = spawn;
    // Goes row by row; the test on spot.i in both loops ends the search at the first fitting cell
    // and skips it when the spawn was taken.
    for (int j = row * cellsY; j < (row + 1) * cellsY && spot.i < 0; ++j)
        for (int i = column * cellsX; i < (column + 1) * cellsX && spot.i < 0; ++i)
            if (free(i, j)) spot = {i, j};
    // A room without a fitting cell leaves the hero where he is, but the view still moves there.
    if (spot.i >= 0) {
        Vec2 c = mapManager->getPositionForIJ(spot);
        player->status = MS_STAY;
        // 22.5 is half a cell: it leads from the cell's centre to its corner, and half the hero's
        // size leads back to his own centre, as at the spawn.
        player->setPosition(c.x - 22.5f + hs.width / 2, c.y - 22.5f + hs.height / 2);
    }
    const float MH = ms.height * mapManager->getTileMap()->getTileSize().height;
    u->roomLeft = u->roomWidth * float(column);
    u->roomRight = u->roomLeft + u->roomWidth;
    u->roomTop = MH - u->roomHeight * float(row);
    u->roomBottom = u->roomTop - u->roomHeight;
    viewPoint =
        Vec2(u->roomRight - u->roomWidth * 0.5f + screenMargin.x, u->roomTop - u->roomHeight * 0.5f - screenMargin.y);
    setViewPoint(viewPoint);
    wakeRoom(this);
    return true;
}

void GameLayer::update(double dt) {
    Utils* u = Utils::sharedUtils();
    // Everything below stands still while the world is frozen or game over is up, the damage
    // cooldown included.
    if (u->isFrozen || gameOver.isShown() || !player) return;
    // Does not return: the rest of this update still runs, and isShown() stops the next ones.
    if (player->getLife() && player->getLife()->getBatteryPower() <= 0) initGameOverLayer();
    // The last step may carry it below zero, which is why damageGate asks whether it is greater
    // than zero.
    if (damageCooldown != 0) damageCooldown -= dt;

    const float RW = u->roomWidth, RH = u->roomHeight;
    const float mx = screenMargin.x, my = screenMargin.y;
    const Vec2 h = player->getPosition();
    const TMoveStatus s = player->status;

    // Being over the border is not enough: the hero's status must also fit the direction.
    // Otherwise a hero on the border line could throw the view to and fro.
    if (h.y < u->roomBottom && oneOf(s, {MS_STAY, MS_DOWN, MS_JUMP_LEFT, MS_JUMP_RIGHT, MS_FALLING})) {
        u->roomTop = u->roomBottom;
        u->roomBottom = u->roomTop - RH;
        viewPoint.y = u->roomTop - RH * 0.5f - my;
        setViewPoint(viewPoint);
        wakeRoom(this);
    } else if (h.y > u->roomTop && oneOf(s, {MS_UP, MS_JUMP_LEFT, MS_JUMP_RIGHT})) {
        // The old top becomes the new bottom before roomTop is overwritten; the other three
        // directions keep the same order. A room from 0 to 540 becomes one from 540 to 1080.
        u->roomBottom = u->roomTop;
        u->roomTop = u->roomBottom + RH;
        viewPoint.y = u->roomTop - RH * 0.5f - my;
        setViewPoint(viewPoint);
        wakeRoom(this);
    }

    // A separate test and not an else, because a jump across a room's corner can change the row
    // and the column in one update.
    if (h.x > u->roomRight && oneOf(s, {MS_RIGHT, MS_JUMP_RIGHT, MS_PUSHED_RIGHT})) {
        u->roomLeft = u->roomRight;
        u->roomRight = u->roomRight + RW;
        // The margin added here is the one setViewPoint adds again before it subtracts the view
        // point, so the two cancel out and the room's centre lands in the middle of the window, as
        // long as the clamp does not step in.
        viewPoint.x = u->roomRight - RW * 0.5f + mx;
        setViewPoint(viewPoint);
        wakeRoom(this);
    } else if (h.x < u->roomLeft && oneOf(s, {MS_LEFT, MS_JUMP_LEFT, MS_PUSHED_LEFT})) {
        u->roomRight = u->roomLeft;
        u->roomLeft = u->roomLeft - RW;
        viewPoint.x = u->roomLeft + RW * 0.5f + mx;
        setViewPoint(viewPoint);
        wakeRoom(this);
    }

    // The change of level waits for this point instead of happening inside the message handler
    // that asked for it. Update is stopped first, so that it is asked for once. levelFile names
    // the level to go to; an empty name means there is none left.
    if (isLeavingLevel) {
        unscheduleUpdate();
        if (!u->levelFile.empty()) u->goToLevel(u->levelFile);
        else u->goToFinish();
    }
}

// The HUD's pause button comes the same way: the HUD asks the layer whether a pause may open.
void GameLayer::onBackKey() {
    if (hud) hud->onPause();
}

// Stops the layer's own actions and timers before its children go, so that none of them runs on a
// cleared layer.
void GameLayer::clearAll() {
    stopAllActions();
    unscheduleAllCallbacks();
    removeAllChildren(true);
}

void GameLayer::visit(Renderer& renderer, const Affine& parentTransform, float parentOpacity) {
    // The HUD's frame, drawn over the level, hides all of it but the room window: the rest of
    // the map is not drawn at all.
    // The intro's frames have time to spare: the driver gets the pipeline states of play ready,
    // if the splash has not (a run started in a level).
    if (!hud) renderer.warmPipelines();
    // No window without a HUD, as during the intro, or when fill saving is off; the layer is then
    // drawn whole.
    const std::optional<Rect> window = hud && Renderer::isFillSaving() ? hud->getRoomWindow() : std::nullopt;
    if (!window) {
        InputEnabled<Layer>::visit(renderer, parentTransform, parentOpacity);
        return;
    }
    const std::optional<Rect> outer = renderer.getClip();
    Rect clip = *window;
    // Keeps the part common to both clips: a window from x 100 to 1000 within an outer clip from 0
    // to 800 gives 100 to 800. Where they do not meet, max gives a size of zero instead of a
    // negative one.
    if (outer) {
        const float x0 = std::max(clip.getMinX(), outer->getMinX()), y0 = std::max(clip.getMinY(), outer->getMinY());
        const float x1 = std::min(clip.getMaxX(), outer->getMaxX()), y1 = std::min(clip.getMaxY(), outer->getMaxY());
        clip = Rect(x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0));
    }
    renderer.setClip(clip);
    InputEnabled<Layer>::visit(renderer, parentTransform, parentOpacity);
    // Put back as it was, or the nodes drawn after this layer, the HUD among them, would be cut to
    // the room window.
    renderer.setClip(outer);
}

void GameLayer::onExit() {
    InputEnabled::onExit();
    // The HUD is a child of the scene and may still be there when the layer is not, so the
    // callback that holds this layer has to go.
    if (hud) hud->setPauseAllowed(nullptr);
    clearAll();
    // Without this the notification centre would go on calling handlers on a layer that has left.
    NotificationCenter::instance().removeAllObservers(this);
    // Bought immortality lasts for one attempt at one level.
    Utils::sharedUtils()->isImmortal = false;
    TAGameData::sharedGameData()->setImmortality(false);
}

void GameLayer::onTerminate(Ref*) {}

// ---- population ----

void GameLayer::createSprinkles() { LevelPopulation::sprinkles(this, mapManager.get(), player); }
// Each of these functions passes the layer as parent, the map and the hero on to LevelPopulation,
// where the work is done.
void GameLayer::createSkulls() { LevelPopulation::skulls(this, mapManager.get(), player); }
void GameLayer::createStoneFalls() { LevelPopulation::stoneFalls(this, mapManager.get(), player); }
void GameLayer::createWeights() { LevelPopulation::weights(this, mapManager.get(), player); }
void GameLayer::createItems() { LevelPopulation::items(this, mapManager.get(), player); }
void GameLayer::createPristonDoors() { LevelPopulation::pristonDoors(this, mapManager.get(), player); }
void GameLayer::createSkullDoor() { LevelPopulation::skullDoors(this, mapManager.get(), player); }
void GameLayer::createMent1() { LevelPopulation::ment1(this, mapManager.get(), player); }
void GameLayer::createMent2() { LevelPopulation::ment2(this, mapManager.get(), player); }
void GameLayer::createGhost() { LevelPopulation::ghosts(this, mapManager.get(), player); }
void GameLayer::createSmoke() { LevelPopulation::smoke(this, mapManager.get(), player); }
void GameLayer::createBat() { LevelPopulation::bats(this, mapManager.get(), player); }
void GameLayer::createWaterFalls() { LevelPopulation::waterFalls(this, mapManager.get(), player, false); }
void GameLayer::createFrog1() { LevelPopulation::frogs(this, mapManager.get(), player); }
void GameLayer::createScorp1() { LevelPopulation::scorps(this, mapManager.get(), player); }
void GameLayer::createCoin() { LevelPopulation::coins(this, mapManager.get(), player); }
void GameLayer::createSkeletons() { LevelPopulation::skeletons(this, mapManager.get(), player); }
void GameLayer::createLevelDoor() { LevelPopulation::levelDoors(this, mapManager.get(), player); }
void GameLayer::createFire() { LevelPopulation::fires(this, mapManager.get(), player); }

// ---- damage ----

bool GameLayer::damageGate() const { return player && !Utils::sharedUtils()->isImmortal && !(damageCooldown > 0); }

// Checks nothing itself: hurt calls it after damageGate, which has made sure that there is a hero.
void GameLayer::takeHit(float loss, bool all) {
    Utils::sharedUtils()->play_OOPS_Effect();
    player->damageIndicate();
    CBattery* life = player->getLife();
    float left = life->getBatteryPower() - loss;
    // A hit that takes all, or leaves nothing, sets zero exactly: power 20 less 25 gives 0 and not
    // -5. update finds the empty battery and ends the game.
    life->setCurrentPower(all || !(left > 0) ? 0.f : left);
    NotificationCenter::instance().post(MSG_SHOW_PANEL, this);
    // Until update has counted this down, hurt turns every further hit away.
    damageCooldown = tuning::kDamageCooldown;
}

// The shelters are tried in their order and each uses a charge, so a helmet that absorbs a stone
// leaves the armour untouched.
void GameLayer::hurt(const tuning::Damage& hit) {
    // Asked before the shelters, so that no helmet or armour charge is spent on a hit the hero
    // would not feel. A hit that a shelter absorbs returns before takeHit and so starts no
    // cooldown here.
    if (!damageGate()) return;
    if (hit.doorShelters && player->getInDoor()) return;
    if (hit.helmetShields && player->minusHelmet()) return;
    if (hit.armorShields && player->minusArmor()) return;
    takeHit(hit.loss, hit.takesAll);
}

// These handlers differ only in their tuning record, which says how much is lost and what protects
// against it.
void GameLayer::onMonsterHeroDamaged(Ref*) { hurt(tuning::kMonsterHit); }
void GameLayer::onStoneHeroDamaged(Ref*) { hurt(tuning::kStoneHit); }
void GameLayer::onSprinkleHeroDamaged(Ref*) { hurt(tuning::kDropHit); }
void GameLayer::onFireHeroDamaged(Ref*) { hurt(tuning::kFireHit); }
void GameLayer::onWeightHeroDamaged(Ref*) { hurt(tuning::kCrushing); }

void GameLayer::onExpFull(Ref*) {
    if (!player) return;
    NotificationCenter::instance().post(MSG_SHOW_PANEL, this);
    CBattery* life = player->getLife();
    float d = life->getMaxPower() - life->getBatteryPower();
    // At full life nothing is used up, so the experience stays for later. Otherwise it drops to
    // zero and life rises up to its maximum: with a heal of 20 and a maximum of 100, 60 becomes 80
    // and 95 becomes 100.
    if (d > 0) {
        player->getExp()->setCurrentPower(0);
        const float heal = tuning::kFullExperienceHeal;
        life->setCurrentPower(d > heal ? life->getBatteryPower() + heal : life->getMaxPower());
    }
}

// ---- pick-ups ----

#define PICKUP_ITEM(fn)                            \
    if (!sender) {                                 \
        eng::reportAssert(__FILE__, fn, __LINE__); \
        return;                                    \
    }                                              \
    Item* item = dynamic_cast<Item*>(sender);      \
    if (!item || !player) return;

// The common end of a pick-up. The item may be gone when this returns, so callers must read what
// they need from it first.
void GameLayer::takeItem(Node* item, void (Utils::*sound)(), int points, bool panel) {
    (Utils::sharedUtils()->*sound)();
    // Reads the item's position, so it has to come before the removal below.
    scoreEffect(item->getPosition(), points);
    if (panel) NotificationCenter::instance().post(MSG_SHOW_PANEL, this);
    item->stopAllActions();
    item->unscheduleUpdate();
    item->removeFromParent(true);
}

void GameLayer::onHelmetFound(Ref* sender) {
    // The macro declares item for the rest of the function. It reports a missing sender and
    // returns quietly when the sender is no item or there is no hero.
    PICKUP_ITEM("onHelmetFound");
    // A hero who still has a helmet leaves this one lying, so it can be fetched once the first is
    // used up.
    if (player->getIsHelmet()) return;
    takeItem(item, &Utils::play_COIN2, tuning::kEquipmentScore);
    // The overload without a sender does the equipping, the same as for a helmet bought in the
    // shop.
    onHelmetFound();
}

void GameLayer::onArmorFound(Ref* sender) {
    PICKUP_ITEM("onArmorFound");
    if (player->getIsArmor()) return;
    takeItem(item, &Utils::play_COIN2, tuning::kEquipmentScore);
    onArmorFound();
}

void GameLayer::onKnifeFound(Ref* sender) {
    PICKUP_ITEM("onKnifeFound");
    if (player->getIsKnife()) return;
    takeItem(item, &Utils::play_COIN2, tuning::kEquipmentScore);
    onKnifeFound();
}

void GameLayer::onBootsFound(Ref* sender) {
    PICKUP_ITEM("onBootsFound");
    if (player->getIsBoots()) return;
    // Takes the boots away first; the call below then changes the hero's speed, jump and walking
    // animation.
    takeItem(item, &Utils::play_COIN2, tuning::kEquipmentScore);
    onBootsFound();
}

void GameLayer::onKeyFound(Ref* sender) {
    PICKUP_ITEM("onKeyFound");
    if (player->getIsKey()) return;
    // Read before takeItem for the same reason as the action below it.
    bool creates = item->getCanCreate();
    TItemAction action = item->getAction();  // a copy: the item is gone before it is used
    takeItem(item, &Utils::play_COIN2, tuning::kKeyScore);
    if (creates) ItemCreator::createByAction(this, action, player, mapManager.get());
    player->setIsKey(true);
    if (hud) hud->addKey();
}

void GameLayer::onPoisonFound(Ref* sender) {
    PICKUP_ITEM("onPoisonFound");
    CBattery* life = player->getLife();
    float deficit = life->getMaxPower() - life->getBatteryPower();
    // With full life the potion stays where it is and is not wasted.
    if (!(deficit > 0)) return;
    takeItem(item, &Utils::play_COIN2, tuning::kPotionScore);
    const float heal = tuning::kPotionHeal;
    // Never above the maximum: with a heal of 30 and a maximum of 100, 50 becomes 80 and 90
    // becomes 100.
    life->setCurrentPower(deficit > heal ? life->getBatteryPower() + heal : life->getMaxPower());
}

void GameLayer::onKleverFound(Ref* sender) {
    PICKUP_ITEM("onKleverFound");
    CBattery* life = player->getLife();
    if (!(life->getMaxPower() - life->getBatteryPower() > 0)) return;
    takeItem(item, &Utils::play_DIAMOND_Effect, tuning::kCloverScore);
    // Unlike the potion this fills life completely, however little was left.
    life->setCurrentPower(life->getMaxPower());
}

void GameLayer::onBrotherFound(Ref* sender) {
    PICKUP_ITEM("onBrotherFound");
    Utils* u = Utils::sharedUtils();
    // Nothing happens beyond the limit, so the test for equality below comes true once in a level.
    if (u->brothersFound >= tuning::kBrothersPerLevel) return;
    u->play_DIAMOND_Effect();
    scoreEffect(item->getPosition(), tuning::kBrotherScore);
    NotificationCenter::instance().post(MSG_SHOW_PANEL, this);
    if (hud) hud->addHead();
    // Counted before the comparison, so the last brother himself brings up the door.
    ++u->brothersFound;
    item->stopAllActions();
    item->unscheduleUpdate();
    item->removeFromParent(true);
    if (u->brothersFound == tuning::kBrothersPerLevel) {
        NotificationCenter::instance().post(MSG_ALL_BROTHERS_FOUND, this);
        showLevelDoorBegin();
    }
}

void GameLayer::onCoinFound(Ref* sender) {
    if (!sender) {
        eng::reportAssert(__FILE__, "onCoinFound", __LINE__);
        return;
    }
    Coin* coin = dynamic_cast<Coin*>(sender);
    if (!coin) return;
    Utils* u = Utils::sharedUtils();
    u->play_COIN1();
    int n = coin->getCoins();
    // The coins count twice: n is added to the score in here and to the balance on the next line.
    scorePicEffect(coin->getPosition(), "coin.png", n);
    u->coins = Utils::addToBalance(u->coins, n);
    // Stored with each coin, so what was collected does not depend on finishing the level.
    TAGameData::sharedGameData()->setCoins(u->coins);
    coin->toBoomDeath();
    // Shown after the balance has changed, so that the HUD can pick up the new amount.
    if (hud) hud->showCoins();
}

void GameLayer::onLockOpen(Ref* sender) {
    if (!sender) {
        eng::reportAssert(__FILE__, "onLockOpen", __LINE__);
        return;
    }
    Lock* lock = dynamic_cast<Lock*>(sender);
    if (!lock) return;
    Utils::sharedUtils()->play_LOCK_Effect();
    scoreEffect(lock->getPosition(), tuning::kLockScore);
    ENG_LOGI("Tumblekin onLockOpen lock->canCreate=%d", lock->getCanCreate() ? 1 : 0);
    const TItemAction& r = lock->getAction();
    // Something appears only if the lock allows it, the type does not come after kLastLockedType
    // in TItemType's order, and a sprite is named. The order of that enum is therefore part of
    // this rule.
    if (lock->getCanCreate() && int(r.type) <= int(tuning::kLastLockedType) && !r.spriteName.empty()) {
        ENG_LOGI("Tumblekin onLockOpen spriteName = %s", r.spriteName.c_str());
        // Passes a copy, since r only refers to the action kept inside the lock.
        ItemCreator::createByAction(this, TItemAction(r), player, mapManager.get());
    }
}

void GameLayer::onHeroOutFromSkullDoor(Ref* sender) {
    // Also turns away a null sender, for which the cast gives null.
    SkullDoor* door = dynamic_cast<SkullDoor*>(sender);
    if (!door || !mapManager || !mapManager->getTileMap()) return;
    Utils* u = Utils::sharedUtils();
    u->play_GODOOR();
    const float RW = u->roomWidth, RH = u->roomHeight;
    const float mx = screenMargin.x, my = screenMargin.y;
    const float th = mapManager->getTileMap()->getTileSize().height;
    const float MH = mapManager->getTileMap()->getMapSize().height * th;
    PointIJ room = door->getToRoom();
    // The door names its room by the cell of its corner, and the tile height serves for both axes,
    // so tiles have to be square. Cell 20 with tiles of 45 gives 900. The margin is added only for
    // the cut to whole points and then taken off again.
    u->roomLeft = float(int(float(room.i) * th + mx)) - mx;
    u->roomRight = float(int(float(room.i) * th + mx)) + RW - mx;
    // Rows count down from the top of the map: with a map 1080 high, row 12 and tiles of 45 the
    // room's top is 1080 - 540 = 540.
    u->roomTop = float(int(MH - float(room.j) * th));
    u->roomBottom = u->roomTop - RH;
    // Builds the room's centre with the same margin signs as update, so a walk out of this room
    // goes on from a matching view point.
    viewPoint = Vec2(RW * 0.5f + u->roomLeft + mx, RH * 0.5f + u->roomBottom - my);
    setViewPoint(viewPoint);
    NotificationCenter::instance().post(MSG_WAKEUP, this);
    NotificationCenter::instance().post(MSG_SLEEP, this);
    // Released only when the new room is set and its actors have been told.
    u->activeDoor = nullptr;
}

#undef PICKUP_ITEM

// ---- the knife and defeated monsters ----

void GameLayer::onKickPress(Ref*) {
    if (player) Knife::throwFor(this, player, mapManager.get());
}

// Callers reward first and only then start the monster's end, because the score flies up from
// where the monster still stands.
void GameLayer::rewardDefeat(Node* enemy, const tuning::Reward& reward) {
    Utils::sharedUtils()->play_KICK_Effect();
    if (player) {
        CBattery* exp = player->getExp();
        exp->setCurrentPower(exp->getBatteryPower() + reward.experience);  // beyond the maximum it is lost
    }
    // Outside the test for the hero: the score counts even without one, and only the experience
    // needs his battery.
    scoreEffect(enemy->getPosition(), reward.score);
}

void GameLayer::onBoomDeathSkull(Ref* sender) {
    // As in the handlers below, the cast turns away a null sender or one of another class, which
    // then brings no reward.
    if (auto* m = dynamic_cast<Skull*>(sender)) {
        rewardDefeat(m, tuning::kSkullDefeated);
        m->toBoomDeath();
    }
}
void GameLayer::onBoomDeathScorp(Ref* sender) {
    if (auto* m = dynamic_cast<Scorp*>(sender)) {
        rewardDefeat(m, tuning::kScorpDefeated);
        m->toBoomDeath();
    }
}
void GameLayer::onBoomDeathFrog(Ref* sender) {
    if (auto* m = dynamic_cast<Frog*>(sender)) {
        rewardDefeat(m, tuning::kFrogDefeated);
        m->toBoomDeath();
    }
}
void GameLayer::onBoomDeathBat(Ref* sender) {
    if (auto* m = dynamic_cast<Bat*>(sender)) {
        rewardDefeat(m, tuning::kBatDefeated);
        m->toBoomDeath();
    }
}
void GameLayer::onBoomDeathSkeleton(Ref* sender) {
    if (auto* m = dynamic_cast<Skeleton*>(sender)) {
        rewardDefeat(m, tuning::kSkeletonDefeated);
        m->toBoomDeath();
    }
}

void GameLayer::onFaildeMent1(Ref* sender) {
    if (auto* m = dynamic_cast<Ment1*>(sender)) {
        // Both ends of this monster, failed and boiled, pay the same reward; only the call after
        // it differs.
        rewardDefeat(m, tuning::kMent1Defeated);
        m->goFailed();
    }
}
void GameLayer::onBoiledMent1(Ref* sender) {
    if (auto* m = dynamic_cast<Ment1*>(sender)) {
        rewardDefeat(m, tuning::kMent1Defeated);
        m->goBoiled();
    }
}
void GameLayer::onFaildeMent2(Ref* sender) {
    if (auto* m = dynamic_cast<Ment2*>(sender)) {
        rewardDefeat(m, tuning::kMent2Defeated);
        m->goFailed();
    }
}
void GameLayer::onBoiledMent2(Ref* sender) {
    if (auto* m = dynamic_cast<Ment2*>(sender)) {
        rewardDefeat(m, tuning::kMent2Defeated);
        m->goBoiled();
    }
}
void GameLayer::onBoiledGhost(Ref* sender) {
    if (auto* g = dynamic_cast<Ghost*>(sender)) {
        // The ghost has its own reward but follows the same order: first the reward, then its end.
        rewardDefeat(g, tuning::kGhostDefeated);
        g->goBoiled();
    }
}

// ---- equipment worn out ----

void GameLayer::onHelmetBlink(Ref*) {
    // The four blink handlers only pass the warning on to the HUD; the hero's equipment stays as
    // it is.
    if (hud) hud->onHelmetBlink();
}
void GameLayer::onBootsBlink(Ref*) {
    if (hud) hud->onBootsBlink();
}
void GameLayer::onKnifeBlink(Ref*) {
    if (hud) hud->onKnifeBlink();
}
void GameLayer::onArmorBlink(Ref*) {
    if (hud) hud->onArmorBlink();
}

void GameLayer::onKeyEnd(Ref*) {
    // The key has no stored flag to clear, as it is not sold in the shop.
    if (player) player->setIsKey(false);
    if (hud) hud->removeKey();
}

void GameLayer::onHelmetEnd(Ref*) {
    if (hud) hud->removeFromItemPanel(tuning::kHelmet.type);
    TAGameData::sharedGameData()->setHelmetEx(false);  // a bought piece is gone once used up
}

void GameLayer::onArmorEnd(Ref*) {
    // Like the helmet: the icon goes from the panel, and the stored flag is cleared so that the
    // next level does not start with the armour on.
    if (hud) hud->removeFromItemPanel(tuning::kArmor.type);
    TAGameData::sharedGameData()->setArmorEx(false);
}

void GameLayer::onKnifeEnd(Ref*) {
    if (hud) hud->removeFromItemPanel(tuning::kKnife.type);
    TAGameData::sharedGameData()->setKnifeEx(false);
}

void GameLayer::onBootsEnd(Ref*) {
    if (hud) hud->removeFromItemPanel(tuning::kBoots.type);
    // Cleared before the test for the hero, so a bought pair counts as used up even without him.
    TAGameData::sharedGameData()->setBootsEx(false);
    if (!player) return;
    // Takes back what onBootsFound set. Speed, side step and animation delay go back to walking
    // together, or the steps would no longer match the movement.
    player->setIsBoots(false);
    player->setSpeed(tuning::kHero.walkSpeed);
    player->setDxJump(tuning::kHero.jumpSideStep);
    player->createGoAnimation(tuning::kHero.walkFrameDelay);
}

// ---- score ----

namespace {
constexpr Color3B kScoreColor{0, 255, 0};
}

// Takes a node without a parent and looks after it from here on: it is added above the actors,
// rises 200 points in one second while growing to double size, and is then removed.
void GameLayer::flyScore(Node* node, Vec2 point) {
    node->setPosition(point);
    addChild(node, 20);
    node->runAction(
        Sequence::create(Spawn::create(MoveTo::create(1.0, Vec2(point.x, point.y + 200)), ScaleTo::create(1.0, 2.0f)),
                         CallFunc::create([this, node] { onScoreFlyFinish(node); })));
}

void GameLayer::addScore(int n) {
    // Goes through Utils::addToBalance, like the coins, instead of a plain addition.
    setScore(Utils::addToBalance(getScore(), n));
    if (hud) hud->showScore(score);
}

void GameLayer::scoreEffect(Vec2 point, int n) {
    if (LabelBMFont* label = LabelBMFont::create(std::to_string(n), "fonts/f8_25sd.fnt")) {
        label->setColor(kScoreColor);
        flyScore(label, point);
    }
    // Stands outside the test, so a missing font costs the flying number but not the points.
    addScore(n);
}

void GameLayer::scorePicEffect(Vec2 point, const std::string& picture, int n) {
    if (Sprite* pic = Sprite::create(picture)) {
        if (LabelBMFont* label = LabelBMFont::create(std::to_string(n), "fonts/f8_25sd.fnt")) {
            label->setPosition(65, 20);
            label->setColor(kScoreColor);
            // As a child of the picture the number rises, grows and disappears with it, so
            // flyScore needs to handle one node only.
            pic->addChild(label);
        }
        flyScore(pic, point);
    }
    addScore(n);
}

void GameLayer::onScoreFlyFinish(Node* node) {
    if (node) node->removeFromParent(true);
}

// ---- bought equipment ----

void GameLayer::onHelmetFound() {
    // A hero who has one already gets no new charges, so two calls do not add up.
    if (!player || player->getIsHelmet()) return;
    player->setIsHelmet(true);
    player->setHelmetCount(tuning::kHelmet.charges);
    if (hud) hud->addToItemPanel(tuning::kHelmet.type);
}

void GameLayer::onArmorFound() {
    if (!player || player->getIsArmor()) return;
    player->setIsArmor(true);
    player->setArmorCount(tuning::kArmor.charges);
    if (hud) hud->addToItemPanel(tuning::kArmor.type);
}

void GameLayer::onBootsFound() {
    if (!player || player->getIsBoots()) return;
    player->setIsBoots(true);
    // These three belong together, and onBootsEnd sets each of them back; a further change made by
    // the boots needs its counterpart there.
    player->setSpeed(tuning::kHero.runSpeed);
    player->setDxJump(tuning::kHero.runJumpSideStep);
    player->createGoAnimation(tuning::kHero.runFrameDelay);
    // The boots' charges are counted in steps.
    player->setBootsStepsCount(tuning::kBoots.charges);
    if (hud) hud->addToItemPanel(tuning::kBoots.type);
}

void GameLayer::onKnifeFound() {
    if (!player || player->getIsKnife()) return;
    player->setIsKnife(true);
    player->setKnifeCount(tuning::kKnife.charges);
    if (hud) hud->addToItemPanel(tuning::kKnife.type);
}

// ---- endings ----

Node* GameLayer::overlayParent() const {
    // The HUD comes first because it stays fixed on the screen while this layer moves with the
    // camera. Without it the scene serves, and as a last resort the layer itself.
    if (hud) return hud;
    return pMyScene ? static_cast<Node*>(pMyScene) : const_cast<GameLayer*>(this);
}

void GameLayer::initGameOverLayer() {
    // An open pause is taken down first, so that two menus do not lie on top of each other.
    if (hud) hud->withdrawPause();
    gameOver.show(this, overlayParent());
}
void GameLayer::gameOverReplay() { gameOver.replay(); }
void GameLayer::gameOverExit() { gameOver.exit(); }

void GameLayer::showLevelDoorBegin() {
    // As for game over: the announcement must not begin under an open pause.
    if (hud) hud->withdrawPause();
    levelDoor.begin(this, overlayParent());
}
void GameLayer::showLevelDoorEnd() { levelDoor.end(); }

std::string GameLayer::leaderboardId(const std::string& levelFile) {
    for (int k = 1; k <= 6; ++k) {
        if (levelFile != "Lev" + std::to_string(k) + ".tmx") continue;
        // Set up with the leaderboard service; a setting so it can change without a new build.
        char fallback[32];
        // For "Lev3.tmx" the setting is called "leaderboardLev3", and this default ends in "03";
        // it is used when the setting is absent.
        std::snprintf(fallback, sizeof fallback, "tumblekin.level.%02d", k);
        return SettingsStore::instance().getString("leaderboardLev" + std::to_string(k), fallback);
    }
    // A file outside the six levels has no leaderboard, and onGoToAnotherLevel then sends nothing.
    return {};
}

void GameLayer::onGoToAnotherLevel(Ref*) {
    Utils* u = Utils::sharedUtils();
    // Uses finishedLevelFile, because update takes levelFile as the level to go to next; the score
    // belongs to the one just played.
    std::string id = leaderboardId(u->finishedLevelFile);
    if (u->signInRequested && !id.empty()) TAViewBridge::sharedBridge()->setScore(id, score);
    // Only raises the flag; the next update makes the change, outside the delivery of this
    // message.
    isLeavingLevel = true;
}
