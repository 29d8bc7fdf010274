// A small map drawn through GLES2: every tile lands in its cell, flipped tiles included.
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "engine/core/Node.h"
#include "engine/tilemap/TmxTiledMap.h"

using namespace eng;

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
