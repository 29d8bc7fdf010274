// A level played headless: the intro, the start, the room camera with its wake-up and sleep, the
// arguments the population reads from the level file, broken levels, and the endings.
#include <gtest/gtest.h>

#include <filesystem>

#include "FixtureRoot.h"
#include "ShellFixture.h"
#include "enemies/Bat.h"
#include "enemies/Skull.h"
#include "hero/Hero.h"
#include "hero/Knife.h"
#include "hud/TAMainHUD.h"
#include "items/Coin.h"
#include "items/Item.h"
#include "items/ItemCreator.h"
#include "menus/Finish.h"
#include "menus/Intro.h"
#include "scene/GameLayer.h"
#include "scene/LevelObjects.h"
#include "shell/TAGameData.h"
#include "shell/TAViewBridge.h"
#include "shell/Tuning.h"
#include "shell/Utils.h"
#include "support/BusRecorder.h"
#include "support/TempDir.h"
#include "world/MapManager.h"
#include "engine/core/Director.h"
#include "engine/core/Files.h"
#include "engine/core/Notifications.h"
#include "engine/platform/HeadlessApp.h"
#include "engine/render/Texture.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

struct Level : ::testing::Test {
    test::TempDir root{"levels"};
    HeadlessApp app;
    test::BusRecorder ear;

    void SetUp() override {
        const fs::path fx = fixtures::dir();
        root.copyFiles(fx / "maps", {"meta.tsx", "meta.png"}, "Tiles/45");
        root.copyFiles(fx / "level", {"rooms.tmx", "nolevel.tmx"}, "Tiles/45");
        root.copyFiles(fx / "hero/batch", {"hero.png", "hero.plist"}, "batch");
        root.copyFiles(fx / "monsters/batch", {"enimes.png", "enimes.plist"}, "batch");
        root.copyFiles(fx / "items/batch", {"items.png", "items.plist"}, "batch");
        ASSERT_TRUE(Files::instance().setRoot(root.string()));
        Utils::sharedUtils()->isFrozen = false;
    }
    void TearDown() override {
        NotificationCenter::instance().removeAll();
        Director::instance().resume();
    }
    void listen() { ear.observe({"MSG_WAKEUP", "MSG_SLEEP"}); }
    GameLayer* game() {
        Scene* s = Director::instance().getRunningScene();
        if (!s) return nullptr;
        for (Node* n : s->getChildren())
            if (auto* g = dynamic_cast<GameLayer*>(n)) return g;
        return nullptr;
    }
    // Starts a level and runs its 3.7 s intro.
    GameLayer* play(const std::string& file) {
        Utils::sharedUtils()->goToLevel(file);
        app.step();
        app.stepFrames(222);
        return game();
    }
    Hero* hero() { return game() ? game()->getPlayer() : nullptr; }
};

}  // namespace

TEST_F(Level, TheIntroRunsThenTheHeroStandsAtTheSpawnPointWithTheFirstLevelObjectsTexts) {
    Utils::sharedUtils()->goToLevel("rooms.tmx");
    app.step();  // the scene's first frame
    app.stepFrames(220);
    ASSERT_NE(game(), nullptr);
    EXPECT_EQ(game()->getPlayer(), nullptr);  // 3.7 s of title and briefing first: 222 frames
    app.step();
    ASSERT_NE(hero(), nullptr);
    Utils* u = Utils::sharedUtils();
    EXPECT_EQ(u->levelTitle[0], "Two by two");  // only the first "Level" object counts
    EXPECT_EQ(u->levelTitle[1], "Два на два");
    EXPECT_EQ(u->levelColor, (Color3B{4, 20, 30}));         // 260 kept as its low byte
    EXPECT_FLOAT_EQ(hero()->getPositionX(), 90 + 15);       // the spawn corner plus half the hero
    EXPECT_FLOAT_EQ(hero()->getPositionY(), 630 + 31 - 6);  // placed, then its first falling step
    app.stepFrames(10);
    EXPECT_FLOAT_EQ(hero()->getPositionY(), 585 + 31);  // standing on the floor below the spawn point
    EXPECT_EQ(u->brothersFound, 0);
    EXPECT_FLOAT_EQ(u->roomLeft, 0);
    EXPECT_FLOAT_EQ(u->roomRight, 900);
    EXPECT_FLOAT_EQ(u->roomTop, 1080);
    EXPECT_FLOAT_EQ(u->roomBottom, 540);
    // Top-left room: the clamps put the map's corner at the screen's corner.
    EXPECT_EQ(game()->getPosition(), Vec2(568 + 118 - 568, 320 - 50 - 760));
}

TEST_F(Level, AMapReadAheadFromAnotherGameDataFolderIsNotTaken) {
    Utils::sharedUtils()->readLevelAhead("rooms.tmx");
    test::TempDir other{"levels-other"};
    other.copy(root.path(), "");
    std::string map = *Files::readPlainFile((other / "Tiles/45/rooms.tmx").string(), 1 << 20);
    map.replace(map.find("Two by two"), 10, "Three by three");
    other.write("Tiles/45/rooms.tmx", map);
    ASSERT_TRUE(Files::instance().setRoot(other.string()));
    ASSERT_NE(play("rooms.tmx"), nullptr);
    EXPECT_EQ(Utils::sharedUtils()->levelTitle[0], "Three by three");
}

TEST_F(Level, WalkingPastTheRoomsRightEdgeMovesTheCameraOneRoomWithOneWakeUpThenSleep) {
    ASSERT_NE(play("rooms.tmx"), nullptr);
    Hero* h = hero();
    h->setPosition(880, h->getPositionY());
    app.stepFrames(30);  // let him land
    listen();
    NotificationCenter::instance().post("MSG_PRESS_RIGHT");
    for (int i = 0; i < 20 && Utils::sharedUtils()->roomLeft == 0; ++i) app.step();
    Utils* u = Utils::sharedUtils();
    EXPECT_FLOAT_EQ(u->roomLeft, 900);
    EXPECT_FLOAT_EQ(u->roomRight, 1800);
    EXPECT_EQ(ear.names(), (std::vector<std::string>{"MSG_WAKEUP", "MSG_SLEEP"}));
    EXPECT_FLOAT_EQ(game()->getPositionX(), -546);  // X clamped to 1800 - 568 = 1232
}

TEST_F(Level, FallingBelowTheRoomMovesTheCameraDownButStandingOnAStairDoesNot) {
    ASSERT_NE(play("rooms.tmx"), nullptr);
    Hero* h = hero();
    Utils* u = Utils::sharedUtils();
    listen();
    h->setPosition(30 + 5 * 45, 700);  // above the pit
    for (int i = 0; i < 60 && u->roomTop == 1080; ++i) app.step();
    EXPECT_FLOAT_EQ(u->roomTop, 540);
    EXPECT_FLOAT_EQ(u->roomBottom, 0);
    EXPECT_EQ(ear.size(), 2u);

    // Back up in the top room's bounds, a hero standing on a stair below them moves nothing.
    u->roomTop = 1080;
    u->roomBottom = 540;
    ear.clear();
    h->setPosition(30 * 45 + 22, 300);
    h->status = MS_STAY_STAIR;
    app.step();
    EXPECT_FLOAT_EQ(u->roomBottom, 540);
    EXPECT_TRUE(ear.empty());
}

// The level checker keeps pick-ups out of what these views leave unseen: the frame's window is
// 900 x 540 at (118, 50), so the right column's room shows only up to 236 points short of its right
// edge, and the bottom row's only from 100 points above its floor.
TEST_F(Level, LookingAtARoomPlacesTheHeroInItAndTheCameraAsAfterWalkingIn) {
    ASSERT_NE(play("rooms.tmx"), nullptr);
    Utils* u = Utils::sharedUtils();
    struct View {
        int i, j;
        Vec2 layer;
    };
    for (const View& v :
         {View{0, 0, {118, -490}}, View{1, 0, {-546, -490}}, View{0, 1, {118, -50}}, View{1, 1, {-546, -50}}}) {
        SCOPED_TRACE(std::to_string(v.i) + "," + std::to_string(v.j));
        listen();
        ASSERT_TRUE(game()->lookAtRoom(v.i, v.j));
        EXPECT_EQ(ear.names(), (std::vector<std::string>{"MSG_WAKEUP", "MSG_SLEEP"}));
        ear.clear();
        ear.stop();
        EXPECT_FLOAT_EQ(u->roomLeft, 900.f * float(v.i));
        EXPECT_FLOAT_EQ(u->roomTop, 1080 - 540.f * float(v.j));
        EXPECT_EQ(game()->getPosition(), v.layer);
        app.stepFrames(30);  // he stands in the room, so the camera stays
        Vec2 h = hero()->getPosition();
        EXPECT_TRUE(h.x > u->roomLeft && h.x < u->roomRight && h.y > u->roomBottom && h.y < u->roomTop)
            << h.x << "," << h.y;
        EXPECT_EQ(game()->getPosition(), v.layer);
    }
    EXPECT_FALSE(game()->lookAtRoom(2, 0));
    EXPECT_FALSE(game()->lookAtRoom(0, -1));
}

TEST_F(Level, AJumpAcrossTheTopAndTheRightEdgeChangesBothInOneFrame) {
    ASSERT_NE(play("rooms.tmx"), nullptr);
    Hero* h = hero();
    Utils* u = Utils::sharedUtils();
    // Bounds drawn round the pit, so the jump can rise through the floor's gap.
    u->roomLeft = -640;
    u->roomRight = 260;
    u->roomTop = 540;
    u->roomBottom = 0;
    listen();
    h->setPosition(258, 538);
    h->status = MS_JUMP_RIGHT;  // in the air, moving up and right
    app.step();
    EXPECT_FLOAT_EQ(u->roomBottom, 540);
    EXPECT_FLOAT_EQ(u->roomTop, 1080);
    EXPECT_FLOAT_EQ(u->roomLeft, 260);
    EXPECT_FLOAT_EQ(u->roomRight, 1160);
    EXPECT_EQ(ear.names(), (std::vector<std::string>{"MSG_WAKEUP", "MSG_SLEEP", "MSG_WAKEUP", "MSG_SLEEP"}));
}

TEST_F(Level, ALevelThatCannotBePlayedGoesBackToTheMainMenu) {
    for (const char* file : {"nolevel.tmx", "missing.tmx"}) {
        Utils::sharedUtils()->goToLevel(file);
        app.stepFrames(3);
        Scene* s = Director::instance().getRunningScene();
        ASSERT_NE(s, nullptr) << file;
        ASSERT_GT(s->getChildrenCount(), 0u) << file;
        EXPECT_NE(shell::sceneLayer<Intro>(), nullptr) << file;
    }
}

TEST_F(Level, DamageIsGatedByImmortalityCooldownDoorsAndEquipment) {
    ASSERT_NE(play("rooms.tmx"), nullptr);
    Hero* h = hero();
    CBattery* life = h->getLife();
    Utils* u = Utils::sharedUtils();
    auto hit = [](const char* name) { NotificationCenter::instance().post(name, nullptr); };

    hit("MSG_BAT_HERO_DAMAGE");
    hit("MSG_SPRINKLE_HERO_DAMAGE");  // same frame: the cool-down ignores it
    EXPECT_FLOAT_EQ(life->getBatteryPower(), 92);
    app.stepFrames(61);

    h->setIsHelmet(true);
    h->setHelmetCount(40);
    h->setIsArmor(true);
    h->setArmorCount(150);
    hit("MSG_STONEFALL_HERO_DAMAGE");  // the helmet takes it
    EXPECT_EQ(h->getHelmetCount(), 39);
    EXPECT_EQ(h->getArmorCount(), 150);
    hit("MSG_FIRE_HERO_DAMAGE");  // the armor takes it
    EXPECT_EQ(h->getArmorCount(), 149);
    EXPECT_FLOAT_EQ(life->getBatteryPower(), 92);

    h->setArmorCount(0);
    h->setIsArmor(false);
    hit("MSG_FIRE_HERO_DAMAGE");
    EXPECT_FLOAT_EQ(life->getBatteryPower(), 62);
    app.stepFrames(61);

    u->isImmortal = true;
    hit("MSG_SKULL_WEIGHT_DAMAGE");
    EXPECT_FLOAT_EQ(life->getBatteryPower(), 62);
    u->isImmortal = false;
    h->setInDoor(true);
    hit("MSG_SKULL_WEIGHT_DAMAGE");
    EXPECT_FLOAT_EQ(life->getBatteryPower(), 62);
    h->setInDoor(false);
    h->setIsArmor(true);
    h->setArmorCount(10);
    hit("MSG_SKULL_WEIGHT_DAMAGE");  // armor does not help against a weight
    EXPECT_FLOAT_EQ(life->getBatteryPower(), 0);

    app.step();  // empty life: game over, everything stops
    EXPECT_TRUE(game()->getIsGameOver());
    EXPECT_TRUE(Director::instance().isPaused());
}

TEST_F(Level, FullExperienceTradesForLifeOnlyWhenHurt) {
    ASSERT_NE(play("rooms.tmx"), nullptr);
    Hero* h = hero();
    h->getExp()->setCurrentPower(100);
    app.step();
    EXPECT_FLOAT_EQ(h->getExp()->getBatteryPower(), 100);  // full life: nothing to trade
    h->getLife()->setCurrentPower(50);
    app.step();
    EXPECT_FLOAT_EQ(h->getExp()->getBatteryPower(), 0);
    EXPECT_FLOAT_EQ(h->getLife()->getBatteryPower(), 80);
}

TEST_F(Level, LeavingThroughTheDoorPostsTheScoreOfAKnownLevelOnly) {
    struct Host : TAViewHost {
        std::vector<std::pair<std::string, int>> scores;
        bool call(const TAHostCall& c) override {
            if (std::string(c.method) == "postScore")
                scores.emplace_back(std::get<std::string>(c.args[0]), std::get<int>(c.args[1]));
            return true;
        }
    } host;
    TAViewBridge::sharedBridge()->setHost(&host);
    ASSERT_NE(play("rooms.tmx"), nullptr);
    Utils* u = Utils::sharedUtils();
    u->signInRequested = true;
    game()->setScore(420);
    u->finishedLevelFile = "Lev3.tmx";
    NotificationCenter::instance().post("MSG_GO_ANOTHER_LEVEL", hero());
    EXPECT_TRUE(game()->getIsLeavingLevel());
    ASSERT_EQ(host.scores.size(), 1u);
    EXPECT_EQ(host.scores[0], (std::pair<std::string, int>{"tumblekin.level.03", 420}));
    EXPECT_EQ(GameLayer::leaderboardId("rooms.tmx"), "");
    TAViewBridge::sharedBridge()->setHost(nullptr);
}

TEST(LevelTexts, LongTitlesAreCutBetweenCharacters) {
    std::string cyrillic;
    while (cyrillic.size() < 3000) cyrillic += "Ж";  // two bytes each
    std::string shown = GameLayer::clipLevelText(cyrillic);
    EXPECT_EQ(shown.size(), 1998u);
    EXPECT_EQ(GameLayer::clipLevelText("short"), "short");
}

namespace {
TmxObject object(std::initializer_list<std::pair<const char*, const char*>> values) {
    TmxObject o;
    for (const auto& [k, v] : values) o.values[k] = v;
    return o;
}
}  // namespace

TEST(LevelObjectsArguments, PropertiesBecomeTheArgumentsTheActorsGet) {
    using namespace LevelObjects;
    EXPECT_FALSE(skull(object({{"x", "10"}, {"y", "20"}, {"Jump", "2"}})).isJumper);
    EXPECT_TRUE(skull(object({{"Jump", "1"}})).isJumper);
    EXPECT_FALSE(skull(object({})).isJumper);
    EXPECT_FLOAT_EQ(scorp(object({{"dX", "-3"}})).speed, 2.0f);
    EXPECT_FLOAT_EQ(scorp(object({{"dX", "3"}})).speed, 3.0f);
    EXPECT_EQ(scorp(object({})).spriteName, "scorp1");
    EXPECT_EQ(waterFall(object({{"x", "100"}, {"y", "200"}})).at, Vec2(120, 220));
    EXPECT_TRUE(stoneFall(object({{"SpriteName", "broke_t1_"}})).isStill);
    EXPECT_FALSE(stoneFall(object({{"dY", "4"}})).isStill);
    EXPECT_EQ(weight(object({})).spriteName, "weight");
    EXPECT_FLOAT_EQ(weight(object({{"dY", "2"}})).risingStep, 2.f);
    EXPECT_FALSE(smoke(object({})).toRight);
    EXPECT_EQ(coin(object({{"rnd", "12abc"}})).rnd, 12);

    LevelDoorArgs lower = levelDoor(object({{"toLevel", "true"}, {"toLevelName", "Lev2.tmx"}}));
    EXPECT_FALSE(lower.toLevel);  // only "True" leads on: this door ends the game
    EXPECT_EQ(lower.levelName, "");
    EXPECT_EQ(levelDoor(object({{"toLevel", "True"}, {"toLevelName", "Lev2.tmx"}})).levelName, "Lev2.tmx");

    PristonDoorArgs door = pristonDoor(object({{"lockCnt", "3"},
                                               {"metaLockCanCreate", "True"},
                                               {"metaLockItemCreateI", "4"},
                                               {"metaLockItemCreateJ", "5"},
                                               {"metaLockCreateType", "Bat"},
                                               {"metaCreateSpriteCount", "6"},
                                               {"metaCreateType", "Brother"}}));
    EXPECT_EQ(door.lockCount, 3);
    EXPECT_TRUE(door.lockAction.canCreate);
    EXPECT_EQ(door.lockAction.pos, (PointIJ{4, 5}));
    EXPECT_EQ(door.lockAction.type, IT_BAT);
    EXPECT_EQ(door.lockAction.spriteCount, 6);
    EXPECT_FALSE(door.doorAction.canCreate);
    EXPECT_EQ(door.doorAction.type, IT_BROTHER);
    EXPECT_FALSE(pristonDoor(object({{"metaLockCanCreate", "true"}})).lockAction.canCreate);

    SkullDoorArgs skullDoorArgs =
        skullDoor(object({{"toPosI", "7"}, {"toPosJ", "8"}, {"Left", "20"}, {"Top", "12"}, {"r", "511"}}));
    EXPECT_EQ(skullDoorArgs.toPos, (PointIJ{7, 8}));
    EXPECT_EQ(skullDoorArgs.room, (PointIJ{20, 12}));
    EXPECT_EQ(skullDoorArgs.color.r, 255);

    const std::pair<const char*, TItemType> kinds[] = {
        {"Key", IT_KEY},         {"Poison", IT_POISON}, {"Helmet", IT_HELMET}, {"Boots", IT_BOOTS},
        {"Brother", IT_BROTHER}, {"Klever", IT_KLEVER}, {"Knife", IT_KNIFE},   {"Bat", IT_BAT},
        {"Armor", IT_ARMOR},     {"key", IT_KNIFE},     {"", IT_KNIFE}};
    for (const auto& [text, type] : kinds) EXPECT_EQ(getItemType(text), type) << text;
}

TEST_F(Level, AnItemIsCentredOnTheTileOneRowAboveItsCorner) {
    MapManager* map = MapManager::create();
    ASSERT_TRUE(map->loadLevel("rooms.tmx"));
    // Row 5 from the top of a 24-row map of 45-point tiles: y from 810 to 855.
    LevelObjects::ItemArgs a = LevelObjects::item(object({{"x", "100"}, {"y", "820"}, {"myType", "Key"}}), *map);
    EXPECT_EQ(a.at, map->getPositionForIJ(PointIJ{2, 4}));
    EXPECT_EQ(a.type, IT_KEY);
    EXPECT_FALSE(a.canCreate);
}

TEST_F(Level, ADefeatedMonsterRewardsOnceAndDiesAndTheKickThrowsTheKnife) {
    ASSERT_NE(play("rooms.tmx"), nullptr);
    Hero* h = hero();
    GameLayer* g = game();
    Skull* skull = Skull::create(g, 300, 600, g->getMapManager(), false, h);
    Bat* bat = Bat::create(g, 400, 700, g->getMapManager(), h);
    ASSERT_NE(skull, nullptr);
    ASSERT_NE(bat, nullptr);
    shell::audio().clearRequests();
    NotificationCenter::instance().post("MSG_SKULL_TO_BOOMDEATH", skull);
    EXPECT_FLOAT_EQ(h->getExp()->getBatteryPower(), 10);
    EXPECT_EQ(g->getScore(), 20);
    ASSERT_EQ(shell::audio().requests("playEffect").size(), 1u);
    EXPECT_EQ(shell::audio().requests("playEffect")[0].path, "Mfx/kick.ogg");
    NotificationCenter::instance().post("MSG_SKULL_TO_BOOMDEATH", bat);  // not a skull: ignored
    EXPECT_EQ(g->getScore(), 20);

    h->getExp()->setCurrentPower(90);
    NotificationCenter::instance().post("MSG_BAT_TO_BOOMDEATH", bat);
    EXPECT_FLOAT_EQ(h->getExp()->getBatteryPower(), 90);  // 110 is above the maximum: not taken
    EXPECT_EQ(g->getScore(), 60);

    h->setIsKnife(true);
    h->setKnifeCount(2);
    NotificationCenter::instance().post("MSG_PRESS_KICK");
    EXPECT_NE(h->getKnife(), nullptr);
    EXPECT_EQ(h->getKnifeCount(), 1);
    NotificationCenter::instance().post("MSG_PRESS_KICK");  // one flies already: the charge goes all the same
    EXPECT_EQ(h->getKnifeCount(), 0);
}

TEST_F(Level, PickUpsAreTakenOnlyWhenTheyHelpAndTheSeventhBrotherOpensTheWay) {
    ASSERT_NE(play("rooms.tmx"), nullptr);
    Hero* h = hero();
    GameLayer* g = game();
    Utils* u = Utils::sharedUtils();
    auto item = [&](TItemType type, const char* picture, int frames, const char* message) {
        return ItemCreator::createItem(g, 300, 600, false, type, TItemAction{}, h, g->getMapManager(), picture, message,
                                       frames);
    };
    auto post = [](const char* name, Ref* o) { NotificationCenter::instance().post(name, o); };

    Item* clover = item(IT_KLEVER, "boots", 1, "MSG_KLEVER");  // the stand-in atlas lends any picture
    ASSERT_NE(clover, nullptr);
    post("MSG_KLEVER", clover);  // full life: it stays
    EXPECT_NE(clover->getParent(), nullptr);
    h->getLife()->setCurrentPower(40);
    post("MSG_KLEVER", clover);
    EXPECT_EQ(clover->getParent(), nullptr);
    EXPECT_FLOAT_EQ(h->getLife()->getBatteryPower(), 100);

    Item* key = item(IT_KEY, "key", 3, "MSG_KEY");
    Item* second = item(IT_KEY, "key", 3, "MSG_KEY");
    post("MSG_KEY", key);
    EXPECT_TRUE(h->getIsKey());
    post("MSG_KEY", second);  // one key at a time
    EXPECT_NE(second->getParent(), nullptr);

    const int scoreBefore = g->getScore();
    const int coinsBefore = u->coins;
    Coin* coin = Coin::create(g, 300, 600, 0, g->getMapManager(), false, h);
    ASSERT_NE(coin, nullptr);
    const int value = coin->getCoins();
    post("MSG_COIN", coin);
    EXPECT_EQ(u->coins, coinsBefore + value);
    EXPECT_EQ(TAGameData::sharedGameData()->getCoins(), coinsBefore + value);  // persisted at once
    EXPECT_EQ(g->getScore(), scoreBefore + value);
    // Near the top of an int the balance and the score stop at their ceiling instead of wrapping.
    for (int start : {tuning::kBalanceCeiling - 1, INT32_MAX - 1}) {
        u->coins = start;
        g->setScore(start);
        Coin* rich = Coin::create(g, 300, 600, 0, g->getMapManager(), false, h);
        ASSERT_NE(rich, nullptr);
        post("MSG_COIN", rich);
        EXPECT_EQ(u->coins, tuning::kBalanceCeiling) << start;
        EXPECT_EQ(TAGameData::sharedGameData()->getCoins(), tuning::kBalanceCeiling) << start;
        EXPECT_EQ(g->getScore(), tuning::kBalanceCeiling) << start;
    }
    u->coins = coinsBefore;

    for (int k = 1; k <= 6; ++k) post("MSG_BROTHER", item(IT_BROTHER, "brother", 1, "MSG_BROTHER"));
    EXPECT_EQ(u->brothersFound, 6);
    EXPECT_FALSE(u->isFrozen);
    int opened = 0;
    NotificationCenter::instance().addObserver(
        &ear, NotificationCenter::Handler([&opened, g](Ref* o) { opened += o == g; }), "MSG_LEVEL_DOOR_OPEN");
    post("MSG_BROTHER", item(IT_BROTHER, "brother", 1, "MSG_BROTHER"));
    EXPECT_EQ(u->brothersFound, 7);
    EXPECT_TRUE(u->isFrozen);  // the announcement: nothing moves
    Item* eighth = item(IT_BROTHER, "brother", 1, "MSG_BROTHER");
    post("MSG_BROTHER", eighth);
    EXPECT_EQ(u->brothersFound, 7);
    EXPECT_NE(eighth->getParent(), nullptr);
    Vec2 still = h->getPosition();
    app.stepFrames(149);
    EXPECT_TRUE(u->isFrozen);
    EXPECT_EQ(h->getPosition(), still);
    EXPECT_EQ(opened, 0);
    app.stepFrames(2);
    EXPECT_FALSE(u->isFrozen);  // 2.5 s later the level door opens
    EXPECT_EQ(opened, 1);
    g->showLevelDoorEnd();  // already over: the door opens once
    EXPECT_EQ(opened, 1);
}

TEST_F(Level, GameOverStopsEverythingAndItsChoicesAreTakenOnce) {
    ASSERT_NE(play("rooms.tmx"), nullptr);
    game()->setScore(70);
    hero()->getLife()->setCurrentPower(0);
    app.step();
    GameLayer* over = game();
    EXPECT_TRUE(over->getIsGameOver());
    EXPECT_TRUE(Director::instance().isPaused());
    over->gameOverExit();
    over->gameOverExit();  // a second touch before the scene changes does nothing
    EXPECT_FALSE(Director::instance().isPaused());
    app.step();
    Scene* s = Director::instance().getRunningScene();
    ASSERT_NE(s, nullptr);
    EXPECT_NE(shell::sceneLayer<Intro>(), nullptr);

    ASSERT_NE(play("rooms.tmx"), nullptr);
    game()->setScore(70);
    hero()->getLife()->setCurrentPower(0);
    app.step();
    game()->gameOverReplay();
    app.stepFrames(223);
    ASSERT_NE(game(), nullptr);
    EXPECT_EQ(game()->getScore(), 0);  // the same level again, from its intro
    EXPECT_EQ(Utils::sharedUtils()->levelFile, "rooms.tmx");
}

TEST_F(Level, TheLastLevelsDoorLeadsToTheFinishScreen) {
    ASSERT_NE(play("rooms.tmx"), nullptr);
    Utils::sharedUtils()->levelFile = "";  // the door of the last level names no level
    NotificationCenter::instance().post("MSG_GO_ANOTHER_LEVEL", hero());
    app.stepFrames(2);
    Scene* s = Director::instance().getRunningScene();
    ASSERT_NE(s, nullptr);
    EXPECT_NE(shell::sceneLayer<Finish>(), nullptr);
}

// The pictures the level start shows are decoded while the intro stands still, not in the frame
// that starts the play; nothing of it is left running once the hero plays.
TEST(LevelStart, TheIntroDecodesTheHudAndTheAtlasesBeforeThePlayBegins) {
    HeadlessApp app;
    ASSERT_TRUE(Files::instance().setRoot(TUMBLEKIN_ASSET_DIR));
    Utils* u = Utils::sharedUtils();
    u->goToLevel("Lev1.tmx");
    app.step();
    auto cached = [](const char* picture) { return TextureCache::instance().getTextureForKey(picture) != nullptr; };
    EXPECT_FALSE(cached("screen.png"));  // the title and briefing show first, at once
    app.stepFrames(220);
    Scene* scene = Director::instance().getRunningScene();
    GameLayer* game = scene ? dynamic_cast<GameLayer*>(scene->getChildren().front()) : nullptr;
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->getPlayer(), nullptr);
    for (const char* picture : {"screen.png", "batch/hero.png", "batch/enimes.png"})
        EXPECT_TRUE(cached(picture)) << picture;
    // The pause dialog's plate and big font wait for the first pause; nothing draws from the iface
    // atlas (the door's announcement has picture files of its own).
    for (const char* picture : {"dlgbody.png", "fonts/f8_50sd.png", "batch/iface.png"})
        EXPECT_FALSE(cached(picture)) << picture;
    app.step();
    ASSERT_NE(game->getPlayer(), nullptr);
    EXPECT_FALSE(game->isScheduled("warm"));
    // The screen frame keeps only its bands, and the room window is still its see-through middle.
    ASSERT_NE(game->getHud(), nullptr);
    EXPECT_TRUE(TextureCache::instance().getTextureForKey("screen.png")->isStoredInPieces());
    EXPECT_EQ(game->getHud()->getRoomWindow(), std::optional<Rect>(Rect(118, 50, 900, 540)));
    u->goToIntro();
    app.step();
    Director::instance().end();
    NotificationCenter::instance().removeAll();
    u->purgeMem();
}
