// The level map's queries, its layers and shadows, and the room-object registry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "support/TempDir.h"
#include "world/MapManager.h"
#include "engine/core/Assert.h"
#include "engine/core/Files.h"
#include "engine/core/Notifications.h"
#include "engine/platform/HeadlessApp.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {
// Each test starts from a freshly loaded level.tmx copied into a temporary Tiles/45 folder. The
// tests share nothing but the process-wide state, namely the notification centre, the assert
// record and the file root, which SetUp sets again each time.
struct LevelMap : ::testing::Test {
    test::TempDir root{"level"};
    HeadlessApp app;
    MapManager* map = nullptr;
    void SetUp() override {
        root.copy(fs::path(TUMBLEKIN_FIXTURES) / "maps", "Tiles/45");
        ASSERT_TRUE(Files::instance().setRoot(root.string()));
        // Zeroed before the load, so a warning raised while level.tmx loads also shows up in the
        // tests that expect a count of 0.
        resetAsserts();
        map = MapManager::create();
        ASSERT_TRUE(map->loadLevel("level.tmx"));
        // The centre is emptied first and the map registered after it; the other way round the
        // registration would be lost and MSG_TERMINATE would not reach onTerminate.
        NotificationCenter::instance().removeAll();
        NotificationCenter::instance().addObserver(map, &MapManager::onTerminate, "MSG_TERMINATE");
    }
    void TearDown() override { NotificationCenter::instance().removeAll(); }
    // The centre of cell (i, j) of the 15 x 4 map of 45-point tiles.
    Vec2 cell(int i, int j) { return map->getPositionForIJ(PointIJ{i, j}); }
};
}  // namespace

// Column is x / 45 and row is |180 - y| / 45, both cut to whole numbers. For (44.9, 135.1) the row
// is 44.9 / 45, so 0, while exactly 45 on either axis already belongs to the next cell.
TEST_F(LevelMap, TileCoordinatesTruncateTowardZeroAndCountRowsFromTheTop) {
    // Map: 15 x 4 tiles of 45 points, 180 points high.
    EXPECT_EQ(map->getIJForPosition(Vec2(0, 180)), (PointIJ{0, 0}));
    EXPECT_EQ(map->getIJForPosition(Vec2(44.9f, 135.1f)), (PointIJ{0, 0}));
    EXPECT_EQ(map->getIJForPosition(Vec2(45, 135)), (PointIJ{1, 1}));
    // The row is 80 / 45, cut to 1. A point up to one tile left of the map thus reads as column 0,
    // not as outside.
    EXPECT_EQ(map->getIJForPosition(Vec2(-30, 100)), (PointIJ{0, 1}));  // -30 / 45 truncates to 0
    EXPECT_EQ(map->getIJForPosition(Vec2(10, 250)), (PointIJ{0, 1}));   // above the top: |180 - 250| / 45
    EXPECT_EQ(map->getPositionForIJ(PointIJ{0, 0}), Vec2(22, 158));     // 22, not 22.5
    // 3 * 45 + 22 = 157 across and 180 - 2 * 45 - 22 = 68 up: the half tile is a whole 22 on both
    // axes.
    EXPECT_EQ(map->getPositionForIJ(PointIJ{3, 2}), Vec2(157, 68));
    // The whole-number centre loses half a point but must still map back to its own cell, as the
    // other tests aim their queries through cell().
    for (int i = 0; i < 15; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(map->getIJForPosition(cell(i, j)), (PointIJ{i, j}));
}

TEST_F(LevelMap, MetaRestrictAndMarkerQueries) {
    const TMapObject meta[] = {MO_WALL, MO_STAIR, MO_STAIR, MO_SEA, MO_WALL, MO_NONE, MO_NONE};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(map->getMapObject(cell(i, 0)), meta[i]) << "column " << i;
    EXPECT_TRUE(map->isIJ(PointIJ{1, 0}, MO_STAIR));
    EXPECT_TRUE(map->is(cell(0, 0), MO_WALL));
    EXPECT_EQ(map->getMapObject(cell(0, 3)), MO_NONE);  // a tile in another layer counts for nothing here
    // Far outside the map on both axes the query answers MO_NONE, and the count at the end shows
    // that it raises no assert either.
    EXPECT_EQ(map->getMapObject(Vec2(5000, 5000)), MO_NONE);

    EXPECT_TRUE(map->isR(cell(0, 1), MO_RESTRICT));
    EXPECT_EQ(map->getRestrict(cell(1, 1)), MO_NONE);
    EXPECT_EQ(map->getRestrict(cell(0, 0)), MO_NONE);  // the wall tile is on Meta, not Restrict

    // Columns 5 and 6 hold 7 and 6, out of sequence, so an answer worked out from the column
    // number instead of the tile would fail here.
    const TAIMarker markers[] = {1, 2, 3, 4, 5, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    for (int i = 0; i < 15; ++i) EXPECT_EQ(map->getAIObject(cell(i, 2)), markers[i]) << "column " << i;
    EXPECT_EQ(map->getAIObject(cell(0, 3)), 0u);
    EXPECT_EQ(assertCount(), 0);
}

TEST_F(LevelMap, LayersShadowsAndObjects) {
    EXPECT_FALSE(map->getMetaLayer()->isVisible());
    EXPECT_FALSE(map->getRestrictLayer()->isVisible());
    EXPECT_FALSE(map->getAILayer()->isVisible());
    EXPECT_TRUE(map->getBackground()->isVisible());
    EXPECT_FLOAT_EQ(map->getGroundLayer()->getPositionY(), 5.f);
    // The shadow is not reachable through this getter, so the test looks for it among the tile
    // map's children.
    EXPECT_EQ(map->getShadowLayer(), nullptr);

    // TilesMe (z 2) gets a shadow batch at z 0 of dark copies of its tiles, centred on their
    // corners moved by (30, 15); only what is not under an opaque tile is made.
    TmxLayerNode* tiles = map->getTileMap()->getLayer("TilesMe");
    // Keeps the last sprite batch among the children, so it relies on no other batch coming after
    // the shadow.
    auto shadowOf = [](MapManager* m) {
        SpriteBatchNode* shadow = nullptr;
        for (Node* c : m->getTileMap()->getChildren())
            if (auto* b = dynamic_cast<SpriteBatchNode*>(c)) shadow = b;
        return shadow;
    };
    SpriteBatchNode* shadow = shadowOf(map);
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->getLocalZOrder(), tiles->getLocalZOrder() - 2);
    ASSERT_GT(shadow->getChildrenCount(), 0u);
    auto* s = static_cast<Sprite*>(shadow->getChildren()[0]);
    EXPECT_EQ(s->getColor(), (Color3B{48, 48, 48}));
    EXPECT_EQ(s->getOpacity(), 170);

    // Drawn without the fill savings, one whole copy per tile.
    Renderer::setFillSaving(false);
    // Fill saving is a global switch. It has to be off while this second map loads, and goes back
    // on for whatever is drawn or loaded later.
    MapManager* plain = MapManager::create();
    ASSERT_TRUE(plain->loadLevel("level.tmx"));
    Renderer::setFillSaving(true);
    SpriteBatchNode* whole = shadowOf(plain);
    ASSERT_NE(whole, nullptr);
    ASSERT_EQ(whole->getChildrenCount(), 2u);
    // The first tile's lower left corner is (45, 0), so its shadow is centred on (75, 15). A
    // 45-point copy there reaches from 52.5 to 97.5 across and from -7.5 to 37.5 up, over two
    // columns and below the map's edge.
    EXPECT_EQ(static_cast<Sprite*>(whole->getChildren()[0])->getPosition(), Vec2(45 + 30, 0 + 15));

    // The pieces lie inside the whole copies, each within one cell that no opaque tile covers,
    // and leave out nothing else.
    auto box = [](Node* n) { return n->getBoundingBox(); };
    // Two sums to compare: the parts of the whole copies that no opaque tile covers, worked out
    // cell by cell, and the area of the pieces actually made.
    float wholeVisibleArea = 0, pieceArea = 0;
    for (Node* w : whole->getChildren()) {
        const Rect r = box(w);
        // Outside the map nothing covers a shadow.
        for (int col = -1; col <= 15; ++col)
            for (int row = -1; row <= 4; ++row) {
                // Rows count from the top, so row 3 spans y 0 to 45 and row 4 is the strip just
                // below the map. The overlap of copy and cell is empty when x1 <= x0 or y1 <= y0.
                const float x0 = std::max(r.getMinX(), col * 45.f), x1 = std::min(r.getMaxX(), col * 45.f + 45);
                const float y0 = std::max(r.getMinY(), (3 - row) * 45.f), y1 = std::min(r.getMaxY(), (4 - row) * 45.f);
                if (x1 > x0 && y1 > y0 && !tiles->isCellOpaque(col, row)) wholeVisibleArea += (x1 - x0) * (y1 - y0);
            }
    }
    for (Node* p : shadow->getChildren()) {
        const Rect r = box(p);
        pieceArea += r.size.width * r.size.height;
        // floor, not a plain cast: a piece starting at y = -7.5 gives -1 and so row 4, where a
        // cast would give 0 and row 3.
        const int col = int(std::floor(r.getMinX() / 45)), row = 3 - int(std::floor(r.getMinY() / 45));
        EXPECT_LE(r.getMaxX(), col * 45.f + 45) << "a piece crosses a cell edge";
        EXPECT_FALSE(tiles->isCellOpaque(col, row)) << "a piece under an opaque tile";
        bool inside = false;
        for (Node* w : whole->getChildren()) {
            const Rect o = box(w);
            inside = inside || (r.getMinX() >= o.getMinX() && r.getMaxX() <= o.getMaxX() &&
                                r.getMinY() >= o.getMinY() && r.getMaxY() <= o.getMaxY());
        }
        EXPECT_TRUE(inside);
    }
    // The loop above shows that no piece lies where it should not; equal sums add that none is
    // missing or doubled, as either would change the total.
    EXPECT_FLOAT_EQ(pieceArea, wholeVisibleArea);
    EXPECT_LT(pieceArea, 2 * 45.f * 45.f) << "the fixture's wall tiles are opaque: some shadow is hidden";

    auto coins = map->getTMXObjects("Coin");
    ASSERT_EQ(coins.size(), 2u);
    EXPECT_EQ(MapManager::intValue(*coins[0], "rnd"), 12);  // the leading integer of "12abc"
    EXPECT_EQ(MapManager::intValue(*coins[1], "rnd"), 0);
    // A type the map does not hold gives an empty list without a warning, unlike a map that has no
    // Objects group at all.
    EXPECT_TRUE(map->getTMXObjects("Skull").empty());
    // TMX measures y downwards from the top, so the position is turned over against the map's
    // height of 180.
    EXPECT_EQ(map->getHeroMapPos(), Vec2(92, 45));  // 180 - 90 - 45
    EXPECT_EQ(assertCount(), 0);
}

TEST_F(LevelMap, AMapWithoutMetaOrObjectsWarnsAndAnswersNothing) {
    MapManager* bare = MapManager::create();
    ASSERT_TRUE(bare->loadLevel("drawn.tmx"));  // no Meta, no Objects
    // One warning for the load, though two things are absent: the Objects group is reported only
    // when something asks for it, as the calls below show.
    EXPECT_EQ(assertCount(), 1);
    EXPECT_NE(lastAssert().text.find("function:loadLevel"), std::string::npos);
    EXPECT_NE(lastAssert().text.find("Classes/world/MapManager.cpp"), std::string::npos) << lastAssert().text;
    EXPECT_EQ(bare->getMapObject(Vec2(10, 10)), MO_NONE);
    EXPECT_EQ(bare->getRestrict(Vec2(10, 10)), MO_NONE);
    EXPECT_EQ(bare->getAIObject(Vec2(10, 10)), 0u);
    EXPECT_TRUE(bare->getTMXObjects("Coin").empty());
    EXPECT_NE(lastAssert().text.find("function:getTMXObjects"), std::string::npos);
    // The result is dropped on purpose; only the warning it leaves is checked.
    bare->getHeroMapPos();
    EXPECT_NE(lastAssert().text.find("function:getHeroMapPos"), std::string::npos);

    // The tag is cut off in the middle, and the file lies where levels are looked up, so the load
    // fails on its content, while absent.tmx fails for want of a file.
    root.write("Tiles/45/broken.tmx", "<map orientation=\"orthogonal\" width=\"2\"");
    EXPECT_FALSE(MapManager::create()->loadLevel("broken.tmx"));
    EXPECT_FALSE(MapManager::create()->loadLevel("absent.tmx"));
}

TEST_F(LevelMap, RoomObjectsAreFoundBesideAboveAndUnder) {
    Node* weight = Node::create();
    Node* other = Node::create();
    map->addRoomObject(weight, MO_ROOM_OBJECT);
    map->addRoomObject(weight, MO_WALL);  // a second registration keeps the first record
    map->addRoomObject(other, MO_ROOM_OBJECT);
    ASSERT_EQ(map->getRoomObject().size(), 2u);

    // Registered but never reported: found by nothing.
    EXPECT_EQ(map->roomObjectUnder(Rect(0, 0, 10, 10)), nullptr);
    EXPECT_EQ(map->roomObjectAbove(Rect(-5, -5, 10, 10)), nullptr);

    map->updateRoomObjectRect(weight, Rect(100, 100, 50, 40), MS_DOWN);      // top 140, bottom 100
    map->updateRoomObjectRect(Node::create(), Rect(0, 0, 999, 999), MS_UP);  // never registered: ignored
    RoomObject* r = map->roomObjectRight(Rect(90, 110, 20, 20));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->owner, weight);
    EXPECT_EQ(r->status, MS_DOWN);
    // Still the kind of the first registration; the later MO_WALL did not replace it.
    EXPECT_EQ(r->kind, MO_ROOM_OBJECT);
    // The object spans x 100 to 150 and y 100 to 140. Beside it, the query's top edge must lie
    // strictly between 100 and 140, while touching sides count. Under it, the query's bottom may
    // be 0 to 30 above 140, and its left or right edge must be over the object: 90 to 160 has
    // neither and finds nothing.
    struct Case {
        const char* what;
        Rect q;
        bool beside, under;
    };
    // clang-format off
    const Case cases[] = {
        {"top edge equal to the object's top", Rect(90, 120, 20, 20), false, false},
        {"top edge equal to the object's bottom", Rect(90, 80, 20, 20), false, false},
        {"touching the left side", Rect(80, 110, 20, 20), true, false},
        {"standing exactly on it", Rect(110, 140, 10, 30), false, true},
        {"hovering 30 above", Rect(110, 170, 10, 30), false, true},
        {"hovering 30.01 above", Rect(110, 170.01f, 10, 30), false, false},
        {"wider than the object, no edge over it", Rect(90, 140, 70, 30), false, false},
        {"right edge over its left end", Rect(60, 140, 40, 30), false, true},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(map->roomObjectLeft(c.q) != nullptr, c.beside) << c.what;
        // Shares the expected value with roomObjectLeft, since both must answer alike for each of
        // these rectangles.
        EXPECT_EQ(map->roomObjectAbove(c.q) != nullptr, c.beside) << c.what;
        EXPECT_EQ(map->roomObjectUnder(c.q) != nullptr, c.under) << c.what;
    }
    // At the map's left edge an object is never found from above.
    map->updateRoomObjectRect(weight, Rect(0, 100, 50, 40), MS_UP);
    // By height and width this is the same as standing exactly on the object, which was found at x
    // = 100; only the object's left edge at 0 makes the difference.
    EXPECT_EQ(map->roomObjectUnder(Rect(10, 140, 10, 10)), nullptr);

    // Back to the place where the two queries below found it before, so their empty answers can
    // come only from the cleared registry.
    map->updateRoomObjectRect(weight, Rect(100, 100, 50, 40), MS_UP);
    NotificationCenter::instance().post("MSG_TERMINATE");
    EXPECT_TRUE(map->getRoomObject().empty());
    EXPECT_EQ(map->roomObjectRight(Rect(90, 110, 20, 20)), nullptr);
    EXPECT_EQ(map->roomObjectUnder(Rect(110, 140, 10, 30)), nullptr);
}
