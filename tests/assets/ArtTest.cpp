// The generated art: every sprite the game names is in its atlas, every loose picture and
// tileset exists and decodes, and the frame sizes the movement code depends on hold.
#include <gtest/gtest.h>
#include <png.h>
#include <pugixml.hpp>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "RunTool.h"
#include "engine/core/Files.h"
#include "engine/platform/HeadlessApp.h"
#include "engine/render/SpriteFrame.h"
#include "engine/tilemap/TmxMap.h"

namespace fs = std::filesystem;

namespace {

// Checks the built asset folder from three sides: straight from disk with libpng and pugixml,
// through the engine's own loaders, and by running the generator tools again in temporary folders.
// spriteTable is the shared list of expected names, readFrameList gives the atlas layout and
// decode gives the pixels, so a fault in the engine's reader can't hide one in the art. The two
// tests that go through the engine point the shared Files root at the asset folder before loading
// and put it back afterwards. The tool tests write to temporary folders and read the build's own
// files for comparison or as input.
const fs::path kRoot = TUMBLEKIN_ASSET_DIR;

// Four bytes per pixel, rows packed without gaps. alpha() has no bounds check, so callers assert
// the size first: at (568, 320) in a picture 1136 wide it reads byte (320 * 1136 + 568) * 4 + 3 =
// 1456355.
struct Png {
    bool ok = false;
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    int alpha(int x, int y) const { return px[(size_t(y) * w + x) * 4 + 3]; }
};

// Uses libpng's simplified API in its two steps: the first reads the header and fills in the size,
// the second unpacks the pixels. A failure in either leaves ok false, and callers must look at ok
// before they use px.
Png decode(const fs::path& p) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    Png out;
    if (!png_image_begin_read_from_file(&img, p.c_str())) return out;
    // Set before PNG_IMAGE_SIZE, which works out the buffer from the format. It also makes libpng
    // convert palette, grey and RGB files, so the alpha byte is at offset 3 whatever the file
    // holds.
    img.format = PNG_FORMAT_RGBA;
    out.px.resize(PNG_IMAGE_SIZE(img));
    out.w = int(img.width), out.h = int(img.height);
    out.ok = png_image_finish_read(&img, nullptr, out.px.data(), 0, nullptr) != 0;
    return out;
}

// "a1..a3" style ranges of the sprite table, expanded.
void range(std::vector<std::string>& v, const std::string& prefix, int from, int to, const std::string& suffix = "") {
    // Both ends are included and the names are appended: ("g", 1, 12) adds the twelve names g1 to
    // g12. With from above to, nothing is added.
    for (int i = from; i <= to; ++i) v.push_back(prefix + std::to_string(i) + suffix);
}

// Maps each atlas group to the frame names it must hold, without ".png"; the tests add the suffix
// when they look a name up. A sprite added here also raises the total that the atlas test expects.
std::map<std::string, std::vector<std::string>> spriteTable() {
    std::map<std::string, std::vector<std::string>> t;
    // This reference stays good while further groups are inserted, because std::map does not move
    // its elements.
    auto& hero = t["hero"];
    // The assignment replaces the whole list, so it has to come before the range calls that append
    // to it. The items and doors lists follow the same order.
    hero = {"s1", "s2", "ss1", "gu1", "gu2", "kcj1", "gf1", "gf2", "fist"};
    range(hero, "g", 1, 12);
    range(hero, "j", 1, 3);
    range(hero, "kc", 1, 3);
    range(hero, "knife_g", 1, 8);
    auto& ment = t["ment1"];
    // Both prefixes get the same 29 poses (3 + 7 + 12 + 3 + 4), which makes 58 names in this
    // group.
    for (std::string p : {"m_", "m2_"}) {
        range(ment, p + "s", 0, 2);
        for (auto n : {"ss1", "gu1", "gu2", "kc1", "kc2", "kcj1", "f1"}) ment.push_back(p + n);
        range(ment, p + "g", 1, 12);
        range(ment, p + "j", 1, 3);
        range(ment, p + "b", 1, 4);
    }
    auto& en = t["enimes"];
    range(en, "skull", 1, 4);
    range(en, "skullb", 1, 7);
    range(en, "boom_skull", 0, 4);
    range(en, "bat1_", 1, 6);
    range(en, "bat1_d", 1, 4);
    range(en, "bat1_b", 1, 3);
    range(en, "frog1_b", 1, 3);
    range(en, "frog1_g", 1, 4);
    range(en, "frog1_d", 1, 4);
    for (std::string p : {"scorp1_", "scorp2_"}) {
        range(en, p + "b", 1, 3);
        range(en, p, 1, 3);
        range(en, p + "d", 1, 5);
        range(en, p + "a", 1, 3);
    }
    range(en, "skeleton", 1, 4);
    range(en, "skeletonb", 1, 3);
    range(en, "skeletond", 1, 4);
    range(en, "skeletona", 1, 5);
    range(en, "bone_g", 1, 7);
    range(en, "ghost", 1, 3);
    range(en, "ghostb", 1, 2);
    range(en, "ghostd", 1, 3);
    auto& it = t["items"];
    it = {"boots", "poison1", "poison2", "knife", "brother"};
    range(it, "key", 1, 6);
    range(it, "helmet", 1, 6);
    range(it, "brother", 1, 8);
    range(it, "klever", 1, 5);
    range(it, "armor", 1, 7);
    range(it, "boots", 1, 6);
    range(it, "coin", 1, 7);
    auto& ob = t["objects"];
    range(ob, "sprinkle", 1, 11);
    // Three names for each k: for 1 they are "broke_t1_", "broke_t1_1" and "broke_t1_2". The one
    // ending in an underscore is a frame in its own right.
    for (int k = 1; k <= 5; ++k) {
        std::string s = "broke_t" + std::to_string(k) + "_";
        ob.insert(ob.end(), {s, s + "1", s + "2"});
    }
    // "wfbase" and "weight" are listed bare here and numbered below; the atlas needs both forms.
    ob.insert(ob.end(), {"wfbase", "weight", "chain", "bullet", "bullet1", "black"});
    range(ob, "wfbase", 1, 4);
    range(ob, "wfe", 1, 4);
    range(ob, "wfe2_", 1, 4);
    range(ob, "weight", 1, 4);
    auto& sm = t["smoke"];
    range(sm, "sm1_", 1, 6);
    range(sm, "flow", 1, 7);
    t["doors"] = {"PristonDoorOpen", "PristonDoorClose", "lock", "levdoor1", "levdoor5"};
    range(t["doors"], "SkullDoor", 1, 4);
    range(t["iface"], "levdoor_b", 1, 5);
    return t;
}

// Entries are created by the map's operator[], which zeroes all six numbers. A frame whose "frame"
// text does not parse therefore stays at 0,0 and fails the margin check of the atlas test.
struct Frame {
    int x, y, w, h;              // the stored pixels in the atlas
    int wholeW = 0, wholeH = 0;  // the frame before its transparent border was cut off
};

// Reads a frame list; false when it is missing or not the expected layout.
bool readFrameList(const std::string& group, std::map<std::string, Frame>& frames, int& texW, int& texH) {
    // In a plist a key and its value are siblings, not parent and child. Each lookup finds a key
    // and then takes the next sibling of the expected type, which holds as long as every key read
    // here is followed by a value of that type.
    pugi::xml_document doc;
    if (!doc.load_file((kRoot / "batch" / (group + ".plist")).c_str())) return false;
    pugi::xml_node top = doc.child("plist").child("dict");
    pugi::xml_node framesDict, meta;
    for (pugi::xml_node k = top.child("key"); k; k = k.next_sibling("key")) {
        if (std::string(k.text().get()) == "frames") framesDict = k.next_sibling("dict");
        if (std::string(k.text().get()) == "metadata") meta = k.next_sibling("dict");
    }
    // pugixml gives empty nodes for missing children, and children of empty nodes are empty too,
    // so this one test also covers a file without a plist or top dict.
    if (!framesDict || !meta) return false;
    // The first pattern takes text such as "{{2,2},{44,62}}" as x, y, width and height, the second
    // "{44,62}". The whole string has to match, so a space after a comma is enough to reject it.
    std::regex rect(R"(\{\{(-?\d+),(-?\d+)\},\{(\d+),(\d+)\}\})"), size(R"(\{(\d+),(\d+)\})");
    for (pugi::xml_node k = framesDict.child("key"); k; k = k.next_sibling("key")) {
        pugi::xml_node d = k.next_sibling("dict");
        std::smatch m;
        // The two keys may come in either order, as both branches fill the same map entry.
        for (pugi::xml_node e = d.child("key"); e; e = e.next_sibling("key"))
            if (std::string(e.text().get()) == "frame") {
                // Kept in a named variable because the match results point into this string while
                // the numbers are taken out.
                std::string v = e.next_sibling("string").text().get();
                if (std::regex_match(v, m, rect)) {
                    Frame& f = frames[k.text().get()];
                    f.x = std::stoi(m[1]), f.y = std::stoi(m[2]), f.w = std::stoi(m[3]), f.h = std::stoi(m[4]);
                }
            } else if (std::string(e.text().get()) == "sourceSize") {
                std::string v = e.next_sibling("string").text().get();
                if (std::regex_match(v, m, size)) {
                    Frame& f = frames[k.text().get()];
                    f.wholeW = std::stoi(m[1]), f.wholeH = std::stoi(m[2]);
                }
            }
    }
    // A malformed size fails the read, but a missing one leaves texW and texH as the caller set
    // them. The atlas test starts both at 0, so its comparison with the real picture then fails.
    for (pugi::xml_node k = meta.child("key"); k; k = k.next_sibling("key"))
        if (std::string(k.text().get()) == "size") {
            std::string v = k.next_sibling("string").text().get();
            std::smatch m;
            if (!std::regex_match(v, m, size)) return false;
            texW = std::stoi(m[1]), texH = std::stoi(m[2]);
        }
    return true;
}

// The table must be contained in the atlas, not equal to it. Frames the table does not name are
// allowed, but they go through the same padding and spacing checks as the rest.
TEST(ArtTest, EverySpriteOfTheTableIsInItsGroupsAtlas) {
    size_t total = 0;
    for (const auto& [group, names] : spriteTable()) {
        total += names.size();
        std::map<std::string, Frame> frames;
        int w = 0, h = 0;
        ASSERT_TRUE(readFrameList(group, frames, w, h)) << group;
        for (const auto& n : names) EXPECT_TRUE(frames.count(n + ".png")) << group << " lacks " << n;

        // The picture is a power of two, matches its frame list, and no two frames overlap.
        Png pic = decode(kRoot / "batch" / (group + ".png"));
        ASSERT_TRUE(pic.ok) << group;
        EXPECT_EQ(pic.w, w);
        EXPECT_EQ(pic.h, h);
        // A power of two has a single bit set, so taking one away leaves no bit in common: 512 &
        // 511 is 0, while 520 & 519 is 512.
        EXPECT_EQ(w & (w - 1), 0) << group;
        EXPECT_EQ(h & (h - 1), 0) << group;
        std::vector<Frame> all;
        auto px = [&](int x, int y) { return &pic.px[(size_t(y) * pic.w + x) * 4]; };
        auto same = [&](int x0, int y0, int x1, int y1) { return std::memcmp(px(x0, y0), px(x1, y1), 4) == 0; };
        for (const auto& [name, f] : frames) {
            // The comparisons below read two pixels beyond each side through px, which has no
            // bounds check. This has to stop the test first when a frame lacks that margin: one 44
            // wide at x = 2 needs an atlas at least 48 wide.
            ASSERT_TRUE(f.x >= 2 && f.y >= 2 && f.x + f.w + 2 <= w && f.y + f.h + 2 <= h) << name;
            // The edge is repeated into the padding, so filtering never pulls in a neighbour.
            const int mx = f.x + f.w / 2, my = f.y + f.h / 2, r = f.x + f.w - 1, b = f.y + f.h - 1;
            // Samples the padding at five points: two pixels out from the middle of each side, and
            // one pixel out diagonally at the top left corner. For a frame at x = 2 and 44 wide,
            // the last column is 45 and column 47 must repeat it.
            EXPECT_TRUE(same(f.x - 2, my, f.x, my) && same(r + 2, my, r, my) && same(mx, f.y - 2, mx, f.y) &&
                        same(mx, b + 2, mx, b) && same(f.x - 1, f.y - 1, f.x, f.y))
                << group << ": " << name << " is not extruded";
            all.push_back(f);
        }
        for (size_t i = 0; i < all.size(); ++i)
            for (size_t j = i + 1; j < all.size(); ++j) {
                const Frame &a = all[i], &b = all[j];
                // The gap of 4 is the two-pixel padding of both frames side by side. A frame at x
                // = 2 and 44 wide lets its right neighbour start at 50 at the earliest. Being
                // apart along one axis is enough.
                bool apart =
                    a.x + a.w + 4 <= b.x || b.x + b.w + 4 <= a.x || a.y + a.h + 4 <= b.y || b.y + b.h + 4 <= a.y;
                EXPECT_TRUE(apart) << group << ": frames too close at " << a.x << "," << a.y;
            }
    }
    // Guards the table itself against lost or doubled entries: 35 hero, 58 ment1, 99 enimes, 50
    // items, 48 objects, 13 smoke, 9 doors and 5 iface. Change it together with the table.
    EXPECT_EQ(total, 317u);
}

// Some names differ only in case, such as "armorEx.png" and "armorex.png". On a case-sensitive
// file system these are separate files, so both spellings stay in the list.
TEST(ArtTest, EveryLoosePictureExistsAndDecodes) {
    // clang-format off
    const char* pictures[] = {
        "screen.png", "panel.png", "hpanel.png", "itemPanel.png", "head.png", "key.png", "boots.png", "helmet.png",
        "knife.png", "armor.png", "bootsEx.png", "knifeEx.png", "armorEx.png", "helmetEx.png", "btnPause.png",
        "btnPause_s.png", "dlgbody.png", "gmode.png", "coin.png", "life.png", "liframe.png", "exp.png", "exframe.png",
        "Gfx/joystick_background.png", "Gfx/joystick_thumb.png", "btnJump.png", "btnKick.png", "fb_btn.png",
        "fb_btn_s.png", "btnN.png", "btnS.png", "btnLevUp1.png", "btnLevDown1.png", "btnLevDsb1.png", "btnReturn.png",
        "btnReturn_s.png", "leftex.png", "leftexd.png", "rightex.png", "rightexd.png", "armorex.png", "bootsex.png",
        "helmetex.png", "knifeex.png", "Tiles/45/bk1_256.png", "bk4_256.png", "iface/levdoor_b1.png",
        "iface/levdoor_b2.png", "iface/levdoor_b3.png", "iface/levdoor_b4.png", "iface/levdoor_b5.png"};
    // clang-format on
    for (const char* p : pictures) EXPECT_TRUE(decode(kRoot / p).ok) << p;
    // The frame leaves exactly the room (900 x 540) open: its centre is clear, its border is not.
    Png screen = decode(kRoot / "screen.png");
    // Asserted, not merely expected, because the alpha reads below index by these sizes unchecked.
    ASSERT_EQ(screen.w, 1136);
    ASSERT_EQ(screen.h, 640);
    // Centred in 1136 x 640, the opening runs from column 118 to 1017 and from row 50 to 589. The
    // points (120, 52) and (1015, 587) lie two pixels inside opposite corners; (60, 20) and (568,
    // 620) lie in the border.
    EXPECT_EQ(screen.alpha(568, 320), 0);
    EXPECT_EQ(screen.alpha(120, 52), 0);
    EXPECT_EQ(screen.alpha(1015, 587), 0);
    EXPECT_EQ(screen.alpha(60, 20), 255);
    EXPECT_EQ(screen.alpha(568, 620), 255);
}

TEST(ArtTest, TheEngineLoadsEveryAtlasWithEveryNamedFrame) {
    eng::HeadlessApp app;
    const std::string oldRoot = eng::Files::instance().getRoot();
    // The plist names below are relative to this root, so it has to be set before the first atlas
    // is loaded.
    ASSERT_TRUE(eng::Files::instance().setRoot(kRoot.string()));
    auto& cache = eng::SpriteFrameCache::instance();
    for (const auto& [group, names] : spriteTable()) {
        EXPECT_TRUE(cache.addSpriteFramesWithFile("batch/" + group + ".plist")) << group;
        for (const auto& n : names) {
            eng::SpriteFrame* f = cache.getSpriteFrameByName(n + ".png");
            ASSERT_NE(f, nullptr) << n;
            EXPECT_FALSE(f->isRotated()) << n;
            // Stored trimmed: the stored pixels lie inside the whole frame.
            const eng::Size whole = f->getOriginalSize(), kept = f->getRect().size;
            const eng::Vec2 at = f->getOffset();
            // The offset is taken as the distance between the centres of the trimmed and whole
            // frames, so it may use at most half of the space cut off. A whole width of 44 with 30
            // kept leaves 14, which allows a shift of 7 either way.
            EXPECT_LE(std::fabs(at.x) * 2, whole.width - kept.width) << n;
            EXPECT_LE(std::fabs(at.y) * 2, whole.height - kept.height) << n;
        }
    }
    // The content sizes the movement code probes with.
    EXPECT_EQ(cache.getSpriteFrameByName("s1.png")->getOriginalSize().height, 62.f);
    // Asks for the original size, since the trimmed rectangle can be smaller than the frame the
    // actor is placed by.
    EXPECT_EQ(cache.getSpriteFrameByName("m_g1.png")->getOriginalSize().height, 70.f);
    EXPECT_EQ(cache.getSpriteFrameByName("ghost1.png")->getOriginalSize().height, 46.f);
    // The cache and the file root are shared by the whole process. Both are reset here so that
    // later tests in the same run don't find these frames or this folder.
    cache.removeSpriteFrames();
    eng::Files::instance().setRoot(oldRoot.empty() ? "/" : oldRoot);
}

// The sizes tie in with the 45-pixel tiles: half of 62 is 31, which is 8.5 more than half a tile,
// and half of 70 is 35, which is 12.5 more. A new frame of another size would make its actor jump
// or sink while animating.
TEST(ArtTest, FrameSizesTheMovementCodeRelies) {
    // Every frame of one actor has the size of its first frame, and the standing heights
    // put feet on the floor: hero 62 (tile centre + 8), guardians 70 (tile centre + 12).
    struct Actor {
        const char* group;
        const char* pattern;  // regex of the actor's frames
        int w, h;
    };
    // clang-format off
    const Actor actors[] = {
        {"hero", R"((s\d|ss1|g\d+|gu\d|j\d|kc\d|kcj1|gf\d)\.png)", 44, 62},
        {"ment1", R"(m2?_.*\.png)", 48, 70},
        {"enimes", R"((skull\d|skullb\d|boom_skull\d)\.png)", 40, 40},
        {"enimes", R"(frog1_.*\.png)", 44, 40},
        {"enimes", R"(scorp[12]_.*\.png)", 52, 40},
        {"enimes", R"(skeleton.*\.png)", 40, 62},
        {"enimes", R"(bat1_.*\.png)", 44, 32},
        {"enimes", R"(ghost.*\.png)", 32, 46},
        {"objects", R"((bullet|bullet1)\.png)", 14, 14},
    };
    // clang-format on
    for (const Actor& a : actors) {
        std::map<std::string, Frame> frames;
        int w, h;
        ASSERT_TRUE(readFrameList(a.group, frames, w, h));
        // regex_match needs the whole file name, so the hero pattern leaves out knife_g1.png and
        // fist.png, which are free to have other sizes.
        std::regex re(a.pattern);
        int matched = 0;
        for (const auto& [name, f] : frames)
            if (std::regex_match(name, re)) {
                ++matched;
                // Compares the size before trimming; the stored w and h vary from pose to pose.
                EXPECT_EQ(f.wholeW, a.w) << name;
                EXPECT_EQ(f.wholeH, a.h) << name;
            }
        // Without this, a pattern that fits no frame would pass with nothing checked.
        EXPECT_GT(matched, 0) << a.pattern;
    }
}

TEST(ArtTest, TilesetsLoadThroughTheMapReaderWithTheirMarkerProperties) {
    // A map that names every tileset, as the level files do; the engine's reader must take them.
    const char* sets[] = {"walls", "stairs", "doors", "water", "scenery", "ground", "catacombs",
                          "caves", "cellar", "forge", "halls", "well",    "meta"};
    std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.10" orientation="orthogonal" width="1" height="1" tilewidth="45" tileheight="45">)";
    // Each set gets a block of 100 ids: walls starts at 1, stairs at 101 and meta, the thirteenth,
    // at 1201. A set with more than 100 tiles would run into the next block.
    int firstGid = 1;
    for (const char* ts : sets) {
        xml += "<tileset firstgid=\"" + std::to_string(firstGid) + "\" source=\"" + ts + ".tsx\"/>";
        firstGid += 100;
    }
    // One cell holding 0, which means no tile in TMX, so the map is valid without using any of the
    // sets.
    xml += R"(<layer name="Meta" width="1" height="1"><data encoding="csv">0</data></layer></map>)";
    const std::string oldRoot = eng::Files::instance().getRoot();
    ASSERT_TRUE(eng::Files::instance().setRoot(kRoot.string()));
    // Check.tmx is not a file on disk; the text is passed in directly. The path places the map in
    // Tiles/45, the folder of the .tsx files that it names without a directory.
    auto map = eng::TmxMap::parse(xml, "Tiles/45/Check.tmx");
    // Put back before the assertions, since a failing one leaves the test at once and would skip
    // it.
    eng::Files::instance().setRoot(oldRoot.empty() ? "/" : oldRoot);
    ASSERT_TRUE(map.has_value());
    ASSERT_EQ(map->tilesets.size(), std::size(sets));
    for (const auto& ts : map->tilesets) {
        EXPECT_EQ(ts.tileWidth, 45) << ts.name;
        EXPECT_GT(ts.tileCount, 0) << ts.name;
        // The last tile lies in the bottom row, so if it fits the picture's height, the rows above
        // do too. A tile count too large for the picture shows up here.
        eng::Rect last = ts.rectForLocalId(uint32_t(ts.tileCount - 1));
        EXPECT_LE(last.origin.x + last.size.width, float(ts.imageWidth)) << ts.name;
        EXPECT_LE(last.origin.y + last.size.height, float(ts.imageHeight)) << ts.name;
        Png pic = decode(kRoot / ts.image);
        EXPECT_TRUE(pic.ok && pic.w == ts.imageWidth && pic.h == ts.imageHeight) << ts.image;
    }
    // Each marker property is set to "True" on exactly one tile of the meta tileset.
    const eng::TmxTileset& meta = map->tilesets.back();
    // back() is meta because the reader keeps the order of the list above; a set added after it
    // would break this.
    ASSERT_EQ(meta.name, "meta");
    std::map<std::string, int> props;
    for (const auto& [id, p] : meta.tileProperties)
        for (const auto& [k, v] : p)
            if (v == "True") ++props[k];
    // Looking up a property that no tile has inserts a 0, so a missing marker fails just as a
    // doubled one does.
    for (const char* name : {"Wall", "Stair", "StairBegin", "Sea",     "Restrict", "L",     "R",   "U",   "D",   "L_U",
                             "L_D",  "R_U",   "R_D",        "L_R_U_D", "L_R_U",    "L_R_D", "L_R", "U_D", "L_J", "R_J"})
        EXPECT_EQ(props[name], 1) << name;
    // Takes a map-wide id, not a local one. The first id of the set is its tile 0, so "Wall" has
    // to be on that very tile.
    const eng::TmxProperties* wall = map->tileProperties(meta.firstGid);
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall->at("Wall"), "True");
}

using assettest::quoted;
using assettest::readFile;
using assettest::runTool;

// Runs the art generator, then packs two groups from its frames, and compares with the files the
// build made. It fails when output depends on time, folder order or memory contents, and also when
// the build's assets are out of step with the tools.
TEST(ArtToolsTest, SameSourcesGiveTheSameBytes) {
    test::TempDir dir("assets");
    const fs::path frames = dir.path() / "frames", assets = dir.path() / "assets";
    auto run = runTool(std::string(TUMBLEKIN_ARTGEN) + " " + quoted(frames) + " " + quoted(assets));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const char* g : {"hero", "objects"}) {
        run = runTool(std::string(TUMBLEKIN_ATLASPACK) + " pack " + g + " " + quoted(frames) + " " +
                      quoted(assets / "batch"));
        ASSERT_EQ(run.exitCode, 0) << run.output;
    }
    for (const char* f :
         {"batch/hero.png", "batch/hero.plist", "batch/objects.png", "batch/objects.plist", "screen.png",
          "Tiles/45/walls.png", "Tiles/45/meta.tsx", "Tiles/45/bk1_256.png", "iface/levdoor_b3.png"}) {
        std::string again = readFile(assets / f);
        // Two empty reads would compare equal, so the fresh file must have content before the
        // comparison means anything.
        EXPECT_FALSE(again.empty()) << f;
        EXPECT_TRUE(again == readFile(kRoot / f)) << f << " differs from the build's";
    }
}

// Passes a folder holding a foreign file as the frames folder. The tool must refuse before it
// writes anything, which is why the assets folder must not exist afterwards either.
TEST(ArtToolsTest, ArtgenClearsOnlyAFramesFolderOfItsOwn) {
    test::TempDir dir("assets");
    dir.write("precious.txt", "keep me");
    auto run = runTool(std::string(TUMBLEKIN_ARTGEN) + " " + quoted(dir.path()) + " " + quoted(dir.path() / "assets"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("not clearing it"), std::string::npos) << run.output;
    EXPECT_EQ(readFile(dir.path() / "precious.txt"), "keep me");
    EXPECT_FALSE(fs::exists(dir.path() / "assets"));
}

TEST(ArtToolsTest, PackerRefusesBadInputAndKeepsTheOldAtlas) {
    test::TempDir dir("assets");
    const fs::path frames = dir.path() / "frames", out = dir.path() / "out";
    dir.copy(fs::path(TUMBLEKIN_ART_FRAMES) / "hero" / "s1.png", "frames/g/good.png");
    dir.write("frames/g/broken.png", "not a picture");
    dir.write("out/g.png", "old atlas");
    dir.write("out/g.plist", "old list");
    const std::string pack = "pack g " + quoted(frames) + " " + quoted(out);
    // Exit code 1 stands for input the packer can't use and 2 for a wrong command line; message is
    // a piece of the output that names the cause.
    struct Case {
        const char* what;
        const char* list;  // nullptr: no frame list at all
        std::string args;
        int exitCode;
        const char* message;
    };
    // clang-format off
    const Case cases[] = {
        {"a frame that is not a PNG", "good\nbroken\n", pack, 1, "broken.png"},
        {"a frame that is missing", "good\nmissing\n", pack, 1, "missing.png"},
        {"an empty frame list", "", pack, 1, "no frames"},
        {"no frame list", nullptr, pack, 1, "no frames"},
        {"unknown command", "good\n", "unpack g", 2, "usage"},
        {"zoom by too much", "good\n", "zoom " + quoted(frames / "g" / "good.png") + " " + quoted(dir.path() / "z.png") + " 99",
         2, "zoom factor"},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Takes away the list of the case before, so that the case with a null list really runs
        // without one.
        fs::remove(frames / "g.list");
        if (c.list) dir.write("frames/g.list", c.list);
        auto run = runTool(std::string(TUMBLEKIN_ATLASPACK) + " " + c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.what << ": " << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.what << ": " << run.output;
        EXPECT_EQ(readFile(out / "g.png"), "old atlas") << c.what;
        EXPECT_EQ(readFile(out / "g.plist"), "old list") << c.what;
    }
    // And with good frames it writes the atlas.
    dir.write("frames/g.list", "good\n");
    // Shows that the refusals above came from the bad input and not from the setup. It has to run
    // last because it overwrites the placeholder atlas that the cases compare with.
    auto run = runTool(std::string(TUMBLEKIN_ATLASPACK) + " " + pack);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(decode(out / "g.png").ok);
}

}  // namespace
