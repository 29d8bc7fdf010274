// artgen: runs every drawing of art/pictures/ and writes the frames of each atlas group (for atlaspack),
// the loose pictures and the tilesets of the resource root.
#include <PngWriter.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "Art.h"

namespace fs = std::filesystem;

namespace art {
namespace {

// The drawing is kept as a callback, so main can render it to a file and stamp can replay it
// inside another picture.
struct Entry {
    std::string group, name;  // group empty for loose pictures; name is then the path
    int w, h;
    Draw draw;
};
struct TilesetEntry {
    std::string name;
    int columns;
    std::vector<Tile> tiles;
};

// One list, built on first use and shared by registering and drawing. A draw callback must not
// register more pictures: push_back may move the list while main or stamp is looping over it.
std::vector<Entry>& entries() {
    static std::vector<Entry> e;
    return e;
}
std::vector<TilesetEntry>& tilesets() {
    static std::vector<TilesetEntry> t;
    return t;
}

bool render(const Entry& e, const fs::path& out) {
    // The canvas starts fully transparent, so whatever the callback leaves untouched stays
    // see-through in the picture.
    Canvas c(e.w, e.h);
    e.draw(c);
    std::error_code ec;
    fs::create_directories(out.parent_path(), ec);
    return tools::writePng(out.string(), e.w, e.h, c.rgba8());
}

// Works character by character on the input, so the ampersand of an entity just written is not
// escaped again. Quotes matter because the results go inside double-quoted attributes.
std::string xmlEscape(const std::string& s) {
    std::string o;
    for (char ch : s) {
        if (ch == '&') o += "&amp;";
        else if (ch == '<') o += "&lt;";
        else if (ch == '>') o += "&gt;";
        else if (ch == '"') o += "&quot;";
        else o += ch;
    }
    return o;
}

// Tiles sit 1 pixel from the picture's edge with 2 pixels between them, each edge repeated
// outward, so a scaled map never samples a neighbouring tile.
bool writeTileset(const TilesetEntry& t, const fs::path& dir, const fs::path& framesDir) {
    // The row count rounds up: 10 tiles in 4 columns take 3 rows. The column count must not be 0.
    const int n = int(t.tiles.size()), cols = t.columns, rows = (n + cols - 1) / cols;
    const int margin = 1, spacing = 2;
    // Four columns come to 4 * kTile + 8: two margins of 1 and three gaps of 2.
    const int W = margin * 2 + cols * kTile + (cols - 1) * spacing;
    const int H = margin * 2 + rows * kTile + (rows - 1) * spacing;
    std::vector<uint8_t> pic(size_t(W) * H * 4, 0);
    for (int i = 0; i < n; ++i) {
        Canvas c(kTile, kTile);
        t.tiles[i].draw(c);
        auto px = c.rgba8();
        // In 4 columns, tile 5 lands in column 1, row 1, so both offsets are kTile + 3.
        int ox = margin + (i % cols) * (kTile + spacing), oy = margin + (i / cols) * (kTile + spacing);
        // Runs one pixel past the tile on each side, and the clamp below picks the nearest edge
        // pixel. Two neighbours' borders of 1 exactly fill the gap of 2, so none overwrites
        // another.
        for (int y = -1; y <= kTile; ++y)
            for (int x = -1; x <= kTile; ++x) {
                int sx = std::clamp(x, 0, kTile - 1), sy = std::clamp(y, 0, kTile - 1);
                std::copy_n(&px[(size_t(sy) * kTile + sx) * 4], 4, &pic[(size_t(oy + y) * W + ox + x) * 4]);
            }
        // The tile alone too, for the contact sheet.
        std::string label = t.tiles[i].label.empty() ? std::to_string(i) : t.tiles[i].label;
        fs::create_directories(framesDir / "tiles" / t.name);
        char file[64];
        // The list written at the end builds the same names again, so the two formats must stay
        // alike.
        std::snprintf(file, sizeof file, "%03d.png", i);
        if (!tools::writePng((framesDir / "tiles" / t.name / file).string(), kTile, kTile, px)) return false;
    }
    fs::create_directories(dir);
    if (!tools::writePng((dir / (t.name + ".png")).string(), W, H, pic)) return false;
    std::ofstream tsx(dir / (t.name + ".tsx"), std::ios::binary);
    tsx << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    tsx << "<tileset version=\"1.10\" name=\"" << t.name << "\" tilewidth=\"" << kTile << "\" tileheight=\"" << kTile
        << "\" spacing=\"" << spacing << "\" margin=\"" << margin << "\" tilecount=\"" << n << "\" columns=\"" << cols
        << "\">\n";
    tsx << " <image source=\"" << t.name << ".png\" width=\"" << W << "\" height=\"" << H << "\"/>\n";
    for (int i = 0; i < n; ++i) {
        if (t.tiles[i].props.empty()) continue;
        // The id is the tile's position in the vector. Putting a new tile before others renumbers
        // them for the maps that use this tileset.
        tsx << " <tile id=\"" << i << "\">\n  <properties>\n";
        for (const auto& [k, v] : t.tiles[i].props)
            tsx << "   <property name=\"" << xmlEscape(k) << "\" value=\"" << xmlEscape(v) << "\"/>\n";
        tsx << "  </properties>\n </tile>\n";
    }
    tsx << "</tileset>\n";
    std::ofstream list(framesDir / "tiles" / (t.name + ".list"), std::ios::binary);
    for (int i = 0; i < n; ++i) {
        char file[64];
        std::snprintf(file, sizeof file, "%03d.png", i);
        list << file << ' ' << (t.tiles[i].label.empty() ? std::to_string(i) : t.tiles[i].label) << '\n';
    }
    return bool(tsx) && bool(list);
}

}  // namespace

// Draws the named picture afresh on a canvas of its own and copies it over, so its transforms and
// clips cannot leak into c. The position is rounded to whole pixels and ignores the transform of
// c, but its clip holds. A picture that stamps itself, even through another, would recurse without
// end.
bool stamp(Canvas& c, const std::string& group, const std::string& name, float x, float y, bool mirror) {
    for (const auto& e : entries())
        if (e.group == group && e.name == name) {
            Canvas src(e.w, e.h);
            e.draw(src);
            if (mirror) {
                Canvas flipped(e.w, e.h);
                // Column 0 goes to e.w - 1. A second canvas is needed because swapping in place
                // would overwrite columns not yet read.
                for (int yy = 0; yy < e.h; ++yy)
                    for (int xx = 0; xx < e.w; ++xx) flipped.set(e.w - 1 - xx, yy, src.get(xx, yy));
                c.draw(flipped, x, y);
            } else {
                c.draw(src, x, y);
            }
            return true;
        }
    return false;
}

bool stampTile(Canvas& c, const std::string& tileset, int index, float x, float y) {
    // An unknown name or an index out of range draws nothing and gives false.
    for (const auto& t : tilesets())
        if (t.name == tileset && index >= 0 && index < int(t.tiles.size())) {
            Canvas src(kTile, kTile);
            t.tiles[index].draw(src);
            c.draw(src, x, y);
            return true;
        }
    return false;
}

// Only records the picture; its callback runs later, from the loop in main or from a stamp.
void frame(const std::string& group, const std::string& name, int w, int h, Draw draw) {
    entries().push_back({group, name, w, h, std::move(draw)});
}
void loose(const std::string& path, int w, int h, Draw draw) { entries().push_back({"", path, w, h, std::move(draw)}); }
void tileset(const std::string& name, int columns, std::vector<Tile> tiles) {
    tilesets().push_back({name, columns, std::move(tiles)});
}

}  // namespace art

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: artgen FRAMES_DIR ASSET_DIR\n");
        return 2;
    }
    const fs::path frames = argv[1], assets = argv[2];
    using namespace art;
    // Registering is finished before the first picture is drawn, so a drawing can stamp another
    // whichever of the two was added first.
    addHero();
    addGuardians();
    addMonsters();
    addItems();
    addObjects();
    addSmoke();
    addDoors();
    addInterface();
    addTiles();
    addMaterials();
    addPreview();

    // Stale frames of renamed pictures must not reach an atlas, so the frames folder is emptied
    // first; but only a folder artgen made itself, never one that holds anything else.
    const fs::path mark = frames / ".artgen-frames";
    std::error_code ec;
    if (fs::exists(frames) && !fs::is_empty(frames, ec) && !fs::exists(mark)) {
        std::fprintf(stderr, "artgen: %s is not a frames folder of artgen; not clearing it\n", frames.c_str());
        return 1;
    }
    fs::remove_all(frames, ec);
    fs::create_directories(frames);
    // The mark is written before any picture, so a run that stops halfway still leaves a folder
    // the next run will agree to clear.
    std::ofstream(mark) << "frames drawn by artgen; emptied on every run\n";
    std::set<std::string> seen;
    std::map<std::string, std::vector<std::string>> lists;
    for (const auto& e : entries()) {
        std::string key = e.group + "/" + e.name;
        // A second picture with the same key would overwrite the first one's file and put its name
        // in the list twice.
        if (!seen.insert(key).second) {
            std::fprintf(stderr, "artgen: %s is drawn twice\n", key.c_str());
            return 1;
        }
        if (e.w <= 0 || e.h <= 0) {
            std::fprintf(stderr, "artgen: %s has no size\n", key.c_str());
            return 1;
        }
        // A loose picture's name is a path with its own extension under the asset folder; a
        // grouped one gets .png added under the frames folder.
        fs::path out = e.group.empty() ? assets / e.name : frames / e.group / (e.name + ".png");
        if (!render(e, out)) return 1;
        // Names keep the order they were registered in within their group, while the map orders
        // the groups themselves by name.
        lists[e.group.empty() ? std::string("loose") : e.group].push_back(e.name);
    }
    for (const auto& [group, names] : lists) {
        std::ofstream f(frames / (group + ".list"), std::ios::binary);
        for (const auto& n : names) f << n << '\n';
        if (!f) return 1;
    }
    for (const auto& t : tilesets())
        if (!writeTileset(t, assets / "Tiles" / "45", frames)) {
            std::fprintf(stderr, "artgen: cannot write tileset %s\n", t.name.c_str());
            return 1;
        }
    return 0;
}
