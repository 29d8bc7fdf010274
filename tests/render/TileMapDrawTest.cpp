// A small map drawn through GLES2: every tile lands in its cell, flipped tiles included.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "RenderTestSupport.h"
#include "support/TiledExamples.h"
#include "engine/core/Node.h"
#include "engine/render/Renderer.h"
#include "engine/tilemap/TmxTiledMap.h"

using namespace eng;
namespace fs = std::filesystem;

TEST(TileMapDraw, TilesLandInTheirCells) {
    rt::EngineReset reset;
    rt::TempAssets assets;
    rt::GlApp gl;
    ASSERT_TRUE(gl.ok()) << "no GLES2 context on the offscreen driver";
    for (const char* f : {"drawn.tmx", "tiles.tsx", "tiles.png"})
        assets.copyFixture(std::string("../maps/") + f, std::string("Tiles/45/") + f);
    Scene* scene = Scene::create();
    Director::instance().runWithScene(scene);
    TmxTiledMap* map = TmxTiledMap::create("Tiles/45/drawn.tmx");
    ASSERT_NE(map, nullptr);
    scene->addChild(map);
    gl.frame();

    const Color4B red{220, 40, 40, 255}, green{40, 200, 60, 255}, blue{40, 70, 220, 255}, yellow{230, 210, 40, 255},
        none{0, 0, 0, 255};
    struct Cell {
        int col, row;
        Color4B colour;
    };
    // The map is 4 x 3 tiles of 45 points, drawn from the bottom-left corner of the screen.
    const Cell cells[] = {{0, 0, red},  {1, 0, green},  {2, 0, none}, {3, 0, none}, {0, 1, none}, {1, 1, none},
                          {2, 1, blue}, {3, 1, yellow}, {0, 2, red},  {1, 2, none}, {2, 2, red},  {3, 2, yellow}};
    for (const Cell& c : cells) {
        int x = c.col * 45 + 22, y = 135 - c.row * 45 - 22;
        EXPECT_COLOR(gl.at(x, y), c.colour) << "cell " << c.col << "," << c.row;
    }
    EXPECT_EQ(gl.gl().getFrameStats().drawCalls, 2u);  // two tilesets in the one visible layer
}

namespace {
const Color4B kRed{220, 40, 40, 255}, kGreen{40, 200, 60, 255}, kBlue{40, 70, 220, 255}, kYellow{230, 210, 40, 255},
    kBlack{0, 0, 0, 255}, kMagenta{255, 0, 255, 255};

// A 40-point tile whose quarters differ: red, green over blue, yellow.
Color4B quarters(int x, int y) { return y < 20 ? (x < 20 ? kRed : kGreen) : (x < 20 ? kBlue : kYellow); }

TmxTiledMap* showMap(const std::string& path) {
    Scene* scene = Scene::create();
    Director::instance().runWithScene(scene);
    TmxTiledMap* map = TmxTiledMap::create(path);
    if (map) scene->addChild(map);
    return map;
}
}  // namespace

// Each flip bit and the turns they make together, read back quarter by quarter, from a tileset in
// a folder of its own whose picture is named from the tileset file.
TEST(TileMapDraw, FlippedAndTurnedTilesShowTheirQuartersWhereTheEditorPutsThem) {
    rt::EngineReset reset;
    rt::TempAssets assets;
    rt::GlApp gl;
    ASSERT_TRUE(gl.ok()) << "no GLES2 context on the offscreen driver";
    assets.png("Tiles/sets/pics/quarters.png", 40, 40, quarters);
    assets.write("Tiles/sets/quarters.tsx",
                 R"(<tileset name="quarters" tilewidth="40" tileheight="40" tilecount="1" columns="1">
 <image source="pics/quarters.png" width="40" height="40"/>
</tileset>)");
    const uint32_t H = tmx::kFlipHorizontal, V = tmx::kFlipVertical, D = tmx::kFlipDiagonal;
    struct Case {
        const char* what;
        uint32_t flags;
        Color4B tl, tr, bl, br;
    };
    // clang-format off
    const Case cases[] = {
        {"as drawn",              0,     kRed,    kGreen,  kBlue,   kYellow},
        {"horizontal",            H,     kGreen,  kRed,    kYellow, kBlue},
        {"vertical",              V,     kBlue,   kYellow, kRed,    kGreen},
        {"diagonal",              D,     kRed,    kBlue,   kGreen,  kYellow},
        {"a quarter turn right",  H | D, kBlue,   kRed,    kYellow, kGreen},
        {"a quarter turn left",   V | D, kGreen,  kYellow, kRed,    kBlue},
        {"half a turn",           H | V, kYellow, kBlue,   kGreen,  kRed},
    };
    // clang-format on
    std::string csv;
    for (const Case& c : cases) csv += (csv.empty() ? "" : ",") + std::to_string(1u | c.flags);
    assets.write("Tiles/45/flips.tmx",
                 R"(<map orientation="orthogonal" width="7" height="1" tilewidth="40" tileheight="40">
 <tileset firstgid="1" source="../sets/quarters.tsx"/>
 <layer name="Flips" width="7" height="1"><data encoding="csv">)" +
                     csv + "</data></layer>\n</map>\n");
    ASSERT_NE(showMap("Tiles/45/flips.tmx"), nullptr);
    gl.frame();
    for (int k = 0; k < 7; ++k) {
        const Case& c = cases[k];
        const int x = k * 40;
        EXPECT_COLOR(gl.at(x + 10, 30), c.tl) << c.what << ", top left";
        EXPECT_COLOR(gl.at(x + 30, 30), c.tr) << c.what << ", top right";
        EXPECT_COLOR(gl.at(x + 10, 10), c.bl) << c.what << ", bottom left";
        EXPECT_COLOR(gl.at(x + 30, 10), c.br) << c.what << ", bottom right";
    }

    // A tile taller than wide, turned a quarter right, lies on its side from its cell's corner:
    // 40 wide and 20 high, red on the right, not squeezed into its upright box.
    assets.png("Tiles/45/upright.png", 20, 40, [](int, int y) { return y < 20 ? kRed : kBlue; });
    assets.write("Tiles/45/turned.tmx",
                 R"(<map orientation="orthogonal" width="2" height="1" tilewidth="40" tileheight="40">
 <tileset firstgid="1" name="upright" tilewidth="20" tileheight="40"><image source="upright.png" width="20" height="40"/></tileset>
 <layer name="Turned" width="2" height="1"><data encoding="csv">)" +
                     std::to_string(1u | H | D) + ",0</data></layer>\n</map>\n");
    ASSERT_NE(showMap("Tiles/45/turned.tmx"), nullptr);
    gl.frame();
    EXPECT_COLOR(gl.at(10, 10), kBlue);
    EXPECT_COLOR(gl.at(30, 10), kRed);
    EXPECT_COLOR(gl.at(10, 30), kBlack);
}

TEST(TileMapDraw, AGroupMovesAndFadesTheLayersItHolds) {
    rt::EngineReset reset;
    rt::TempAssets assets;
    rt::GlApp gl;
    ASSERT_TRUE(gl.ok()) << "no GLES2 context on the offscreen driver";
    assets.solidPng("Tiles/45/red.png", 40, 40, kRed);
    assets.write("Tiles/45/grouped.tmx",
                 R"(<map orientation="orthogonal" width="3" height="2" tilewidth="40" tileheight="40">
 <tileset firstgid="1" name="red" tilewidth="40" tileheight="40"><image source="red.png" width="40" height="40"/></tileset>
 <group name="Outer" offsetx="40" opacity="0.5">
  <group name="Inner" offsety="-40">
   <layer name="Ground" width="3" height="2"><data encoding="csv">1,0,0,0,0,0</data></layer>
  </group>
  <group name="Off" visible="0"><layer name="Gone" width="3" height="2"><data encoding="csv">0,0,0,0,0,1</data></layer></group>
 </group>
</map>)");
    TmxTiledMap* map = showMap("Tiles/45/grouped.tmx");
    ASSERT_NE(map, nullptr);
    gl.frame();
    // The top-left tile, 40 right and 40 up from its cell (above the map), at half strength.
    EXPECT_COLOR(gl.at(20, 60), kBlack);
    EXPECT_COLOR(gl.at(60, 100), (Color4B{110, 20, 20, 255}));
    EXPECT_COLOR(gl.at(100, 20), kBlack);  // the hidden group's tile
    EXPECT_EQ(gl.gl().getFrameStats().drawCalls, 1u);
}

// Pictures of their own size per tile, packed into one texture: tiles in a layer stand on the
// bottom of their cell, tile objects on their bottom-left corner, both moved by the tileset's
// offset; a tileset's transparent colour shows nothing.
TEST(TileMapDraw, PicturesPerTileStandWhereTheEditorStandsThem) {
    rt::EngineReset reset;
    rt::TempAssets assets;
    rt::GlApp gl;
    ASSERT_TRUE(gl.ok()) << "no GLES2 context on the offscreen driver";
    assets.png("Tiles/45/keyed.png", 40, 40,
               [](int x, int y) { return x >= 10 && x < 30 && y >= 10 && y < 30 ? kGreen : kMagenta; });
    assets.solidPng("Tiles/45/props/tall.png", 20, 60, kRed);
    assets.solidPng("Tiles/45/props/wide.png", 60, 20, kBlue);
    assets.write("Tiles/45/props/props.tsx",
                 R"(<tileset name="props" tilewidth="60" tileheight="60" tilecount="2" columns="0">
 <tileoffset x="4" y="-6"/>
 <tile id="0"><image source="tall.png" width="20" height="60"/></tile>
 <tile id="1"><image source="wide.png"/></tile>
</tileset>)");
    // 6 x 3 cells of 40 points, 120 high. Layer: the keyed tile, the tall one, the wide one along
    // the bottom row. Objects: the wide one squeezed to 40 x 20 at the top left, the tall one
    // turned a quarter right at the bottom right.
    assets.write("Tiles/45/props.tmx",
                 R"(<map orientation="orthogonal" width="6" height="3" tilewidth="40" tileheight="40">
 <tileset firstgid="1" name="keyed" tilewidth="40" tileheight="40"><image source="keyed.png" trans="ff00ff"/></tileset>
 <tileset firstgid="2" source="props/props.tsx"/>
 <layer name="Ground" width="6" height="3"><data encoding="csv">0,0,0,0,0,0, 0,0,0,0,0,0, 1,2,0,3,0,0</data></layer>
 <objectgroup name="Things">
  <object id="1" gid="3" x="0" y="40" width="40" height="20"/>
  <object id="2" gid="2" x="160" y="80" width="20" height="60" rotation="90"/>
 </objectgroup>
</map>)");
    TmxTiledMap* map = showMap("Tiles/45/props.tmx");
    ASSERT_NE(map, nullptr);
    gl.frame();
    struct Probe {
        const char* what;
        int x, y;
        Color4B colour;
    };
    // clang-format off
    const Probe probes[] = {
        {"the keyed tile's middle",              20, 20, kGreen},
        {"its transparent colour",               4,  4,  kBlack},
        {"the tall tile, above its cell",        54, 62, kRed},
        {"under the tall tile, moved up 6",      54, 3,  kBlack},
        {"right of the tall tile, moved 4",      66, 30, kBlack},
        {"the wide tile, past its cell",         180, 16, kBlue},
        {"the squeezed object",                  24, 96, kBlue},
        {"above the squeezed object",            24, 110, kBlack},
        {"the turned object",                    214, 36, kRed},
        {"where it stood before its turn",       174, 80, kBlack},
    };
    // clang-format on
    for (const Probe& p : probes) EXPECT_COLOR(gl.at(p.x, p.y), p.colour) << p.what;
    // One draw call per tileset of the layer (the pictures of the collection share one texture),
    // one for the run of objects from the collection.
    EXPECT_EQ(gl.gl().getFrameStats().drawCalls, 3u);
    ASSERT_NE(map->getObjectGroupNode("Things"), nullptr);
    EXPECT_EQ(map->getObjectGroupNode("Things")->getTileObjectCount(), 2u);
}

// The editor's sandbox map, made of pictures per tile, tile objects turned, flipped, stretched and
// from templates: drawn whole to build/shots/sticker-knight-sandbox.png to be looked at.
TEST(TileMapDraw, TheEditorsSandboxMapOfPicturesPerTile) {
    if (test::tiledExamplesFolder().empty())
        GTEST_SKIP() << "the map editor's examples are not installed (Debian's tiled package)";
    rt::EngineReset reset;
    rt::TempAssets assets;
    rt::GlApp gl;
    ASSERT_TRUE(gl.ok()) << "no GLES2 context on the offscreen driver";
    ASSERT_TRUE(test::copyTiledExamples(assets));
    TmxTiledMap* map = showMap("sticker-knight/map/sandbox.tmx");
    ASSERT_NE(map, nullptr);
    const Size size = map->getContentSize();  // 2528 x 1440
    map->setScale(std::min(1136.f / size.width, 640.f / size.height));
    gl.frame();
    fs::create_directories(TUMBLEKIN_SHOT_DIR);
    EXPECT_TRUE(gl.gl().captureFrame(std::string(TUMBLEKIN_SHOT_DIR) + "/sticker-knight-sandbox.png"));
    // The background colour, then one draw call per group of tile objects: the collection's
    // pictures share one texture.
    int groups = 0;
    for (const TmxObjectGroup& g : map->getMapInfo().objectGroups)
        groups += map->getObjectGroupNode(g.name) && g.visible;
    EXPECT_EQ(groups, 8);
    EXPECT_EQ(gl.gl().getFrameStats().drawCalls, 1u + 8u);
    EXPECT_COLOR(gl.at(700, 630), (Color4B{0x27, 0xb9, 0x9a, 255}));  // the sky: the map's background colour
}

// The fill savings leave out tiles under an opaque tile of a layer above, and draw opaque tiles
// first without blending; the picture is the same to the bit as drawn without them.
TEST(TileMapDraw, TilesUnderOpaqueTilesOfALayerAboveAreLeftOutWithTheSamePicture) {
    rt::EngineReset reset;
    rt::TempAssets assets;
    rt::GlApp gl;
    ASSERT_TRUE(gl.ok()) << "no GLES2 context on the offscreen driver";
    // Tile 1 opaque quarters, tile 2 half see-through magenta.
    assets.png("Tiles/45/two.png", 80, 40, [](int x, int y) {
        return x < 40 ? quarters(x, y) : Color4B{255, 0, 255, 128};
    });
    assets.write("Tiles/45/covered.tmx", R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.10" orientation="orthogonal" renderorder="right-down" width="3" height="1" tilewidth="40" tileheight="40">
 <tileset firstgid="1" name="two" tilewidth="40" tileheight="40" tilecount="2" columns="2">
  <image source="two.png" width="80" height="40"/>
 </tileset>
 <layer id="1" name="low" width="3" height="1"><data encoding="csv">1,1,1</data></layer>
 <layer id="2" name="high" width="3" height="1"><data encoding="csv">2147483649,2,0</data></layer>
</map>)");
    ASSERT_NE(showMap("Tiles/45/covered.tmx"), nullptr);
    auto draw = [&](bool saving) {
        Renderer::setFillSaving(saving);
        gl.frame();
        return std::make_pair(gl.gl().readPixels(0, 0, 120, 40), gl.gl().getFrameStats().quads);
    };
    const auto [plain, plainQuads] = draw(false);
    const auto [saved, savedQuads] = draw(true);
    Renderer::setFillSaving(true);
    EXPECT_EQ(plainQuads, 5u);
    EXPECT_EQ(savedQuads, 4u) << "the low tile under the opaque one is left out; under the see-through one it is not";
    EXPECT_TRUE(plain == saved) << "the picture changed";
    EXPECT_COLOR(gl.at(30, 30), kRed);  // the opaque tile on top, flipped: its red quarter comes to the right
}
