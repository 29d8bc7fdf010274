// The levels' looks: `walls:` in a level source picks the tileset its map is drawn from, the
// compiler dresses the rooms from it, and the looks' tiles join without a seam.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "RunTool.h"
#include "world/MapManager.h"
#include "engine/core/Files.h"
#include "engine/platform/HeadlessApp.h"
#include "engine/render/Texture.h"
#include "engine/tilemap/TmxMap.h"
#include "engine/tilemap/TmxTiledMap.h"

namespace {

namespace fs = std::filesystem;

using assettest::quoted;
using assettest::runTool;

const char* const kLooks[] = {"cellar", "well", "halls", "forge", "catacombs", "caves"};

// A room with a ladder and a spawn point beside rock, and a scratch resource root to build it in.
const char* const kHeader = "Name0: Test\nName1: Тест\nBrief0: A room.\nBrief1: Комната.\nr: 1\ng: 2\nb: 3\n";
const char* const kRoom[] = {"####################", "#..................#", "#........H.........#",
                             "#########H######.###", "#........H.........#", "#........H.........#",
                             "#........H.........#", "####H###########H###", "#...H...........H..#",
                             "#...H...........H..#", "#...H...........H..#", "####################"};

class Compiler {
public:
    Compiler() : root_(dir_.makeDir("assets")) {
        dir_.copy(fs::path(TUMBLEKIN_ASSET_DIR) / "Tiles/45", "assets/Tiles/45");
    }
    const fs::path& root() const { return root_; }
    // Builds Tiles/45/Case.tmx from the header, a `walls:` line (none for "") and the rows.
    assettest::ToolRun compile(const std::string& walls, const std::string& grid) const {
        std::string text =
            kHeader + (walls.empty() ? "" : "walls: " + walls + "\n") + "\nmap:\n" + grid + "\nlegend:\nS SpawnPoint\n";
        dir_.write("Case.level", text);
        return runTool(quoted(TUMBLEKIN_LEVELC) + " " + quoted(dir_.path() / "Case.level") + " " +
                       quoted(root_ / "Tiles/45") + " " + quoted(root_ / "Tiles/45/Case.tmx"));
    }
    // The room and a room of rock beside it, the spawn point in the room's bottom left.
    static std::string roomAndRock() {
        std::string grid;
        for (const char* row : kRoom) grid += std::string(row) + std::string(20, '#') + "\n";
        grid.replace(grid.rfind("#...H"), 3, "#.S");
        return grid;
    }

private:
    test::TempDir dir_{"assets"};
    fs::path root_;
};

// Each look draws every layer of the map from its own tileset; the older colours keep the shared
// brick tilesets; whichever it is, the game plays the map the same.
TEST(LevelLooks, EachNameDrawsFromItsOwnTilesetAndAnUnknownOneIsRefused) {
    Compiler build;
    // clang-format off
    const struct { const char* walls; const char* picture; const char* wallLayer; } cases[] = {
        {"cellar", "cellar", "TilesMe"},  {"well", "well", "TilesMeGreen"},             {"halls", "halls", "TilesMeBlue"},
        {"forge", "forge", "TilesMeRed"}, {"catacombs", "catacombs", "TilesMePurple"}, {"caves", "caves", "TilesMeGreen"},
        {"grey", "walls", "TilesMe"},     {"red", "walls", "TilesMeRed"},               {"", "walls", "TilesMe"},
    };
    // clang-format on
    eng::HeadlessApp app;
    ASSERT_TRUE(eng::Files::instance().setRoot(build.root().string()));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("walls: ") + c.walls);
        auto run = build.compile(c.walls, Compiler::roomAndRock());
        ASSERT_EQ(run.exitCode, 0) << run.output;
        eng::RefPtr<MapManager> map(MapManager::create());
        ASSERT_TRUE(map->loadLevel("Case.tmx"));
        const eng::TmxMap& info = map->getTileMap()->getMapInfo();
        const bool look = std::string(c.picture) != "walls";
        // (0, 0) is wall, (1, 1) open back wall, (9, 2) a ladder.
        const struct {
            const char* layer;
            int i, j;
            const char* picture;
        } drawn[] = {
            {c.wallLayer, 0, 0, c.picture},
            {"Background", 1, 1, look ? c.picture : "scenery"},
            {"Stairs", 9, 2, look ? c.picture : "stairs"},
        };
        for (const auto& d : drawn) {
            eng::TmxLayerNode* layer = map->getTileMap()->getLayer(d.layer);
            ASSERT_NE(layer, nullptr) << d.layer;
            const eng::TmxTileset* ts = info.tilesetFor(layer->getTileGIDAt(d.i, d.j) & eng::tmx::kGidMask);
            ASSERT_NE(ts, nullptr) << d.layer;
            EXPECT_EQ(ts->image, std::string("Tiles/45/") + d.picture + ".png") << d.layer;
        }
        if (look) EXPECT_EQ(info.tilesets.size(), 2u);  // the look's own and the hidden markers
        EXPECT_TRUE(map->isIJ({0, 0}, MO_WALL));
        EXPECT_TRUE(map->isIJ({9, 2}, MO_STAIR));
        EXPECT_EQ(map->getMapObject(map->getPositionForIJ({1, 1})), MO_NONE);
    }
    auto run = build.compile("marble", Compiler::roomAndRock());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("walls: 'marble' is no look; walls must be one of cellar, well, halls"),
              std::string::npos)
        << run.output;
}

// Two rooms alike cell for cell are dressed differently, so that rooms do not look stamped.
TEST(LevelLooks, TwoRoomsAlikeAreDressedDifferently) {
    Compiler build;
    std::string twin;
    for (const char* row : kRoom) twin += std::string(row) + row + "\n";
    twin.replace(twin.rfind("#...H...........H..##"), 3, "#.S");
    auto run = build.compile("cellar", twin);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    eng::HeadlessApp app;
    ASSERT_TRUE(eng::Files::instance().setRoot(build.root().string()));
    eng::RefPtr<MapManager> map(MapManager::create());
    ASSERT_TRUE(map->loadLevel("Case.tmx"));
    eng::TmxLayerNode* back = map->getTileMap()->getLayer("Background");
    const uint32_t first = map->getTileMap()->getMapInfo().tilesets.front().firstGid;
    int differ = 0, decorated = 0;
    for (int j = 0; j < 12; ++j)
        for (int i = 0; i < 20; ++i) {
            const uint32_t a = back->getTileGIDAt(i, j), b = back->getTileGIDAt(i + 20, j);
            differ += a != b;
            for (uint32_t gid : {a, b}) decorated += (gid & eng::tmx::kGidMask) - first >= 56;  // lights and pieces
        }
    EXPECT_GE(decorated, 4);
    EXPECT_GE(differ, 8);
}

// A look's tiles of one kind differ only inside: every variant has the edges of the plain one, so
// any of them can stand beside any other (and beside itself) without a seam.
TEST(LevelLooks, EachLookJoinsItsVariantsWithoutASeam) {
    // clang-format off
    const struct { const char* what; std::vector<int> tiles; } kinds[] = {
        {"solid", {0, 16, 32}}, {"floor top", {1, 17, 33}}, {"back wall", {48, 49, 50}},
        {"water surface", {66, 67}}, {"deep water", {68, 69}},
    };
    // clang-format on
    for (const char* look : kLooks) {
        SCOPED_TRACE(look);
        const std::string bytes =
            assettest::readFile(fs::path(TUMBLEKIN_ASSET_DIR) / "Tiles/45" / (std::string(look) + ".png"));
        auto pic = eng::decodePng(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), look);
        ASSERT_TRUE(pic.has_value());
        // Tiles 45 wide in 8 columns, 1 pixel from the edge and 2 apart.
        auto px = [&](int tile, int x, int y) {
            const int ox = 1 + (tile % 8) * 47 + x, oy = 1 + (tile / 8) * 47 + y;
            return &pic->rgba[(size_t(oy) * size_t(pic->width) + size_t(ox)) * 4];
        };
        for (const auto& kind : kinds)
            for (int tile : kind.tiles) {
                int worst = 0;
                for (int k = 0; k < 45; ++k)
                    for (auto [x, y] : {std::pair{0, k}, std::pair{44, k}, std::pair{k, 0}, std::pair{k, 44}}) {
                        const uint8_t *a = px(tile, x, y), *b = px(kind.tiles[0], x, y);
                        for (int ch = 0; ch < 4; ++ch) worst = std::max(worst, std::abs(int(a[ch]) - int(b[ch])));
                    }
                EXPECT_LE(worst, 2) << kind.what << " tile " << tile << " does not share the plain tile's edges";
            }
    }
}

}  // namespace
