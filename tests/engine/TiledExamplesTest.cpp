// The map editor's own example maps: every orthogonal one loads, each layer holds the tiles the
// file holds and each group the objects, as a second reader of the files (pugixml and zlib, not the
// engine) counts them; maps of other orientations are refused by name.
#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>

#include "support/TempDir.h"
#include "support/TiledExamples.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/platform/HeadlessApp.h"
#include "engine/tilemap/TmxTiledMap.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// What the file holds, by the second reader.
struct Held {
    // Kept in document order, since the test compares the entries with the engine's layers index
    // by index.
    std::vector<std::pair<std::string, int>> layers;  // name, cells with a tile
    struct Object {
        std::string name;  // as written; empty when left to its template
        // Rounded to a whole number, because the engine hands out its coordinates as text without
        // a fraction.
        long x;
        bool tile;  // a gid of its own or its template's
    };
    std::vector<std::pair<std::string, std::vector<Object>>> groups;
    // Filled by the test itself; readHeld leaves it at zero.
    int tilesets = 0;
};

// Skips every character outside the alphabet, so the line breaks and indentation around the data
// and the closing "=" signs drop out. "AQAAAA==" has six usable characters, 36 bits: four bytes 1,
// 0, 0, 0 come out and the last 4 bits are dropped.
std::vector<uint8_t> unbase64(const std::string& text) {
    std::vector<uint8_t> out;
    uint32_t acc = 0;
    int bits = 0;
    for (char c : text) {
        const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        // strchr also finds the terminating zero of the alphabet, so a zero character has to be
        // kept from it or it would count as value 64.
        const char* at = c ? std::strchr(a, c) : nullptr;
        if (!at) continue;
        acc = acc << 6 | uint32_t(at - a);
        // A byte leaves as soon as 8 bits are waiting; the cast cuts off the bits already handed
        // out. After "AQ" acc is 16 with 12 bits waiting, so 16 >> 4 gives the byte 1 and 4 bits
        // stay.
        if ((bits += 6) >= 8) out.push_back(uint8_t(acc >> (bits -= 8)));
    }
    return out;
}

// The caller has to know the unpacked size. The buffer starts zeroed and comes back at full
// length, so bytes the stream does not fill read as empty cells.
std::vector<uint8_t> unzip(const std::vector<uint8_t>& in, size_t size) {
    std::vector<uint8_t> out(size);
    z_stream zs{};
    inflateInit2(&zs, 15 + 32);  // zlib or gzip
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = uInt(in.size());
    zs.next_out = out.data();
    zs.avail_out = uInt(out.size());
    // One call is enough, as all the input is at hand and the output has room for the whole
    // result.
    inflate(&zs, Z_FINISH);
    inflateEnd(&zs);
    return out;
}

// Cells with a tile in one <data> or <chunk>.
int tilesIn(pugi::xml_node cells, const std::string& encoding, const std::string& compression, size_t count) {
    int n = 0;
    if (encoding == "csv") {
        std::stringstream ss(cells.text().get());
        // stoul passes over leading white space, so a line break before the first number of a row
        // does no harm.
        for (std::string item; std::getline(ss, item, ',');) n += std::stoul(item) != 0;
    } else if (encoding == "base64") {
        auto bytes = unbase64(cells.text().get());
        // Four bytes for each cell: a layer of 4 x 3 cells unpacks to 48.
        if (!compression.empty()) bytes = unzip(bytes, count * 4);
        // A cell holds a tile if one of its four bytes is not zero, so the number need not be put
        // together and the byte order does not matter here.
        for (size_t i = 0; i + 3 < bytes.size(); i += 4)
            n += (bytes[i] | bytes[i + 1] | bytes[i + 2] | bytes[i + 3]) != 0;
    } else {
        // A missing gid reads as 0, so a bare <tile/> counts as an empty cell.
        for (pugi::xml_node t : cells.children("tile")) n += t.attribute("gid").as_uint() != 0;
    }
    return n;
}

// Walks the tree depth first and flattens it: layers and object groups inside groups land in the
// same two lists, in document order. The folder is that of the map and stays the same through the
// recursion, as template names start from it.
void readHeld(pugi::xml_node parent, const fs::path& folder, Held& held) {
    for (pugi::xml_node n : parent.children()) {
        const std::string kind = n.name();
        if (kind == "group") readHeld(n, folder, held);
        if (kind == "layer") {
            pugi::xml_node data = n.child("data");
            const std::string enc = data.attribute("encoding").value(), comp = data.attribute("compression").value();
            int tiles = 0;
            // Layers of infinite maps come in chunks. Each chunk has a size of its own, while
            // encoding and compression stand on the <data> around them.
            if (data.child("chunk")) {
                for (pugi::xml_node c : data.children("chunk"))
                    tiles += tilesIn(c, enc, comp, c.attribute("width").as_uint() * c.attribute("height").as_uint());
            } else {
                tiles = tilesIn(data, enc, comp, n.attribute("width").as_uint() * n.attribute("height").as_uint());
            }
            held.layers.emplace_back(n.attribute("name").value(), tiles);
        }
        if (kind == "objectgroup") {
            std::vector<Held::Object> objects;
            for (pugi::xml_node o : n.children("object")) {
                // True when the attribute is there, whatever its value.
                bool tile = o.attribute("gid");
                // The template is opened only when the object has no gid of its own; one that
                // cannot be loaded leaves it a plain object.
                if (!tile && o.attribute("template")) {
                    pugi::xml_document tx;
                    tile = tx.load_file((folder / o.attribute("template").value()).c_str()) &&
                           tx.child("template").child("object").attribute("gid");
                }
                objects.push_back({o.attribute("name").value(), std::lround(o.attribute("x").as_double()), tile});
            }
            held.groups.emplace_back(n.attribute("name").value(), objects);
        }
    }
}

}  // namespace

TEST(TiledExamples, EveryOrthogonalMapLoadsWithTheTilesAndObjectsItHolds) {
    if (test::tiledExamplesFolder().empty())
        GTEST_SKIP() << "the map editor's examples are not installed (Debian's tiled package, which "
                        "scripts/install-deps brings, puts them in /usr/share/doc/tiled/examples)";
    test::TempDir root("tiled-examples");
    ASSERT_TRUE(test::copyTiledExamples(root));
    ASSERT_TRUE(Files::instance().setRoot(root.string()));
    HeadlessApp app;
    std::string errors, warnings;
    // The sink writes into the two local strings, which are emptied for each map so that what they
    // hold belongs to that map alone.
    setLogSink([&](LogLevel l, const std::string& m) {
        if (l == LogLevel::Error) errors += m + "\n";
        if (l == LogLevel::Warn) warnings += m + "\n";
    });
    std::map<std::string, std::string> refused;  // map -> its orientation
    int loaded = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root.path())) {
        if (entry.path().extension() != ".tmx") continue;
        // Forward slashes on every platform, so the names match the literals they are compared
        // with below.
        const std::string file = fs::relative(entry.path(), root.path()).generic_string();
        SCOPED_TRACE(file);
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file(entry.path().c_str()));
        pugi::xml_node mapNode = doc.child("map");
        const std::string orientation = mapNode.attribute("orientation").value();
        errors.clear();
        warnings.clear();
        if (orientation != "orthogonal") {
            EXPECT_EQ(TmxTiledMap::create(file), nullptr);
            EXPECT_NE(errors.find("orientation \"" + orientation + "\" is not supported"), std::string::npos) << errors;
            refused[file] = orientation;
            continue;
        }
        TmxTiledMap* node = TmxTiledMap::create(file);
        ASSERT_NE(node, nullptr) << errors;
        ++loaded;
        const TmxMap& map = node->getMapInfo();
        Held held;
        readHeld(mapNode, entry.path().parent_path(), held);
        // Counts the map's own tilesets only. The engine adds one when an object's template brings
        // a tileset the map lacks, so the equality below also says that none was added.
        held.tilesets = int(std::distance(mapNode.children("tileset").begin(), mapNode.children("tileset").end()));
        EXPECT_EQ(int(map.tilesets.size()), held.tilesets);
        // Fatal, because the loop indexes both lists by the same number.
        ASSERT_EQ(map.layers.size(), held.layers.size());
        for (size_t i = 0; i < held.layers.size(); ++i) {
            EXPECT_EQ(map.layers[i].name, held.layers[i].first);
            int tiles = 0;
            // The flip flags share the number with the tile id and are masked off before the test
            // for zero.
            for (uint32_t gid : map.layers[i].gids) tiles += (gid & tmx::kGidMask) != 0;
            EXPECT_EQ(tiles, held.layers[i].second) << map.layers[i].name;
            // Equal counts would also come out if both readers found nothing, so a layer without
            // tiles fails too.
            EXPECT_GT(tiles, 0) << map.layers[i].name;
            EXPECT_NE(node->getLayer(map.layers[i].name), nullptr);
        }
        ASSERT_EQ(map.objectGroups.size(), held.groups.size());
        for (size_t i = 0; i < held.groups.size(); ++i) {
            const TmxObjectGroup& g = map.objectGroups[i];
            EXPECT_EQ(g.name, held.groups[i].first);
            ASSERT_EQ(g.objects.size(), held.groups[i].second.size()) << g.name;
            int tileObjects = 0;
            for (size_t k = 0; k < g.objects.size(); ++k) {
                const Held::Object& o = held.groups[i].second[k];
                // A name the file leaves out may come from the object's template.
                if (!o.name.empty()) EXPECT_EQ(g.objects[k].name(), o.name);
                EXPECT_EQ(g.objects[k].get("x"), std::to_string(o.x)) << g.name << " #" << k;
                EXPECT_EQ(g.objects[k].get("gid").empty(), !o.tile) << g.name << " #" << k;
                tileObjects += o.tile;
            }
            TmxObjectGroupNode* drawn = node->getObjectGroupNode(g.name);
            // No node counts as no tile objects, so a group may go without one only when the file
            // gives it none.
            EXPECT_EQ(drawn ? int(drawn->getTileObjectCount()) : 0, tileObjects) << g.name;
        }
        EXPECT_TRUE(errors.empty()) << errors;
        // The island's animated water is the one thing of these maps the engine leaves out.
        if (file == "rpg/island.tmx")
            EXPECT_EQ(warnings,
                      "tile map rpg/island.tmx: drawn without what the engine does not honour: tile "
                      "animations (the first frame is drawn)\n");
        else EXPECT_EQ(warnings, "");
    }
    // Has to come before the strings the sink refers to go out of scope.
    setLogSink(nullptr);
    // Seventeen orthogonal maps: the sewers and their nine automapping rules, the desert, the island, the
    // perspective walls, the outside and the two sandboxes of pictures per tile.
    EXPECT_EQ(loaded, 17);
    const std::map<std::string, std::string> expectRefused = {
        {"hexagonal-mini.tmx", "hexagonal"},
        {"isometric_grass_and_water.tmx", "isometric"},
        {"isometric_staggered_grass_and_water.tmx", "staggered"},
        {"test_hexagonal_tile_60x60x30.tmx", "hexagonal"},
    };
    // Compared whole, so a map refused without being listed fails as surely as a listed one that
    // loads.
    EXPECT_EQ(refused, expectRefused);
}
