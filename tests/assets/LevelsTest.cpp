// The shipped levels: each one loads as the game loads it, holds what a level needs, leads to the
// next one, and passes the level checker, which in turn turns down levels a player could not finish.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "RunTool.h"
#include "hero/Hero.h"
#include "hud/CBattery.h"
#include "hud/SwipeJoystick.h"
#include "hud/TAMainHUD.h"
#include "items/Coin.h"
#include "items/Item.h"
#include "items/LevelDoor.h"
#include "items/Lock.h"
#include "items/PristonDoor.h"
#include "items/SkullDoor.h"
#include "scene/GameLayer.h"
#include "shell/Utils.h"
#include "world/MapManager.h"
#include "engine/core/Director.h"
#include "engine/core/Files.h"
#include "engine/core/Random.h"
#include "engine/core/Settings.h"
#include "engine/platform/HeadlessApp.h"

namespace {

namespace fs = std::filesystem;

using assettest::runTool;

const std::string kLevelc = TUMBLEKIN_LEVELC;
const fs::path kSources = TUMBLEKIN_LEVEL_SOURCES;

int count(MapManager& map, const char* name) { return int(map.getTMXObjects(name).size()); }

TEST(ShippedLevels, LoadAsTheGameLoadsThemAndLeadFromOneToTheNext) {
    eng::HeadlessApp app;
    ASSERT_TRUE(eng::Files::instance().setRoot(TUMBLEKIN_ASSET_DIR));
    for (int n = 1; n <= 6; ++n) {
        const std::string file = "Lev" + std::to_string(n) + ".tmx";
        SCOPED_TRACE(file);
        eng::RefPtr<MapManager> map(MapManager::create());
        ASSERT_TRUE(map->loadLevel(file));
        EXPECT_EQ(count(*map, "Level"), 1);
        EXPECT_EQ(count(*map, "SpawnPoint"), 1);
        int brothers = 0;
        for (const auto* o : map->getTMXObjects("Item")) brothers += o->get("myType") == "Brother";
        for (const auto* o : map->getTMXObjects("PristonDoor")) brothers += o->get("metaCreateType") == "Brother";
        EXPECT_EQ(brothers, 7);
        auto doors = map->getTMXObjects("LevelDoor");
        ASSERT_EQ(doors.size(), 1u);
        if (n < 6) {
            EXPECT_EQ(doors[0]->get("toLevel"), "True");
            EXPECT_EQ(doors[0]->get("toLevelName"), "Lev" + std::to_string(n + 1) + ".tmx");
        } else {
            EXPECT_EQ(doors[0]->get("toLevel"), "False");  // the finish screen
        }
        // The hero starts on firm ground: the tile under the spawn point is a wall.
        eng::Vec2 spawn = map->getHeroMapPos();
        EXPECT_TRUE(map->is(eng::Vec2(spawn.x + 22, spawn.y - 22), MO_WALL));
        EXPECT_FALSE(map->is(eng::Vec2(spawn.x + 22, spawn.y + 22), MO_WALL));
    }
    // The demo behind the main menu covers the shown area and has its spawn point.
    eng::RefPtr<MapManager> demo(MapManager::create());
    ASSERT_TRUE(demo->loadLevel("Intro.tmx"));
    EXPECT_EQ(count(*demo, "SpawnPoint"), 1);
    for (const char* kind : {"Skull", "Ment1", "Bat", "WaterFall", "Scorp1", "Ment2", "Weight", "Fire"})
        EXPECT_GT(count(*demo, kind), 0) << kind;
}

// What the checker's camera rule stands for, seen in the game itself: with the camera on any room,
// the hero at the start and every item, door and lock of the room lie whole in the frame's window.
TEST(ShippedLevels, ShowTheHeroAtTheStartAndEveryItemDoorAndLockWholeInTheirRoom) {
    eng::HeadlessApp app;
    ASSERT_TRUE(eng::Files::instance().setRoot(TUMBLEKIN_ASSET_DIR));
    const eng::Rect window(118, 50, 900, 540);
    auto inWindow = [&](eng::Node* n) {
        eng::Rect b = n->getBoundingBox();
        eng::Vec2 lo = n->getParent()->convertToWorldSpace(b.origin);
        eng::Vec2 hi = n->getParent()->convertToWorldSpace(b.origin + eng::Vec2(b.size.width, b.size.height));
        return lo.x >= window.getMinX() && lo.y >= window.getMinY() && hi.x <= window.getMaxX() &&
               hi.y <= window.getMaxY();
    };
    Utils* u = Utils::sharedUtils();
    for (int level = 1; level <= 6; ++level) {
        const std::string file = "Lev" + std::to_string(level) + ".tmx";
        SCOPED_TRACE(file);
        u->goToLevel(file);
        app.step();
        app.stepFrames(222);
        GameLayer* game = nullptr;
        for (eng::Node* n : eng::Director::instance().getRunningScene()->getChildren())
            if (auto* g = dynamic_cast<GameLayer*>(n)) game = g;
        ASSERT_TRUE(game && game->getPlayer());
        EXPECT_TRUE(inWindow(game->getPlayer()));
        const eng::Size ms = game->getMapManager()->getTileMap()->getMapSize();
        int seen = 0;
        for (int j = 0; j < int(ms.height) / 12; ++j)
            for (int i = 0; i < int(ms.width) / 20; ++i) {
                ASSERT_TRUE(game->lookAtRoom(i, j));
                std::vector<eng::Node*> todo(game->getChildren().begin(), game->getChildren().end());
                while (!todo.empty()) {
                    eng::Node* n = todo.back();
                    todo.pop_back();
                    todo.insert(todo.end(), n->getChildren().begin(), n->getChildren().end());
                    const char* kind = dynamic_cast<Item*>(n)          ? "an item"
                                       : dynamic_cast<PristonDoor*>(n) ? "a prison door"
                                       : dynamic_cast<Lock*>(n)        ? "a lock"
                                       : dynamic_cast<SkullDoor*>(n)   ? "a skull door"
                                       : dynamic_cast<LevelDoor*>(n)   ? "the level door"
                                                                       : nullptr;
                    const eng::Vec2 p = n->getPosition();
                    if (!kind || p.x < u->roomLeft || p.x > u->roomRight || p.y < u->roomBottom || p.y > u->roomTop)
                        continue;
                    ++seen;
                    EXPECT_TRUE(inWindow(n)) << kind << " at " << p.x << ", " << p.y << " in room " << i << "," << j;
                }
            }
        EXPECT_GE(seen, 8);  // seven brothers and the door at least
    }
}

// The compiled maps say what their sources say: every cell's wall, ladder, water, turning point
// and guardian marker as the game reads them, and every object, with the marker layers grouped,
// hidden or faded and labelled for the map editor.
TEST(ShippedLevels, HoldTheFloorsMarkersAndObjectsOfTheirSources) {
    eng::HeadlessApp app;
    ASSERT_TRUE(eng::Files::instance().setRoot(TUMBLEKIN_ASSET_DIR));
    for (const char* name : {"Lev1", "Lev2", "Lev3", "Lev4", "Lev5", "Lev6", "Intro"}) {
        SCOPED_TRACE(name);
        // The source's grid and legend, read here on their own.
        std::ifstream in(kSources / (std::string(name) + ".level"));
        std::vector<std::string> grid;
        std::map<char, std::string> legend;
        std::string part, line;
        while (std::getline(in, line)) {
            if (line == "map:" || line == "legend:") part = line;
            else if (part == "map:" && line.empty()) part.clear();
            else if (part == "map:") grid.push_back(line);
            else if (part == "legend:" && line.size() > 2 && line[0] != '#')
                legend[line[0]] = line.substr(2, line.find(' ', 2) - 2);
        }
        ASSERT_FALSE(grid.empty());
        eng::RefPtr<MapManager> map(MapManager::create());
        ASSERT_TRUE(map->loadLevel(std::string(name) + ".tmx"));
        std::map<std::string, size_t> objects{{"Level", 1}};
        for (int r = 0; r < int(grid.size()); ++r)
            for (int c = 0; c < int(grid[r].size()); ++c) {
                const char ch = grid[r][c];
                const std::string kind = legend.count(ch) ? legend[ch] : "";
                const TMapObject meta = ch == '#' || ch == '_' ? MO_WALL
                                        : ch == 'H'            ? MO_STAIR
                                        : ch == '~'            ? MO_SEA
                                                               : MO_NONE;
                const eng::Vec2 at = map->getPositionForIJ(PointIJ{c, r});
                EXPECT_EQ(map->getMapObject(at), meta) << "column " << c + 1 << ", row " << r + 1;
                EXPECT_EQ(map->getRestrict(at), ch == '!' ? MO_RESTRICT : MO_NONE)
                    << "column " << c + 1 << ", row " << r + 1;
                EXPECT_EQ(map->getAIObject(at) != 0, kind == "ai") << "column " << c + 1 << ", row " << r + 1;
                if (!kind.empty() && kind != "ai") ++objects[kind];
            }
        for (const auto& [kind, n] : objects) EXPECT_EQ(map->getTMXObjects(kind.c_str()).size(), n) << kind;
        const eng::TmxMap& info = map->getTileMap()->getMapInfo();
        size_t all = 0;
        for (const auto& [kind, n] : objects) all += n;
        EXPECT_EQ(info.objectGroup("Objects")->objects.size(), all);
        for (const char* marker : {"Meta", "Restrict", "ai"}) {
            const eng::TmxLayer* layer = info.layer(marker);
            ASSERT_NE(layer, nullptr) << marker;
            EXPECT_FALSE(layer->properties.count("holds") ? layer->properties.at("holds").empty() : true) << marker;
            EXPECT_TRUE(!layer->visible || layer->opacity <= 0.5f) << marker;
        }
    }
}

class ShippedLevel : public ::testing::TestWithParam<std::string> {};

TEST_P(ShippedLevel, PassesTheChecker) {
    const std::string level = GetParam();
    auto run = runTool(assettest::quoted(kLevelc) + " check " + assettest::quoted(kSources / (level + ".level")));
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

// Thirty seconds without a touch at the spawn point, in the real game: nothing reaches the hero.
TEST_P(ShippedLevel, StandingStillAtTheSpawnPointForThirtySecondsCostsNoLife) {
    const std::string level = GetParam();
    if (level == "Intro") GTEST_SKIP() << "the demo hurts nobody";
    test::TempDir dir("standing");
    eng::SettingsStore::instance().setFilePath((dir.path() / "settings.txt").string());
    eng::seedRandom(20261225);
    eng::HeadlessApp app;
    ASSERT_TRUE(eng::Files::instance().setRoot(TUMBLEKIN_ASSET_DIR));
    Utils* u = Utils::sharedUtils();
    u->isImmortal = false;
    u->goToLevel(level + ".tmx");
    app.step();
    app.stepFrames(222);  // the title and the briefing
    GameLayer* game = nullptr;
    for (eng::Node* n : eng::Director::instance().getRunningScene()->getChildren())
        if (auto* g = dynamic_cast<GameLayer*>(n)) game = g;
    ASSERT_TRUE(game && game->getPlayer() && game->getPlayer()->getLife());
    CBattery* life = game->getPlayer()->getLife();
    ASSERT_FLOAT_EQ(life->getBatteryPower(), 100);
    int firstHurt = -1;
    for (int frame = 1; frame <= 1800; ++frame) {
        app.step();
        if (firstHurt < 0 && life->getBatteryPower() < 100) firstHurt = frame;
    }
    const float left = life->getBatteryPower();
    const eng::Vec2 at = game->getPlayer()->getPosition();
    std::ostringstream why;
    why << "life " << left << " after 1800 frames, first hurt at frame " << firstHurt << ", the hero at " << at.x
        << ", " << at.y;
    EXPECT_EQ(left, 100) << why.str();
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, ShippedLevel,
                         ::testing::Values("Lev1", "Lev2", "Lev3", "Lev4", "Lev5", "Lev6", "Intro"),
                         [](const auto& info) { return info.param; });

// The checker's buttons are the game's: on every shipped level, with the controls on either side,
// it names in each room as many pick-ups and locks under the buttons as the real HUD's buttons
// cover with the camera on that room.
TEST(ShippedLevels, HaveUnderTheButtonsWhatTheCheckerSays) {
    eng::HeadlessApp app;
    ASSERT_TRUE(eng::Files::instance().setRoot(TUMBLEKIN_ASSET_DIR));
    Utils* u = Utils::sharedUtils();
    auto worldBox = [](eng::Node* n) {
        const eng::Rect b = n->getBoundingBox();
        const eng::Vec2 lo = n->getParent()->convertToWorldSpace(b.origin);
        const eng::Vec2 hi = n->getParent()->convertToWorldSpace(b.origin + eng::Vec2(b.size.width, b.size.height));
        return eng::Rect(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
    };
    const bool savedSide = u->isLeft;
    int covered = 0;
    for (int level = 1; level <= 6; ++level) {
        const std::string name = "Lev" + std::to_string(level);
        SCOPED_TRACE(name);
        // What the checker says, by side and room.
        auto run = runTool(assettest::quoted(kLevelc) + " check " + assettest::quoted(kSources / (name + ".level")));
        std::map<std::string, int> said;
        std::istringstream lines(run.output);
        for (std::string line; std::getline(lines, line);) {
            const size_t at = line.find(" button when the controls are on the ");
            if (at == std::string::npos) continue;
            const bool hazard =
                line.find(": a stone lies") != std::string::npos || line.find(": a drop lies") != std::string::npos ||
                line.find(": a waterfall lies") != std::string::npos ||
                line.find(": a fire lies") != std::string::npos || line.find(": steam lies") != std::string::npos ||
                line.find(": a weight lies") != std::string::npos;
            if (!hazard) ++said[line.substr(at + 37, line.find(':', at + 37) - at - 37)];  // "left (room 1,0"
        }
        for (bool left : {true, false}) {
            u->isLeft = left;
            u->goToLevel(name + ".tmx");
            app.step();
            app.stepFrames(222);
            GameLayer* game = nullptr;
            for (eng::Node* n : eng::Director::instance().getRunningScene()->getChildren())
                if (auto* g = dynamic_cast<GameLayer*>(n)) game = g;
            ASSERT_TRUE(game && game->getHud() && game->getHud()->getControl());
            const eng::Vec2 spawn = game->getPlayer()->getPosition();
            ASSERT_LT(spawn.x, 900);  // the start's view is the usual one only in the top-left room
            const eng::Rect jump = worldBox(game->getHud()->getControl()->getJumpButton());
            const eng::Rect kick = worldBox(game->getHud()->getControl()->getKickButton());
            const eng::Size ms = game->getMapManager()->getTileMap()->getMapSize();
            for (int j = 0; j < int(ms.height) / 12; ++j)
                for (int i = 0; i < int(ms.width) / 20; ++i) {
                    ASSERT_TRUE(game->lookAtRoom(i, j));
                    int here = 0;
                    std::vector<eng::Node*> todo(game->getChildren().begin(), game->getChildren().end());
                    while (!todo.empty()) {
                        eng::Node* n = todo.back();
                        todo.pop_back();
                        todo.insert(todo.end(), n->getChildren().begin(), n->getChildren().end());
                        if (!dynamic_cast<Item*>(n) && !dynamic_cast<Coin*>(n) && !dynamic_cast<Lock*>(n)) continue;
                        const eng::Vec2 p = n->getPosition();
                        if (p.x < u->roomLeft || p.x > u->roomRight || p.y < u->roomBottom || p.y > u->roomTop)
                            continue;
                        const eng::Rect b = worldBox(n);
                        // Touching edges is no cover: the checker's boxes overlap strictly too.
                        auto overlaps = [&](const eng::Rect& r) {
                            return b.getMinX() < r.getMaxX() && b.getMaxX() > r.getMinX() &&
                                   b.getMinY() < r.getMaxY() && b.getMaxY() > r.getMinY();
                        };
                        here += overlaps(jump) || overlaps(kick);
                    }
                    const std::string key =
                        std::string(left ? "left" : "right") + " (room " + std::to_string(i) + "," + std::to_string(j);
                    EXPECT_EQ(here, said.count(key) ? said[key] : 0) << key;
                    covered += here;
                }
        }
    }
    u->isLeft = savedSide;
    // The shipped maps keep every room's button corners clear, on either side: the real buttons
    // cover nothing in any room (the checker's own fixtures show it finding what they do cover).
    EXPECT_EQ(covered, 0);
}

// Rooms are compared across levels: all of them at once.
TEST(ShippedLevels, HaveNoTwoRoomsAlike) {
    std::string all;
    for (const char* name : {"Lev1", "Lev2", "Lev3", "Lev4", "Lev5", "Lev6", "Intro"})
        all += " " + assettest::quoted(kSources / (std::string(name) + ".level"));
    auto run = runTool(assettest::quoted(kLevelc) + " check" + all);
    std::istringstream lines(run.output);
    std::string alike;
    for (std::string line; std::getline(lines, line);)
        if (line.find("walls, floors and ladders of") != std::string::npos) alike += line + "\n";
    EXPECT_EQ(alike, "");
}

// A small level that passes; each case breaks one rule of it. Its second room is rock: the
// camera shows the last room column only in part, so the first one holds the level.
const char* const kBase = R"(# A small level every broken case starts from.
Name0: Test
Name1: Тест
Brief0: Seven brothers.
Brief1: Семь братьев.
r: 1
g: 2
b: 3

map:
########################################
#..................#####################
#.B..B...H......B..#####################
#########H########.#####################
#........H.........#####################
#........H.........#####################
#.B......H..k....B.#####################
####H###########H#######################
#...H...........H..#####################
#...H...........H..#####################
#.S.H..B..P..!f!HD.#####################
########################################

legend:
S SpawnPoint
B Item myType=Brother mySpriteName=brother SpriteCount=8 myMessage=MSG_BROTHER
k Item myType=Key mySpriteName=key SpriteCount=6 myMessage=MSG_KEY
P PristonDoor lockCnt=1 metaCreateType=Brother metaCreateSpriteName=brother metaCreateMessage=MSG_BROTHER metaCreateSpriteCount=8
f Frog1
D LevelDoor toLevel=True toLevelName=Next.tmx
)";

struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> edits;  // first occurrence of each, replaced
    std::string message;                                     // empty: the level passes
};

TEST(LevelChecker, PassesTheSoundLevelAndTurnsDownEachBrokenOne) {
    std::string rock;  // nine rows of a room of rock
    for (int r = 0; r < 9; ++r) rock += std::string(40, '#') + "\n";
    // clang-format off
    const Case cases[] = {
        {"the sound level", {}, ""},
        {"no spawn point", {{"#.S.H", "#...H"}}, "0 spawn points, not one"},
        {"six brothers", {{"#.B..B...H", "#.B......H"}}, "6 brothers, not seven"},
        {"a door to no level", {{"Next.tmx", "Lev9.tmx"}}, "a level that does not exist"},
        {"a door out of the folder", {{"Next.tmx", "../Next.tmx"}}, "not a level file"},
        {"a door neither way", {{"toLevel=True", "toLevel=true"}}, "neither True nor False"},
        {"a picture out of the folder", {{"mySpriteName=key", "mySpriteName=../key"}}, "not a plain name"},
        {"a message nobody answers", {{"myMessage=MSG_KEY", "myMessage=MSG_KEYS"}}, "does not answer"},
        {"too few frames", {{"SpriteCount=6", "SpriteCount=4"}}, "has 6 frames, not 4"},
        {"an item in the air", {{"#..................#", "#.......k..........#"}}, "Item does not stand on a floor"},
        {"a walker off a ledge", {{"#.B......H..k....B.#", "#.B......H..kf...B.#"}}, "walks off the edge at column 17"},
        {"a skull door into a wall", {{"f Frog1", "f SkullDoor toPosI=0 toPosJ=0 Left=0 Top=0"}}, "not a place to stand"},
        {"more locks than keys", {{"lockCnt=1", "lockCnt=2"}}, "2 locks but keys for 1"},
        {"a lock out of reach", {{"lockCnt=1", "lockCnt=3"}}, "1 or 2 locks"},
        {"a letter no font has", {{"Name0: Test", "Name0: Test \xE2\x98\x83"}}, "a letter the fonts lack"},
        {"not whole rooms", {{"\n\nlegend", "\n" + std::string(40, '#') + "\n\nlegend"}}, "not whole rooms"},
        {"an unknown kind", {{"f Frog1", "f Frog9"}}, "no kind of object"},
        {"a fire of no particle file", {{"f Frog1", "f Fire SpriteName=smoke.plist"}}, "a fire burns"},
        {"a coin where the camera never looks",
         {{"#..................#####################", "#..................#...............c...#"}, {"f Frog1", "f Frog1\nc Coin"}},
         "column 36, row 2: a coin is in a strip the camera hides (room 1,0 shows x 900 to 1564"},
        {"a brother under the bottom row's frame",
         {{"\n\nlegend", "\n" + std::string(40, '#') + "\n" + rock + "#..............B...#" + std::string(20, '#') +
                            "\n" + std::string(40, '#') + "\n\nlegend"}},
         "column 16, row 23: a Brother is in a strip the camera hides (room 0,1 shows x 0 to 900, y 100 to 540"},
        {"a waterfall into nothing", {{"f Frog1", "f WaterFall Delay=2 wfbase=wfbase wfe=wfe"}}, "finds no water"},
        // What the camera never shows whole is rock: the last room column's last six columns, the
        // bottom room row's last three rows.
        {"open cells right of the last room's window",
         {{"#..................#####################", "#..................#################...#"}},
         "columns 37 to 39 of row 2 are in room 1,0, where the camera never shows a cell whole (room 1,0 shows x 900 to 1564, y 0 to 540"},
        {"an open row under the bottom room row's window",
         {{"\n\nlegend", "\n" + std::string(40, '#') + "\n" + rock + "#..................#" + std::string(20, '#') +
                            "\n" + std::string(40, '#') + "\n\nlegend"}},
         "columns 2 to 19 of row 23 are in room 0,1, where the camera never shows a cell whole (room 0,1 shows x 0 to 900, y 100 to 540"},
        // The bottom room row's view shows the bottom 100 points of the room above: the hero at
        // the spawn point there would stand cut in two at its top edge.
        {"the spawn point cut by a neighbour's view",
         {{"\n\nlegend", "\n" + std::string(40, '#') + "\n" + rock + std::string(40, '#') + "\n" +
                            std::string(40, '#') + "\n\nlegend"}},
         "column 3, row 11: the spawn point of room 0,0 is cut by the frame's edge when the camera shows room 0,1 (room 0,1 shows x 0 to 900, y 100 to 640"},
        // The buttons cover the window's bottom corners, on the side the options say.
        {"a key under the left-hand kick button", {{"#.S.H", "#.SkH"}},
         "column 4, row 11: a Key lies under the kick button when the controls are on the left (room 0,0"},
        {"a fire under the right-hand kick button", {{"HD.#", "HDF#"}, {"f Frog1", "f Frog1\nF Fire SpriteName=fire.plist"}},
         "column 19, row 11: a fire lies under the kick button when the controls are on the right (room 0,0"},
        // Standing still at the start costs nothing.
        {"a drop over the spawn point", {{"#...H...", "#.d.H..."}, {"f Frog1", "f Frog1\nd Sprinkle dY=4"}},
         "column 3, row 11: a drop falls down onto the spawn point (from column 3, row 9)"},
        {"a frog that walks to the spawn point", {{"..P..!f!", "..Pf.!.!"}},
         "column 3, row 11: the Frog1 at column 12 patrols through the spawn point"},
        {"a guard level with the spawn point", {{"#.S.H..B..P", "#.S.H..BmlP"}, {"f Frog1", "f Frog1\nm Ment1\nl ai L"}},
         "column 3, row 11: the Ment1 at column 9 is on the spawn point's floor with no wall between"},
        // A jump ignores walls: only marks keep a jumping skull in its room.
        {"a jumping skull between two marks", {{"f Frog1", "f Skull Jump=1"}}, ""},
        {"a jumping skull with a wall on one side", {{"!f!H", "!f.H"}, {"f Frog1", "f Skull Jump=1"}},
         "column 15, row 11: the jumping Skull has no turn mark ('!') on its floor to its right inside its room (columns 1 to 20)"},
        // A guardian comes back 2.5 heights over its birth point and falls to its floor.
        {"a guard with an open fall back to its floor", {{"....B.#", "....Bm#"}, {"f Frog1", "f Frog1\nm Ment1"}}, ""},
        {"a guard under a floor", {{"..B..P", "..Bm.P"}, {"f Frog1", "f Frog1\nm Ment1"}},
         "column 9, row 11: the Ment1 comes back after a defeat at x 384, y 185 (its birth point + 2.5 x 70), in column 9, row 8"},
        {"a guard under the map's top", {{"#.B..B...H..", "#.B..B...H.m"}, {"f Frog1", "f Frog1\nm Ment2"}},
         "column 12, row 3: the Ment2 comes back after a defeat at x 519, y 545 (its birth point + 2.5 x 70), outside the map"},
    };
    // clang-format on
    test::TempDir dir("assets");
    dir.write("Next.level", kBase);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = kBase;
        for (const auto& [from, to] : c.edits) {
            size_t at = text.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            text.replace(at, from.size(), to);
        }
        dir.write("Case.level", text);
        auto run = runTool(assettest::quoted(kLevelc) + " check " + assettest::quoted(dir.path() / "Case.level"));
        if (c.message.empty()) {
            EXPECT_EQ(run.exitCode, 0) << run.output;
        } else {
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        }
    }
}

// The base level's map, each row passed through `edit` (its index and text).
template <class Edit>
std::string withRows(const std::string& level, Edit&& edit) {
    const size_t from = level.find("map:\n") + 5, to = level.find("\n\nlegend");
    std::istringstream rows(level.substr(from, to - from));
    std::string out = level.substr(0, from), row;
    for (int r = 0; std::getline(rows, row); ++r) out += edit(r, row) + "\n";
    return out + level.substr(to + 1);
}

// At the level start the camera shows the spawn room without the margins: outside the first room
// column its window ends 118 points short of the room's right edge until the hero changes column.
TEST(LevelChecker, TheLevelStartHidesNoPlaceToStandAtTheSpawnRoomsEdge) {
    // The base level with a room between it and the rock, the spawn point in it.
    auto threeRooms = [](const std::string& bottomRow) {
        const std::string mid[12] = {std::string(20, '#'),
                                     std::string(20, '#'),
                                     std::string(20, '#'),
                                     std::string(20, '#'),
                                     std::string(20, '#'),
                                     std::string(20, '#'),
                                     std::string(20, '#'),
                                     std::string(20, '#'),
                                     "#" + std::string(15, '.') + "####",
                                     "#" + std::string(15, '.') + "####",
                                     bottomRow,
                                     std::string(20, '#')};
        std::string text = kBase;
        text.replace(text.find("#.S.H"), 5, "#...H");
        text.replace(text.find("HD.#"), 4, "H..#");
        return withRows(text,
                        [&](int r, const std::string& row) { return row.substr(0, 20) + mid[r] + row.substr(20); });
    };
    test::TempDir dir("assets");
    dir.write("Next.level", kBase);
    struct {
        const char* what;
        std::string bottomRow;
        std::string message;
    } const cases[] = {
        {"rock where the start's view ends", "#.S" + std::string(9, '.') + "D" + std::string(4, '.') + "###", ""},
        {"floor where the start's view ends", "#.S" + std::string(9, '.') + "D" + std::string(6, '.') + "#",
         "column 38, row 11: columns 38 to 39 of row 11 are in room 1,0: the hero could stand there out of sight at "
         "the level start (the start shows the spawn room without the margins: room 1,0 shows x 900 to 1682"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write("Case.level", threeRooms(c.bottomRow));
        auto run = runTool(assettest::quoted(kLevelc) + " check " + assettest::quoted(dir.path() / "Case.level"));
        if (c.message.empty()) {
            EXPECT_EQ(run.exitCode, 0) << run.output;
        } else {
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        }
    }
}

// Rooms are compared by their walls, floors and ladders, within a level and across the levels
// checked together; a mirror image is the same room, and rooms of rock are no rooms.
TEST(LevelChecker, FindsTheSameRoomInAnotherLevelEvenMirrored) {
    const std::string sameRoom = "has the walls, floors and ladders of ";
    auto mirrored = withRows(
        kBase, [](int, const std::string& row) { return std::string(row.rbegin() + 20, row.rend()) + row.substr(20); });
    std::string moved = kBase;  // the objects moved, the walls kept
    moved.replace(moved.find("#.B..B"), 6, "#B..B.");
    std::string rebuilt = kBase;  // one wall more
    rebuilt.replace(rebuilt.find("#..................#"), 20, "#.......#..........#");
    const struct {
        const char* what;
        std::string other;
        std::string message;  // empty: no room alike
    } cases[] = {
        {"only the objects moved", moved, "room 0,0 " + sameRoom + "room 0,0 of "},
        {"the mirror image", mirrored, "room 0,0 " + sameRoom + "the mirror image of room 0,0 of "},
        {"a wall more (and a room of rock in both)", rebuilt, ""},
    };
    test::TempDir dir("assets");
    dir.write("Next.level", kBase);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write("Other.level", c.other);
        auto run = runTool(assettest::quoted(kLevelc) + " check " + assettest::quoted(dir.path() / "Next.level") + " " +
                           assettest::quoted(dir.path() / "Other.level"));
        if (c.message.empty()) {
            EXPECT_EQ(run.output.find(sameRoom), std::string::npos) << run.output;
        } else {
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_NE(
                run.output.find("Other.level: column 1, row 1: " + c.message + (dir.path() / "Next.level").string()),
                std::string::npos)
                << run.output;
        }
    }
}

// A map as the editor saves it is judged by the same rules as its source, read as the game reads it.
TEST(LevelChecker, ChecksAMapFileByTheSameRules) {
    test::TempDir dir("assets");
    const fs::path tiles = dir.makeDir("assets/Tiles/45");
    for (const auto& e : fs::directory_iterator(fs::path(TUMBLEKIN_ASSET_DIR) / "Tiles/45"))
        if (e.path().extension() != ".tmx") dir.copy(e.path(), fs::path("assets/Tiles/45") / e.path().filename());
    auto compile = [&](const std::string& name, const std::string& text) {
        dir.write(name + ".level", text);
        auto build = runTool(assettest::quoted(kLevelc) + " " + assettest::quoted(dir.path() / (name + ".level")) +
                             " " + assettest::quoted(tiles) + " " + assettest::quoted(tiles / (name + ".tmx")));
        EXPECT_EQ(build.exitCode, 0) << build.output;
        return assettest::readFile(tiles / (name + ".tmx"));
    };
    compile("Next", kBase);
    const std::string sound = compile("Case", kBase);
    std::string jumper = kBase;
    jumper.replace(jumper.find("!f!H"), 4, "!f.H");
    jumper.replace(jumper.find("f Frog1"), 7, "f Skull Jump=1");
    const std::string jumperMap = compile("Case", jumper);
    std::string outside = sound;
    outside.replace(outside.find("name=\"SpawnPoint\" x=\"90\""), 24, "name=\"SpawnPoint\" x=\"5000\"");
    // A map drawn in the editor from scratch, its wall tile marked with a yes/no property.
    std::string drawn = R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.10" orientation="orthogonal" renderorder="right-down" width="20" height="12" tilewidth="45" tileheight="45" infinite="0">
 <tileset firstgid="1" name="mine" tilewidth="45" tileheight="45" tilecount="1" columns="1">
  <image source="meta.png" width="45" height="45"/>
  <tile id="0"><properties><property name="Wall" type="bool" value="true"/></properties></tile>
 </tileset>
 <layer id="1" name="Meta" width="20" height="12"><data encoding="csv">
)";
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 20; ++c)
            drawn +=
                (r == 0 || r == 11 || c == 0 || c == 19 ? "1" : "0") + std::string(r == 11 && c == 19 ? "\n" : ",");
    drawn += "</data></layer>\n <objectgroup id=\"2\" name=\"Objects\"/>\n</map>\n";
    const struct {
        const char* what;
        std::string map;
        std::string message;  // empty: the map passes
    } cases[] = {
        {"the sound level compiled", sound, ""},
        {"a rule of the source", jumperMap,
         "column 15, row 11: the jumping Skull has no turn mark ('!') on its floor to its right inside its room"},
        {"the spawn point moved off the map", outside,
         "the spawn point at x 5000, y 45 (points from the map's bottom-left corner) lies outside the map (x 0 to "
         "1800, y 0 to 540)"},
        {"a yes/no property", drawn,
         "tile 1 of the Meta layer has Wall = \"true\": the game counts only the text True"},
        {"a map the game cannot load", sound.substr(0, sound.size() / 2), "the game cannot load this map"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write("assets/Tiles/45/Case.tmx", c.map);
        auto run = runTool(assettest::quoted(kLevelc) + " check " + assettest::quoted(tiles / "Case.tmx"));
        if (c.message.empty()) {
            EXPECT_EQ(run.exitCode, 0) << run.output;
        } else {
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        }
    }
}

// The walker drives the real hero over a compiled level; each case moves the base level's things
// where he can or cannot get.
TEST(LevelWalker, TheRealHeroReachesWhatAPlayerCanAndNothingElse) {
    const std::string cutLadder = "#########H########.#";
    // clang-format off
    const Case cases[] = {
        {"the sound level", {}, ""},
        {"the upper floor cut off", {{cutLadder, "##################.#"}}, "a brother at column 3, row 3 cannot be reached"},
        {"the upper floor through a skull door",
         {{cutLadder, "##################.#"}, {"f Frog1", "f SkullDoor toPosI=3 toPosJ=2 Left=0 Top=0"}},
         ""},
        // He gets up a step of one cell with a jump, never up two.
        {"a brother between two walls of two cells",
         {{"#...H...........H..#####################\n#.S.H..B..P", "#...H.#.#.......H..#####################\n#.S.H.#B#.P"}},
         "a brother at column 8, row 11 cannot be reached"},
        {"the level door walled in",
         {{"#...H...........H..#####################\n#...H...........H..#####################\n#.S.H..B..P..!f!HD.#",
           "#...H...........H#.#####################\n#...H...........H#.#####################\n#.S.H..B..P..!f!H#D#"}},
         "the level door at column 20, row 10 cannot be reached"},
    };
    // clang-format on
    test::TempDir dir("assets");
    // A resource root of the built one, without its sounds, for the compiled cases.
    const fs::path root = dir.makeDir("assets");
    for (const auto& e : fs::directory_iterator(TUMBLEKIN_ASSET_DIR))
        if (e.path().filename() != "Mfx") dir.copy(e.path(), fs::path("assets") / e.path().filename());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = kBase;
        for (const auto& [from, to] : c.edits) {
            size_t at = text.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            text.replace(at, from.size(), to);
        }
        dir.write("Case.level", text);
        auto build =
            runTool(assettest::quoted(kLevelc) + " " + assettest::quoted(dir.path() / "Case.level") + " " +
                    assettest::quoted(root / "Tiles/45") + " " + assettest::quoted(root / "Tiles/45/Case.tmx"));
        ASSERT_EQ(build.exitCode, 0) << build.output;
        auto run = runTool(assettest::quoted(TUMBLEKIN_LEVELWALK) + " " + assettest::quoted(root) + " Case.tmx");
        if (c.message.empty()) {
            EXPECT_EQ(run.exitCode, 0) << run.output;
        } else {
            EXPECT_EQ(run.exitCode, 1) << run.output;
            EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        }
    }
}

}  // namespace
