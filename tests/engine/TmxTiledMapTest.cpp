// The tile-map node: cells placed bottom-up, one draw call per tileset and layer, only the cells
// on screen drawn.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/TempDir.h"
#include "engine/core/Director.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/platform/HeadlessApp.h"
#include "engine/render/Texture.h"
#include "engine/tilemap/TmxMapAhead.h"
#include "engine/tilemap/TmxTiledMap.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {
// Gives each test its own directory tree and a headless app, then points Files at that tree, so a
// test may delete or add fixtures without disturbing the next one. Tests make a map by its path
// under the root, or from a TmxMap that TmxMapAhead has read, and check it through its layers, the
// texture cache, the frame counts or the log. The app is declared after the root and so is
// destroyed before it.
struct MapNode : ::testing::Test {
    test::TempDir root{"mapnode"};
    HeadlessApp app;
    void SetUp() override {
        root.copyFiles(fs::path(TUMBLEKIN_FIXTURES) / "maps", {"drawn.tmx", "small.tmx", "tiles.tsx", "tiles.png"},
                       "Tiles/45");
        ASSERT_TRUE(Files::instance().setRoot(root.string()));
    }
};
}  // namespace

TEST_F(MapNode, CellsAndTheirPictures) {
    TmxTiledMap* map = TmxTiledMap::create("Tiles/45/drawn.tmx");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getContentSize(), Size(180, 135));
    EXPECT_EQ(map->getMapSize(), Size(4, 3));
    TmxLayerNode* ground = map->getLayer("Ground");
    ASSERT_NE(ground, nullptr);
    EXPECT_TRUE(ground->isVisible());
    EXPECT_FALSE(map->getLayer("Hidden")->isVisible());
    EXPECT_EQ(map->getLayer("Nope"), nullptr);
    EXPECT_LT(ground->getLocalZOrder(), map->getLayer("Hidden")->getLocalZOrder());

    TileSprite t;
    ASSERT_TRUE(ground->getTileAt(3, 1, t));  // gid 4: the sheet's bottom-right tile
    // With gids counted from 1, gid 4 is index 3; in a sheet two tiles wide that is column 1, row
    // 1, hence 45, 45.
    EXPECT_EQ(t.textureRect, Rect(45, 45, 45, 45));
    // Rows count down from the top but positions count up from the bottom: (3 - 1 - 1) * 45 = 45,
    // so the last row sits at y 0.
    EXPECT_EQ(t.position, Vec2(135, 45));  // row 1 of 3 from the top
    ASSERT_TRUE(ground->getTileAt(0, 2, t));
    EXPECT_EQ(t.position, Vec2(0, 0));
    ASSERT_TRUE(ground->getTileAt(2, 2, t));
    // The gid keeps its flip bits, so it must be masked before it is compared with a tile number.
    EXPECT_EQ(t.gid & tmx::kGidMask, 1u);
    EXPECT_EQ(t.gid & tmx::kFlipHorizontal, tmx::kFlipHorizontal);
    EXPECT_FALSE(ground->getTileAt(2, 0, t));
    // Column 9, row 9 lies outside the 4 x 3 map and gives false, just as the cell at (2, 0)
    // inside it does.
    EXPECT_FALSE(ground->getTileAt(9, 9, t));
    EXPECT_NE(ground->getTexture(), nullptr);
}

TEST_F(MapNode, EachTilesetOfALayerIsOneDrawCallAndOffScreenCellsAreSkipped) {
    Scene* scene = Scene::create();
    Director::instance().runWithScene(scene);
    TmxTiledMap* map = TmxTiledMap::create("Tiles/45/drawn.tmx");
    ASSERT_NE(map, nullptr);
    scene->addChild(map);
    app.step();
    const FrameStats& s = app.renderer().getFrameStats();
    EXPECT_EQ(s.quads, 7u);      // the hidden layer draws nothing
    EXPECT_EQ(s.drawCalls, 2u);  // two tilesets in the one visible layer

    // Moved so that only the left column is on screen (the design area is 1136 wide).
    map->setPosition(1136 - 45, 0);
    app.step();
    EXPECT_EQ(app.renderer().getFrameStats().quads, 2u);  // gid 1 and gid 5
    // The map's right edge is now at -1000 + 180 = -820, so no cell is left to draw.
    map->setPosition(-1000, 0);
    app.step();
    EXPECT_EQ(app.renderer().getFrameStats().quads, 0u);
}

TEST_F(MapNode, AMapWithAMissingPictureIsNotMade) {
    // SetUp copied a complete set, so the picture is the one thing this map lacks.
    fs::remove(root / "Tiles/45/tiles.png");
    EXPECT_EQ(TmxTiledMap::create("Tiles/45/drawn.tmx"), nullptr);
}

TEST_F(MapNode, ACollectionOfPicturesTooLargeForOneTextureIsRefusedWithItsReason) {
    // One picture fits a 4096 texture, and so do two stacked (3000 high). Three need 4500, and at
    // full width none can stand beside another.
    std::vector<uint8_t> px(size_t(4096) * 1500 * 4, 255);
    ASSERT_TRUE(writePngFile((root / "Tiles/45/big.png").string(), 4096, 1500, px.data()));
    std::string tiles;
    // The three ids share one file, yet each counts as a picture of its own; if they were merged
    // the tileset would fit.
    for (int id = 0; id < 3; ++id)
        tiles += "<tile id=\"" + std::to_string(id) + "\"><image source=\"big.png\"/></tile>";
    root.write("Tiles/45/big.tmx", R"(<map orientation="orthogonal" width="1" height="1" tilewidth="45" tileheight="45">
 <tileset firstgid="1" name="huge" tilewidth="4096" tileheight="1500">)" +
                                       tiles + R"(</tileset>
 <layer name="Ground" width="1" height="1"><data encoding="csv">1</data></layer>
</map>)");
    std::string errors;
    setLogSink([&](LogLevel l, const std::string& m) {
        if (l == LogLevel::Error) errors += m + "\n";
    });
    EXPECT_EQ(TmxTiledMap::create("Tiles/45/big.tmx"), nullptr);
    // The sink holds a reference to the local string, so it has to be replaced before the test
    // returns.
    setLogSink(nullptr);
    EXPECT_NE(errors.find("tile map Tiles/45/big.tmx: tileset \"huge\": pictures do not fit in one 4096 pixel texture"),
              std::string::npos)
        << errors;
}

TEST_F(MapNode, AMapReadAheadIsBuiltFromWhatItReadAfterTheSceneChangeEmptiedTheCache) {
    std::vector<uint8_t> px(size_t(8) * 8 * 4, 255);
    fs::create_directories(root / "fonts");
    ASSERT_TRUE(writePngFile((root / "fonts/title.png").string(), 8, 8, px.data()));
    TmxMapAhead ahead("Tiles/45/drawn.tmx", {"fonts/title.png"});
    // Emptying the cache between the reading and take() stands for the scene change. The textures
    // found below must therefore have been put in the cache by take(), not by the constructor
    // alone.
    TextureCache::instance().removeAllTextures();
    std::shared_ptr<const TmxMap> read = ahead.take();
    ASSERT_NE(read, nullptr);
    Texture* tiles = TextureCache::instance().getTextureForKey("Tiles/45/tiles.png");
    ASSERT_NE(tiles, nullptr);
    EXPECT_NE(TextureCache::instance().getTextureForKey("fonts/title.png"), nullptr);
    // Building it reads no file again.
    for (const char* f : {"drawn.tmx", "tiles.tsx", "tiles.png"}) fs::remove(root / "Tiles/45" / f);
    TmxTiledMap* map = TmxTiledMap::create(read);
    ASSERT_NE(map, nullptr);
    TmxLayerNode* ground = map->getLayer("Ground");
    ASSERT_NE(ground, nullptr);
    // Compares pointers: the layer must use the very texture that take() left in the cache, not a
    // second one with the same pixels.
    EXPECT_EQ(ground->getTexture(), tiles);
    TileSprite t;
    ASSERT_TRUE(ground->getTileAt(3, 1, t));
    EXPECT_EQ(t.textureRect, Rect(45, 45, 45, 45));
    EXPECT_EQ(ahead.take(), nullptr);  // taken once
}

TEST_F(MapNode, AMapThatCannotBeReadAheadGivesNothingAndItsReasonOnce) {
    root.write("Tiles/45/broken.tmx", "<map orientation=\"orthogonal\" width=\"1\"");
    std::vector<std::string> errors;
    setLogSink([&](LogLevel l, const std::string& m) {
        if (l == LogLevel::Error) errors.push_back(m);
    });
    {
        // The inner scope destroys the reader while the sink still listens, so an error logged on
        // the way out would be counted too.
        TmxMapAhead ahead("Tiles/45/broken.tmx");
        EXPECT_EQ(ahead.take(), nullptr);
        // A null map is turned down without a message of its own; the count of one below depends
        // on that.
        EXPECT_EQ(TmxTiledMap::create(std::shared_ptr<const TmxMap>()), nullptr);
    }
    setLogSink(nullptr);
    // Has to stop the test on failure, because the next line indexes the first error.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("tile map Tiles/45/broken.tmx"), std::string::npos) << errors[0];
}
