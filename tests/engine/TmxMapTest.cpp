// Loading tile maps as the editor saves them, and refusing broken ones with a clear reason.
#include <gtest/gtest.h>
#include <zlib.h>
#include <zstd.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "support/TempDir.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/tilemap/TmxMap.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Twelve cells of a 4 x 3 layer, row by row. 0x80000002 is tile 2 flipped horizontally and
// 0x40000001 is tile 1 with another flip flag; 7 belongs to the second tileset, which starts at 5.
// The flags sit in the top byte, so a reader that loses or swaps bytes gives other numbers.
const std::vector<uint32_t> kSmallGids = {1, 2, 0, 4, 0, 0x80000002u, 0, 0, 7, 0, 0x40000001u, 3};

// Turns three bytes into four characters. Bytes missing at the end count as zero and their
// characters become "=": the single byte 1 makes v 0x010000, whose first two groups of six bits
// are 0 and 16, hence "AQ==".
std::string base64(const std::vector<uint8_t>& in) {
    static const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < in.size(); i += 3) {
        uint32_t v = uint32_t(in[i]) << 16 | (i + 1 < in.size() ? uint32_t(in[i + 1]) << 8 : 0) |
                     (i + 2 < in.size() ? in[i + 2] : 0);
        out += a[v >> 18 & 63];
        out += a[v >> 12 & 63];
        out += i + 1 < in.size() ? a[v >> 6 & 63] : '=';
        out += i + 2 < in.size() ? a[v & 63] : '=';
    }
    return out;
}

// Lowest byte first, as the map format stores its tiles: 0x80000002 becomes 02 00 00 80.
std::vector<uint8_t> littleEndian(const std::vector<uint32_t>& gids) {
    std::vector<uint8_t> b;
    for (uint32_t g : gids)
        for (int k = 0; k < 4; ++k) b.push_back(uint8_t(g >> (8 * k)));
    return b;
}

// windowBits picks the wrapper as well as the window: 15 writes a zlib stream, 31 (15 + 16) a gzip
// one.
std::vector<uint8_t> deflateWith(const std::vector<uint8_t>& in, int windowBits) {
    z_stream zs{};
    deflateInit2(&zs, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    // The bound depends on the settings just made, so it is asked for after deflateInit2. With
    // that much room a single deflate call finishes the stream.
    std::vector<uint8_t> out(deflateBound(&zs, uLong(in.size())) + 32);
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = uInt(in.size());
    zs.next_out = out.data();
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    // Cuts the buffer from its upper bound to the bytes really written, so no trailing zeros get
    // into the encoded text.
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// Gives every test its own copy of the small map in a temporary folder, makes that folder the
// asset root and collects logged errors. Most tests then alter the map's text in memory and hand
// it to TmxMap::parse under a name in that folder, so its tilesets and pictures are still found on
// disk.
struct TileMaps : ::testing::Test {
    test::TempDir root{"maps"};
    // The map's text as read from the copy; the helpers return altered copies and leave it as it
    // is.
    std::string small;
    // Error messages only, oldest first; tests that check several maps empty it in between.
    std::vector<std::string> errors;
    void SetUp() override {
        // Two folders below the root, which leaves room for relative names that climb but stay
        // inside and for others that leave it.
        root.copyFiles(fs::path(TUMBLEKIN_FIXTURES) / "maps", {"small.tmx", "tiles.tsx", "tiles.png"}, "Tiles/45");
        // A fatal failure here keeps the test body from running.
        ASSERT_TRUE(Files::instance().setRoot(root.string()));
        std::ifstream in(root / "Tiles/45/small.tmx");
        small.assign(std::istreambuf_iterator<char>(in), {});
        setLogSink([this](LogLevel l, const std::string& m) {
            if (l == LogLevel::Error) errors.push_back(m);
        });
    }
    // The sink holds a pointer to this fixture, so it has to be gone before the fixture is.
    void TearDown() override { setLogSink(nullptr); }
    // The small map with its layer data replaced.
    std::string withData(const std::string& dataElement) const {
        // [^<]* also runs over line breaks, so the whole CSV block goes. The replacement is a
        // regex format string, in which "$" has a meaning of its own; base64 and the XML used here
        // have none.
        return std::regex_replace(small, std::regex("<data encoding=\"csv\">[^<]*</data>"), dataElement);
    }
    static std::string layerOf(const std::string& map) {
        // Takes the first layer. The 9 is the 8 characters of "</layer>" and the line break after
        // it, so repeated copies stay on lines of their own. The map has to contain both marks.
        size_t from = map.find(" <layer"), to = map.find("</layer>");
        return map.substr(from, to + 9 - from);
    }
    static std::string repeated(const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    }
    // Changes the first occurrence only. Text that is not found fails the test, since the map
    // would otherwise come back whole and the case would no longer test its fault.
    std::string replaced(const std::string& from, const std::string& to) const {
        std::string s = small;
        size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) s.replace(at, from.size(), to);
        return s;
    }
};

}  // namespace

TEST_F(TileMaps, ReadsLayersTilesetsFlipsPropertiesAndObjects) {
    auto map = TmxMap::load("Tiles/45/small.tmx");
    ASSERT_TRUE(map.has_value());
    EXPECT_EQ(map->width, 4);
    EXPECT_EQ(map->height, 3);
    EXPECT_EQ(map->tileWidth, 45);
    ASSERT_EQ(map->tilesets.size(), 2u);
    EXPECT_EQ(map->tilesets[0].image, "Tiles/45/tiles.png");  // external tileset resolved beside the map
    EXPECT_EQ(map->tilesets[0].tileCount, 4);
    EXPECT_EQ(map->tilesets[1].firstGid, 5u);

    const TmxLayer* meta = map->layer("Meta");
    ASSERT_NE(meta, nullptr);
    // The flip flags are still in the numbers the layer keeps; callers mask them off.
    EXPECT_EQ(meta->gids, kSmallGids);
    // A hidden layer is loaded like the others, with its tiles.
    EXPECT_FALSE(meta->visible);
    EXPECT_FLOAT_EQ(meta->opacity, 0.5f);
    EXPECT_FLOAT_EQ(meta->offsetX, 3.f);
    EXPECT_FLOAT_EQ(meta->offsetY, -5.f);

    // A flipped tile keeps its id and its flags, and its properties are those of its id.
    uint32_t flipped = meta->gidAt(1, 1);
    EXPECT_EQ(flipped & tmx::kGidMask, 2u);
    EXPECT_EQ(flipped & tmx::kFlipMask, tmx::kFlipHorizontal);
    // Compares the pointers: both lookups lead to the same set of properties.
    EXPECT_EQ(map->tileProperties(flipped), map->tileProperties(2));
    EXPECT_EQ(map->tileProperties(1)->at("Wall"), "True");
    EXPECT_EQ(map->tileProperties(2)->at("Note"), "two\nlines");
    EXPECT_EQ(map->tileProperties(4)->at("Stair"), "true");  // kept as written; the game decides
    // A tile without properties gives null, not an empty set.
    EXPECT_EQ(map->tileProperties(3), nullptr);
    EXPECT_EQ(map->tileProperties(7)->at("L_R"), "True");  // the embedded tileset's tile
    // The second tileset has four tiles from 5 on, so it covers 5 to 8; 7 is inside, 9 is the
    // first id past it, and 0 is the empty cell that belongs to no tileset.
    EXPECT_EQ(map->tilesetFor(7), &map->tilesets[1]);
    EXPECT_EQ(map->tilesetFor(0), nullptr);
    EXPECT_EQ(map->tilesetFor(9), nullptr);
    // Columns run from 0 to 3. The nearest ones outside read as empty on either side, so callers
    // may look past the edge.
    EXPECT_EQ(meta->gidAt(-1, 0), 0u);
    EXPECT_EQ(meta->gidAt(4, 0), 0u);

    // Objects: lower-left corner in level coordinates, map 135 points high.
    const TmxObjectGroup* objects = map->objectGroup("Objects");
    ASSERT_NE(objects, nullptr);
    ASSERT_EQ(objects->objects.size(), 2u);
    const TmxObject& spawn = objects->objects[0];
    EXPECT_EQ(spawn.name(), "SpawnPoint");
    EXPECT_EQ(spawn.get("x"), "90");
    EXPECT_EQ(spawn.get("y"), "45");  // 135 - 45 - 45
    const TmxObject& item = objects->objects[1];
    EXPECT_EQ(item.get("x"), "10");
    EXPECT_EQ(item.get("y"), "24");  // 135 - 100.6 - 10, rounded
    // Keys are told apart by case: "type" and "Type" are two values of the same object.
    EXPECT_EQ(item.get("type"), "pickup");
    EXPECT_EQ(item.get("Type"), "Key");
    // A key the object lacks reads as empty text, the same as one with an empty value.
    EXPECT_EQ(item.get("missing"), "");
    EXPECT_TRUE(errors.empty());
}

TEST_F(TileMaps, EveryEncodingGivesTheSameTiles) {
    auto bytes = littleEndian(kSmallGids);
    std::string xmlTiles;
    // Written in decimal, flags included: 0x80000002 becomes 2147483650, which does not fit a
    // signed 32-bit number.
    for (uint32_t g : kSmallGids) xmlTiles += "<tile gid=\"" + std::to_string(g) + "\"/>";
    // Sized for the worst case first, then cut to the length ZSTD_compress returns.
    std::vector<uint8_t> zstd(ZSTD_compressBound(bytes.size()));
    zstd.resize(ZSTD_compress(zstd.data(), zstd.size(), bytes.data(), bytes.size(), 3));
    // clang-format off
    const std::pair<const char*, std::string> variants[] = {
        {"xml", "<data>" + xmlTiles + "</data>"},
        {"base64", "<data encoding=\"base64\">\n   " + base64(bytes) + "\n  </data>"},
        {"zlib", "<data encoding=\"base64\" compression=\"zlib\">" + base64(deflateWith(bytes, 15)) + "</data>"},
        {"gzip", "<data encoding=\"base64\" compression=\"gzip\">" + base64(deflateWith(bytes, 31)) + "</data>"},
        {"zstd", "<data encoding=\"base64\" compression=\"zstd\">" + base64(zstd) + "</data>"},
    };
    // clang-format on
    for (const auto& [name, data] : variants) {
        // The text is no file, but its name still matters: the tilesets are looked up beside it.
        // The plain base64 variant has line breaks and spaces around its data, which the reader
        // has to pass over.
        auto map = TmxMap::parse(withData(data), "Tiles/45/small.tmx");
        ASSERT_TRUE(map.has_value()) << name;
        EXPECT_EQ(map->layer("Meta")->gids, kSmallGids) << name;
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(TileMaps, BrokenMapsAreRefusedWithTheirFault) {
    auto bytes = littleEndian(kSmallGids);
    // A sound zlib stream of 44 bytes, eleven cells instead of twelve, so the fault lies in the
    // length and not in the packing.
    auto shortZlib = deflateWith(std::vector<uint8_t>(bytes.begin(), bytes.end() - 4), 15);
    // Each case breaks one thing and leaves the rest of the map sound, so the reason logged can
    // only be that one. The two "does not unpack" cases differ: one is a good stream that ends too
    // soon, the other plain bytes that are no zlib stream.
    struct Case {
        const char* what;
        // Some sizes are chosen to overflow. 4294967297 is 2^32 + 1 and would pass as tile 1 if
        // cut to 32 bits; 4194304 rows of 4096 make 2^34, beyond an int; 65536 columns of 4096
        // make 2^28, beyond the 2^24 up to which a float holds every whole number; 1000000 tile
        // rows of 4096 make 4096000000, again beyond an int. A first id of 1048574 with four tiles
        // ends at 1048577.
        std::string text;
        const char* expect;  // part of the logged reason
    };
    // clang-format off
    const Case cases[] = {
        {"broken XML", small.substr(0, small.size() / 2), "not valid XML"},
        {"not a map", "<tileset/>", "no <map>"},
        {"short CSV", withData("<data encoding=\"csv\">1,2,3</data>"), "holds 3 tiles, not 12"},
        {"long CSV", withData("<data encoding=\"csv\">" + std::string(40, '1').replace(1, 38, "") + ",1,1,1,1,1,1,1,1,1,1,1,1,1</data>"), "more tiles"},
        {"CSV garbage", withData("<data encoding=\"csv\">1,x,3</data>"), "not a tile id"},
        {"bad base64", withData("<data encoding=\"base64\">@@@@</data>"), "broken base64"},
        {"truncated zlib", withData("<data encoding=\"base64\" compression=\"zlib\">" + base64(shortZlib) + "</data>"), "does not unpack"},
        {"zlib garbage", withData("<data encoding=\"base64\" compression=\"zlib\">" + base64(bytes) + "</data>"), "does not unpack"},
        {"raw length", withData("<data encoding=\"base64\">" + base64(std::vector<uint8_t>(bytes.begin(), bytes.end() - 1)) + "</data>"), "holds"},
        {"unknown encoding", withData("<data encoding=\"rot13\">x</data>"), "unknown encoding"},
        {"XML tile id beyond 32 bits", withData("<data><tile gid=\"4294967297\"/>" + repeated("<tile/>", 11) + "</data>"), "tile id out of range"},
        {"gid beyond every tileset", withData("<data encoding=\"csv\">1,2,0,4,0,99,0,0,0,0,0,0</data>"), "beyond every tileset"},
        {"missing picture", replaced("<image source=\"tiles.png\"", "<image source=\"gone.png\""), "gone.png is missing"},
        {"missing tileset", replaced("source=\"tiles.tsx\"", "source=\"nope.tsx\""), "cannot be read"},
        {"tileset outside", replaced("source=\"tiles.tsx\"", "source=\"../../../../etc/x.tsx\""), "outside"},
        {"absurd size", replaced("width=\"4\" height=\"3\" tilewidth", "width=\"400000\" height=\"300000\" tilewidth"), "out of range"},
        {"more tiles than a map may have", replaced("width=\"4\" height=\"3\" tilewidth", "width=\"257\" height=\"256\" tilewidth"), "larger than a map may be"},
        {"height times tile height beyond an int", replaced("width=\"4\" height=\"3\" tilewidth=\"45\" tileheight=\"45\"", "width=\"1\" height=\"4194304\" tilewidth=\"45\" tileheight=\"4096\""), "out of range"},
        {"wider than a float counts", replaced("width=\"4\" height=\"3\" tilewidth=\"45\"", "width=\"65536\" height=\"1\" tilewidth=\"4096\""), "larger than a map may be"},
        {"first id near 2^29", replaced("firstgid=\"5\"", "firstgid=\"536870000\""), "firstgid"},
        {"ids beyond the limit", replaced("firstgid=\"5\"", "firstgid=\"1048574\""), "has ids up to 1048577"},
        {"tile rectangles beyond an int", replaced("tileheight=\"45\" tilecount=\"4\" columns=\"2\"", "tileheight=\"4096\" tilecount=\"1000000\" columns=\"1\""), "beyond any picture"},
        {"too many layers", replaced(" <objectgroup", repeated(layerOf(small), 32) + " <objectgroup"), "more than 32 tile layers"},
        {"too many objects", replaced("  <object id=\"1\"", repeated("  <object name=\"Coin\" x=\"1\" y=\"1\"/>\n", 2048) + "  <object id=\"1\""), "more than 2048 objects"},
        {"zero tile size", replaced("tilewidth=\"45\" tileheight=\"45\" infinite", "tilewidth=\"0\" tileheight=\"45\" infinite"), "out of range"},
        {"isometric", replaced("orthogonal", "isometric"), "only orthogonal"},
        {"layer of another size", replaced("name=\"Meta\" width=\"4\"", "name=\"Meta\" width=\"5\""), "not the size"},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Otherwise the message of an earlier case could stand in for a missing one.
        errors.clear();
        EXPECT_FALSE(TmxMap::parse(c.text, "Tiles/45/small.tmx").has_value()) << c.what;
        // Fatal, because back() must not be called on an empty vector.
        ASSERT_FALSE(errors.empty()) << c.what;
        // The map's own line comes last, after whatever the file layer said.
        EXPECT_NE(errors.back().find("Tiles/45/small.tmx"), std::string::npos) << c.what << ": " << errors.back();
        EXPECT_NE(errors.back().find(c.expect), std::string::npos) << c.what << ": " << errors.back();
    }
    errors.clear();
    // A file that is not there goes through load, not parse, and has to end the same way: no map
    // and a logged error.
    EXPECT_FALSE(TmxMap::load("Tiles/45/absent.tmx").has_value());
    EXPECT_FALSE(errors.empty());
}

TEST(AssetPaths, JoinResolvesRelativeNamesWithoutClimbingOut) {
    // The second name is resolved from the folder of the first, whose file name is dropped. "-"
    // stands for no result, so a refusal shows up as a mismatch instead of throwing.
    EXPECT_EQ(Files::join("Tiles/45/Lev1.tmx", "tiles.tsx").value_or("-"), "Tiles/45/tiles.tsx");
    // ".." takes away "45" and "." changes nothing, which leaves Tiles/art.
    EXPECT_EQ(Files::join("Tiles/45/Lev1.tmx", "../art/./t.png").value_or("-"), "Tiles/art/t.png");
    EXPECT_EQ(Files::join("Lev1.tmx", "t.png").value_or("-"), "t.png");
    // The map lies two folders deep, so the third ".." would leave the root and there is no
    // result. With two, the name would still be inside.
    EXPECT_FALSE(Files::join("Tiles/45/Lev1.tmx", "../../../t.png"));
    // Absolute names are refused, not taken as relative to the root.
    EXPECT_FALSE(Files::join("Tiles/Lev1.tmx", "/etc/passwd"));
    EXPECT_FALSE(Files::join("Tiles/Lev1.tmx", ""));
}

namespace {
// A map around the small map's tilesets, 4 x 3 tiles of 45 points.
std::string mapWith(const std::string& body, const std::string& mapAttributes = "width=\"4\" height=\"3\"") {
    // The body goes after the tileset, whose four tiles take the ids 1 to 4; a further tileset in
    // the body therefore starts at 5. A caller that passes its own attributes has to repeat width
    // and height, as they replace the default.
    return "<map orientation=\"orthogonal\" " + mapAttributes +
           " tilewidth=\"45\" tileheight=\"45\">\n"
           " <tileset firstgid=\"1\" source=\"tiles.tsx\"/>\n" +
           body + "</map>\n";
}
const char* const kMetaCsv = "<data encoding=\"csv\">1,2,0,4,0,0,0,0,0,0,0,3</data>";
}  // namespace

TEST_F(TileMaps, GroupsHandTheirOffsetOpacityAndVisibilityToWhatTheyHold) {
    std::vector<std::string> warnings;
    // Takes the place of the fixture's sink, so it has to go on filling errors itself.
    setLogSink([&](LogLevel l, const std::string& m) {
        if (l == LogLevel::Warn) warnings.push_back(m);
        if (l == LogLevel::Error) errors.push_back(m);
    });
    // Meta lies in one group and Objects in two nested ones, so values have to add up over one
    // level and over two. Background and Top stand outside the groups to show where the order
    // continues.
    const std::string text = mapWith(std::string(R"(
 <layer name="Background" width="4" height="3"><data encoding="csv">3,3,3,3,3,3,3,3,3,3,3,3</data></layer>
 <group name="Markers" offsetx="10" offsety="-4" opacity="0.5">
  <layer name="Meta" width="4" height="3" opacity="0.5" offsety="2">)") +
                                     kMetaCsv + R"(</layer>
  <imagelayer name="Sky"><image source="tiles.png"/></imagelayer>
  <group name="Hidden" visible="0" offsetx="1">
   <objectgroup name="Objects" offsetx="5">
    <object name="SpawnPoint" x="90" y="45" width="45" height="45"/>
   </objectgroup>
  </group>
 </group>
 <layer name="Top" width="4" height="3"><data encoding="csv">0,0,0,0,0,0,0,0,0,0,0,0</data></layer>
)");
    auto map = TmxMap::parse(text, "Tiles/45/grouped.tmx");
    ASSERT_TRUE(map.has_value());
    ASSERT_EQ(map->layers.size(), 3u);
    const TmxLayer* meta = map->layer("Meta");
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(meta->gidAt(3, 0), 4u);
    EXPECT_TRUE(meta->visible);
    // The opacities multiply: 0.5 of the group times 0.5 of the layer.
    EXPECT_FLOAT_EQ(meta->opacity, 0.25f);
    // The offsets add up. The layer sets no x of its own and takes the group's 10; for y, -4 and 2
    // make -2.
    EXPECT_FLOAT_EQ(meta->offsetX, 10.f);
    EXPECT_FLOAT_EQ(meta->offsetY, -2.f);
    // File order is kept across the groups: Background, Meta, Objects, Top.
    EXPECT_LT(map->layer("Background")->order, meta->order);
    const TmxObjectGroup* objects = map->objectGroup("Objects");
    ASSERT_NE(objects, nullptr);
    // Layers and object groups are numbered in one sequence, so their order can be compared
    // directly.
    EXPECT_LT(meta->order, objects->order);
    EXPECT_LT(objects->order, map->layer("Top")->order);
    // The object group says nothing about visibility; it is hidden because the group around it is.
    EXPECT_FALSE(objects->visible);
    // Only the outer group sets an opacity, and it comes through the inner one unchanged.
    EXPECT_FLOAT_EQ(objects->opacity, 0.5f);
    // The object sits where the editor shows it: 10 + 1 + 5 to the right, 4 points up.
    ASSERT_EQ(objects->objects.size(), 1u);
    // 90 as written and 16 from the offsets.
    EXPECT_EQ(objects->objects[0].get("x"), "106");
    EXPECT_EQ(objects->objects[0].get("y"), "49");  // 135 - (45 - 4) - 45
    EXPECT_TRUE(errors.empty());
    // What is left out is said once, naming the map.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("Tiles/45/grouped.tmx"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("image layers"), std::string::npos) << warnings[0];
    // Emptied so that the last check sees only what loading the small map logs.
    warnings.clear();
    ASSERT_TRUE(TmxMap::load("Tiles/45/small.tmx").has_value());
    EXPECT_TRUE(warnings.empty());  // a map the engine takes whole says nothing
}

TEST_F(TileMaps, AnInfiniteMapIsTheSmallestRectangleOfItsChunks) {
    // Two 2 x 2 chunks, one left of the origin and above it, one below and right: a 5 x 4 map.
    const std::string text = mapWith(R"(
 <layer name="Meta" width="4" height="3">
  <data encoding="csv">
   <chunk x="-2" y="-1" width="2" height="2">1,0,0,2</chunk>
   <chunk x="1" y="1" width="2" height="2">0,3,4,0</chunk>
  </data>
 </layer>
 <objectgroup name="Objects"><object name="SpawnPoint" x="0" y="0" width="45" height="45"/></objectgroup>
)",
                                     "width=\"4\" height=\"3\" infinite=\"1\"");
    auto map = TmxMap::parse(text, "Tiles/45/endless.tmx");
    ASSERT_TRUE(map.has_value());
    // The chunks reach from column -2 to 2 and from row -1 to 2, hence 5 x 4. The 4 x 3 written in
    // the file does not count for an infinite map.
    EXPECT_EQ(map->width, 5);
    EXPECT_EQ(map->height, 4);
    // The cell of the file that became column 0, row 0; taking it from a file position gives the
    // position in the layer.
    EXPECT_EQ(map->originCol, -2);
    EXPECT_EQ(map->originRow, -1);
    const TmxLayer* meta = map->layer("Meta");
    // The chunk at (1, 1) lands at column 1 + 2 = 3 and row 1 + 1 = 2, so its 3 is in the last
    // column of the third row and its 4 one row down and one column to the left. Cells covered by
    // no chunk are 0.
    const std::vector<uint32_t> expected = {1, 0, 0, 0, 0,  //
                                            0, 2, 0, 0, 0,  //
                                            0, 0, 0, 0, 3,  //
                                            0, 0, 0, 4, 0};
    EXPECT_EQ(meta->gids, expected);
    // The object at the old origin moves with the tiles: two cells right, one down.
    const TmxObject& spawn = map->objectGroup("Objects")->objects.at(0);
    // Two columns of 45 points have been put in front of the old origin.
    EXPECT_EQ(spawn.get("x"), "90");
    EXPECT_EQ(spawn.get("y"), "90");  // 180 - 45 - 45
    EXPECT_TRUE(errors.empty());

    errors.clear();
    // Moves only the second chunk. One rectangle around both would be 40000004 columns wide, so
    // the map has to be refused instead of filled with empty cells.
    std::string wide = std::regex_replace(text, std::regex("x=\"1\" y=\"1\""), "x=\"40000000\" y=\"1\"");
    EXPECT_FALSE(TmxMap::parse(wide, "Tiles/45/endless.tmx").has_value());
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.back().find("no sensible place"), std::string::npos) << errors.back();
}

TEST_F(TileMaps, TemplatesGiveTheirValuesUnderTheObjectsOwn) {
    // The template's tileset is the map's second one, which the map numbers from 5.
    root.write("Tiles/45/tpl/chest.tx", R"(<template>
 <tileset firstgid="1" source="../tiles.tsx"/>
 <object name="Chest" type="loot" gid="2" width="45" height="30">
  <properties><property name="Gold" value="5"/><property name="Locked" value="True"/></properties>
 </object>
</template>)");
    // A template without tileset or gid, for an object that is a plain rectangle.
    root.write(
        "Tiles/45/tpl/plain.tx",
        R"(<template><object name="Zone" width="90" height="45"><properties><property name="Kind" value="water"/></properties></object></template>)");
    // Object 1 takes everything but its place from the template, 2 overrides some of it, 3 uses
    // the template without a tile, 4 names a template that does not exist and 5 one outside the
    // root.
    const std::string text = R"(<map orientation="orthogonal" width="4" height="3" tilewidth="45" tileheight="45">
 <tileset firstgid="1" name="inline" tilewidth="45" tileheight="45" tilecount="4" columns="2">
  <image source="tiles.png" width="90" height="90"/>
 </tileset>
 <tileset firstgid="5" source="tiles.tsx"/>
 <objectgroup name="Objects">
  <object id="1" template="tpl/chest.tx" x="45" y="90"/>
  <object id="2" template="tpl/chest.tx" name="Big" x="0" y="135" width="90">
   <properties><property name="Gold" value="50"/></properties>
  </object>
  <object id="3" template="tpl/plain.tx" x="0" y="0"/>
  <object id="4" template="tpl/gone.tx" name="Kept" x="10" y="20" width="5" height="5"/>
  <object id="5" template="../../../outside.tx" name="Refused" x="0" y="0"/>
 </objectgroup>
</map>)";
    auto map = TmxMap::parse(text, "Tiles/45/templated.tmx");
    ASSERT_TRUE(map.has_value());
    const auto& o = map->objectGroup("Objects")->objects;
    // A template that cannot be had does not cost the object: all five are there, in file order.
    ASSERT_EQ(o.size(), 5u);
    EXPECT_EQ(o[0].name(), "Chest");
    EXPECT_EQ(o[0].get("type"), "loot");
    // 5 + 2 - 1: the template counts its tileset from 1, the map from 5.
    EXPECT_EQ(o[0].get("gid"), "6");  // the template's tile 2, in the map's ids
    EXPECT_EQ(o[0].get("width"), "45");
    EXPECT_EQ(o[0].get("height"), "30");
    // 135 - 90, without taking off the height, because the y of a tile object is already its
    // bottom. The rectangle further down has its height taken off.
    EXPECT_EQ(o[0].get("y"), "45");  // a tile object: its bottom edge
    EXPECT_EQ(o[0].get("Gold"), "5");
    EXPECT_EQ(o[1].name(), "Big");
    // Overrides work value by value: the width is the object's own, the height next to it still
    // the template's.
    EXPECT_EQ(o[1].get("width"), "90");
    EXPECT_EQ(o[1].get("height"), "30");
    EXPECT_EQ(o[1].get("Gold"), "50");
    // Properties are merged by name, so replacing Gold leaves Locked in place.
    EXPECT_EQ(o[1].get("Locked"), "True");
    EXPECT_EQ(map->tileProperties(6)->at("Stair"), "True");
    EXPECT_EQ(o[2].name(), "Zone");
    EXPECT_EQ(o[2].get("Kind"), "water");
    EXPECT_EQ(o[2].get("y"), "90");  // a rectangle: 135 - 0 - 45
    EXPECT_EQ(o[2].get("gid"), "");
    // Templates out of reach are said and the objects kept as written.
    EXPECT_EQ(o[3].name(), "Kept");
    EXPECT_EQ(o[3].get("x"), "10");
    EXPECT_EQ(o[4].name(), "Refused");
    // Both parts have to be in the same message. All messages are searched, as one map logs more
    // than one error here.
    auto said = [&](const std::string& what) {
        return std::any_of(errors.begin(), errors.end(), [&](const std::string& e) {
            return e.find("Tiles/45/templated.tmx") != std::string::npos && e.find(what) != std::string::npos;
        });
    };
    // Named by its resolved path, while the one outside the assets, which has no such path, is
    // named as the map writes it.
    EXPECT_TRUE(said("template Tiles/45/tpl/gone.tx cannot be read"));
    EXPECT_TRUE(said("template ../../../outside.tx lies outside the assets"));

    // A template whose tileset the map lacks brings it along, after the map's own.
    errors.clear();
    auto lone = TmxMap::parse(R"(<map orientation="orthogonal" width="1" height="1" tilewidth="45" tileheight="45">
 <objectgroup name="Objects"><object template="tpl/chest.tx" x="0" y="45"/></objectgroup></map>)",
                              "Tiles/45/lone.tmx");
    ASSERT_TRUE(lone.has_value());
    ASSERT_EQ(lone->tilesets.size(), 1u);
    EXPECT_EQ(lone->tilesets[0].source, "Tiles/45/tiles.tsx");
    // The map has no tilesets of its own, so the one brought along starts at 1 and the template's
    // number stays as it is.
    EXPECT_EQ(lone->objectGroup("Objects")->objects[0].get("gid"), "2");
    EXPECT_EQ(lone->tileProperties(2)->at("Stair"), "True");
    EXPECT_TRUE(errors.empty());
}

TEST_F(TileMaps, TilesetsOfPicturesWithoutSizesOrAPicturePerTile) {
    // Pictures whose size only the files themselves give: 90 x 90 (tiles.png) and 225 x 225 (meta.png).
    root.copy(root / "Tiles/45/tiles.png", "Tiles/45/art/sheet.png");
    // The pictures lie beside the tileset and not beside the map, so their names only resolve from
    // the tileset's folder.
    root.copy(fs::path(TUMBLEKIN_FIXTURES) / "maps/meta.png", "Tiles/45/art/tall.png");
    // Ids 0 and 2 with a gap at 1. One picture has its size written down, the other leaves it to
    // be read from the file.
    root.write("Tiles/45/art/props.tsx", R"(<tileset name="props" tilewidth="225" tileheight="225" tilecount="3">
 <tileoffset x="-4" y="6"/>
 <tile id="0"><image source="sheet.png" width="90" height="90"/></tile>
 <tile id="2"><image source="tall.png"/><properties><property name="Wall" value="True"/></properties></tile>
</tileset>)");
    // The first of these tilesets gives neither picture size nor tile count, so both have to be
    // worked out. The layer uses its first and last tile, 5 and 8, and both tiles of the second
    // tileset, 9 and 11.
    const std::string text = mapWith(R"(
 <tileset firstgid="5" name="sized" tilewidth="45" tileheight="45">
  <image source="tiles.png" trans="#ff00ff"/>
 </tileset>
 <tileset firstgid="9" source="art/props.tsx"/>
 <layer name="Meta" width="4" height="3"><data encoding="csv">5,8,9,11,0,0,0,0,0,0,0,0</data></layer>
)");
    auto map = TmxMap::parse(text, "Tiles/45/pictures.tmx");
    ASSERT_TRUE(map.has_value()) << (errors.empty() ? "" : errors.back());
    const TmxTileset& sized = map->tilesets[1];
    EXPECT_EQ(sized.imageWidth, 90);
    EXPECT_EQ(sized.imageHeight, 90);
    // 90 / 45 gives two columns and two rows.
    EXPECT_EQ(sized.tileCount, 4);
    EXPECT_EQ(sized.transparentColor, 0xff00ff);
    const TmxTileset& props = map->tilesets[2];
    EXPECT_TRUE(props.isCollection());
    // Counts the gap as well: the ids run to 2, and 11, which is 9 + 2, has to fall inside.
    EXPECT_EQ(props.tileCount, 3);
    // The pictures are found by the id within the tileset, not by the map's number.
    EXPECT_EQ(props.tileImages.at(0).path, "Tiles/45/art/sheet.png");
    EXPECT_EQ(props.tileSize(0), Size(90, 90));
    EXPECT_EQ(props.tileSize(2), Size(225, 225));  // read from the picture
    // Kept with the signs of the file; y is not turned round like that of an object.
    EXPECT_EQ(props.offsetX, -4);
    EXPECT_EQ(props.offsetY, 6);
    EXPECT_EQ(map->tileProperties(11)->at("Wall"), "True");
    EXPECT_TRUE(errors.empty());

    // A picture of no PNG gives no size; a tileset of no picture at all is refused.
    root.write("Tiles/45/art/broken.png", "not a picture");
    // The first entry spells out the tuple type because the list's type is taken from it; the
    // second, in bare braces, could not provide one.
    for (const auto& [what, body, expect] : {
             std::tuple<const char*, std::string, const char*>{
                 "no size",
                 "<tileset firstgid=\"5\" name=\"b\" tilewidth=\"45\" tileheight=\"45\"><image "
                 "source=\"art/broken.png\"/></tileset>",
                 "gives no size"},
             {"no picture", "<tileset firstgid=\"5\" name=\"b\" tilewidth=\"45\" tileheight=\"45\"/>",
              "neither a picture"},
         }) {
        // Each of the two faults has to log its own reason.
        errors.clear();
        EXPECT_FALSE(TmxMap::parse(mapWith(body), "Tiles/45/pictures.tmx").has_value()) << what;
        ASSERT_FALSE(errors.empty()) << what;
        EXPECT_NE(errors.back().find(expect), std::string::npos) << errors.back();
    }
}
