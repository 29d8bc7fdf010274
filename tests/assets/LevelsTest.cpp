// The shipped levels: each one loads as the game loads it, holds what a level needs, leads to the
// next one, and passes the level checker, which in turn turns down levels a player could not finish.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "RunTool.h"
#include "hero/Hero.h"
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

TEST(ShippedLevels, PassTheChecker) {
    std::string all;
    for (const char* name : {"Lev1", "Lev2", "Lev3", "Lev4", "Lev5", "Lev6", "Intro"})
        all += " " + assettest::quoted(kSources / (std::string(name) + ".level"));
    auto run = runTool(assettest::quoted(kLevelc) + " check" + all);
    EXPECT_EQ(run.exitCode, 0) << run.output;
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
