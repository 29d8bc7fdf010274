// The level checker decides what a player can reach by the hero's moves in cells: he climbs a
// ladder from the cell above one floor to the cell above the next, jumps a gap of one cell when
// two cells are free above him, cannot do so under a low ceiling, and cannot step up a cell.
// These tests drive the real hero with the real art through a map built by the level compiler,
// so the checker's moves cannot drift from the game's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "hero/Hero.h"
#include "shell/Utils.h"
#include "support/TempDir.h"
#include "world/MapManager.h"
#include "engine/core/Director.h"
#include "engine/core/Files.h"
#include "engine/core/Notifications.h"
#include "engine/platform/HeadlessApp.h"

namespace {

namespace fs = std::filesystem;
using namespace eng;

// Tier floors at rows 3, 7 and 11; the top tier has two free cells, the middle one three.
const char* const kSource = R"(Name0: Moves
Name1: Ходы
Brief0: Moves.
Brief1: Ходы.
r: 1
g: 1
b: 1

map:
####################
#..................#
#.........H........#
####.#####H#########
#.........H........#
#.........H........#
#.........H.....#..#
####.###############
#..................#
#..................#
#.S................#
####################

legend:
S SpawnPoint
)";

constexpr float kMapH = 12 * 45;
// The hero's centre when he stands on the floor in the given row.
float standingY(int floorRow) { return kMapH - floorRow * 45 + 31; }

struct LevelMoves : ::testing::Test {
    test::TempDir root{"moves"};
    HeadlessApp app;
    Layer* layer = nullptr;
    MapManager* map = nullptr;
    Hero* hero = nullptr;

    void SetUp() override {
        const fs::path assets = TUMBLEKIN_ASSET_DIR;
        root.makeDir("Tiles/45");
        for (const auto& e : fs::directory_iterator(assets / "Tiles/45"))
            if (e.path().extension() == ".tsx" || e.path().extension() == ".png")
                root.copy(e.path(), fs::path("Tiles/45") / e.path().filename());
        root.copyFiles(assets / "batch", {"hero.png", "hero.plist"}, "batch");
        root.copyFiles(assets, {"life.png", "exp.png", "liframe.png", "exframe.png"});
        root.write("moves.level", kSource);
        const std::string cmd = std::string("'") + TUMBLEKIN_LEVELC + "' '" + (root / "moves.level").string() + "' '" +
                                (root / "Tiles/45").string() + "' '" + (root / "Tiles/45/moves.tmx").string() + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);

        ASSERT_TRUE(Files::instance().setRoot(root.string()));
        Utils::sharedUtils()->purgeMem();
        Utils::sharedUtils()->isFrozen = false;
        Scene* scene = Scene::create();
        Director::instance().runWithScene(scene);
        layer = Layer::create();
        scene->addChild(layer);
        map = MapManager::create();
        ASSERT_TRUE(map->loadLevel("moves.tmx"));
        layer->addChild(map, -10);
        hero = Hero::create(layer, 0, 0, map);
        ASSERT_NE(hero, nullptr);
        Utils* u = Utils::sharedUtils();
        u->roomLeft = 0, u->roomRight = 900, u->roomBottom = 0, u->roomTop = 540;
    }
    void TearDown() override { NotificationCenter::instance().removeAll(); }
    void standAt(int col, int floorRow) {
        hero->setPosition(col * 45 + 22.5f, standingY(floorRow));
        step();
        ASSERT_FLOAT_EQ(hero->getPositionY(), standingY(floorRow));
    }
    void post(const char* name) { NotificationCenter::instance().post(name, nullptr); }
    void step(int n = 1) { app.stepFrames(n); }
};

TEST_F(LevelMoves, ALadderLeadsFromTheCellAboveOneFloorOntoTheNext) {
    standAt(10, 7);
    post("MSG_PRESS_UP");
    step(90);
    post("MSG_UNPRESS_UP");
    step();
    post("MSG_PRESS_RIGHT");
    step(40);
    post("MSG_UNPRESS_RIGHT");
    step(10);
    EXPECT_FLOAT_EQ(hero->getPositionY(), standingY(3));
    EXPECT_GT(hero->getPositionX(), 11 * 45);
}

TEST_F(LevelMoves, AGapOfOneCellIsJumpedWithTwoFreeCellsAbove) {
    standAt(3, 7);
    post("MSG_PRESS_RIGHT");
    step();
    post("MSG_PRESS_JUMP");
    step(50);
    post("MSG_UNPRESS_JUMP");
    post("MSG_UNPRESS_RIGHT");
    step(20);
    EXPECT_FLOAT_EQ(hero->getPositionY(), standingY(7));
    EXPECT_GT(hero->getPositionX(), 5 * 45);
}

TEST_F(LevelMoves, UnderALowCeilingTheJumpFallsShortOfTheFarSide) {
    standAt(3, 3);
    post("MSG_PRESS_RIGHT");
    step();
    post("MSG_PRESS_JUMP");
    step(50);
    post("MSG_UNPRESS_JUMP");
    post("MSG_UNPRESS_RIGHT");
    step(60);
    // He went down the hole instead of standing beyond it.
    EXPECT_LT(hero->getPositionY(), standingY(3));
}

TEST_F(LevelMoves, AStepOfOneCellStopsTheWalk) {
    standAt(13, 7);
    post("MSG_PRESS_RIGHT");
    step(60);
    post("MSG_PRESS_JUMP");  // a sideways jump rises less than a cell
    step(50);
    post("MSG_UNPRESS_JUMP");
    post("MSG_UNPRESS_RIGHT");
    step(20);
    EXPECT_FLOAT_EQ(hero->getPositionY(), standingY(7));
    EXPECT_LT(hero->getPositionX(), 16 * 45);
}

}  // namespace
