// levelc: builds a level's TMX map from its readable source under art/levels, and checks that a
// level can be played.
//
//   levelc SOURCE.level TILES_DIR OUT.tmx
//   levelc check SOURCE.level...
//
// A source is a header of "key: value" lines, a grid of one character per 45-point cell, and a
// legend that turns letters into the level's objects. See art/levels/README.md.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "shell/ScreenLayout.h"
#include "engine/core/Files.h"
#include "engine/tilemap/TmxMap.h"

namespace {

// What a legend letter stands for: the first word after the letter, then its properties in source
// order, duplicates kept. For "ai" the single pair holds the marker's name as its key and an empty
// value.
struct Object {
    std::string name;
    std::vector<std::pair<std::string, std::string>> props;
};

// A parsed source. Once read() returns, the grid has at least one row and its rows are equally
// wide, top row first, so callers may use grid[0] and index by column without checking. In the
// header and the legend a repeated key replaces the earlier one.
struct Source {
    std::map<std::string, std::string> header;
    std::vector<std::string> grid;
    std::map<char, Object> legend;
};

[[noreturn]] void die(const std::string& file, int line, const std::string& why) {
    std::fprintf(stderr, "levelc: %s:%d: %s\n", file.c_str(), line, why.c_str());
    std::exit(1);
}

std::string trim(const std::string& s) {
    // On an all-blank string both searches give npos, so `a` must be tested before the subtraction
    // is used.
    size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// key=value words; a value may be quoted to hold spaces.
std::vector<std::pair<std::string, std::string>> parseProps(const std::string& text, const std::string& file,
                                                            int line) {
    // Walks the text with one index: key up to '=', then a value up to the closing quote or the
    // next space. For example, Right=1 Text="go up" gives {Right, 1} and {Text, go up}. A quoted
    // value has no escape for a quote inside it, and an unquoted one may be empty.
    std::vector<std::pair<std::string, std::string>> out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        if (i >= text.size()) break;
        size_t eq = text.find('=', i);
        if (eq == std::string::npos) die(file, line, "expected key=value in the legend");
        std::string key = text.substr(i, eq - i);
        i = eq + 1;
        std::string value;
        if (i < text.size() && text[i] == '"') {
            size_t end = text.find('"', i + 1);
            if (end == std::string::npos) die(file, line, "a quoted value is not closed");
            value = text.substr(i + 1, end - i - 1);
            i = end + 1;
        } else {
            size_t end = text.find(' ', i);
            value = text.substr(i, end == std::string::npos ? std::string::npos : end - i);
            i = end == std::string::npos ? text.size() : end;
        }
        out.emplace_back(key, value);
    }
    return out;
}

// A small state machine over the lines. "map:" and "legend:" switch section from wherever they
// stand, and a blank line ends the map and goes back to header lines, so header keys may also
// follow the grid. Any malformed line ends the program through die().
Source read(const std::string& file) {
    std::ifstream in(file);
    if (!in) die(file, 0, "cannot be read");
    Source s;
    std::string line;
    int no = 0;
    enum { Header, Map, Legend } part = Header;
    while (std::getline(in, line)) {
        ++no;
        // Grid rows are stored untrimmed, so a CR left from a CRLF file would count as one more
        // cell in the row.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Blank lines and # comments are skipped only outside the map: inside it '#' is a wall and
        // a blank line is the end of the grid.
        if (part != Map && (trim(line).empty() || trim(line)[0] == '#')) continue;
        if (trim(line) == "map:") {
            part = Map;
            continue;
        }
        if (trim(line) == "legend:") {
            part = Legend;
            continue;
        }
        if (part == Header) {
            size_t colon = line.find(':');
            if (colon == std::string::npos) die(file, no, "expected 'key: value'");
            // Only the first colon splits the line, so a value may hold colons itself.
            s.header[trim(line.substr(0, colon))] = trim(line.substr(colon + 1));
        } else if (part == Map) {
            // A row of nothing but spaces also counts as blank and ends the map; an open row has
            // to be drawn with '.' or have some other character in it.
            if (trim(line).empty()) {
                part = Header;
                continue;
            }
            s.grid.push_back(line);
        } else {
            std::string t = trim(line);
            // The letter must be exactly one character followed by a space. As `t` is trimmed,
            // three characters guarantee that a name follows.
            if (t.size() < 3 || t[1] != ' ') die(file, no, "expected 'letter Name key=value ...'");
            Object o;
            std::string rest = trim(t.substr(2));
            size_t sp = rest.find(' ');
            // With no space, `sp` is npos and substr takes the whole rest as the name.
            o.name = rest.substr(0, sp);
            // A marker name such as L_R is no key=value word and parseProps would reject it, so it
            // is stored as a bare key for aiMarker() to look up.
            if (o.name == "ai" && sp != std::string::npos) o.props = {{trim(rest.substr(sp + 1)), ""}};
            else if (sp != std::string::npos) o.props = parseProps(rest.substr(sp + 1), file, no);
            s.legend[t[0]] = o;
        }
    }
    if (s.grid.empty()) die(file, no, "no map");
    // Width is counted in bytes, so a non-ASCII character in UTF-8 would take up several columns.
    size_t w = s.grid[0].size();
    for (size_t r = 0; r < s.grid.size(); ++r)
        if (s.grid[r].size() != w) die(file, 0, "map row " + std::to_string(r + 1) + " is not as wide as the first");
    return s;
}

// Finds the count by plain text search instead of parsing the XML. A tileset that cannot be opened
// reads as empty text and so ends in the same "no tilecount" message.
int tileCount(const std::string& tilesDir, const std::string& name) {
    std::ifstream in(tilesDir + "/" + name + ".tsx");
    std::stringstream ss;
    ss << in.rdbuf();
    std::string t = ss.str();
    size_t at = t.find("tilecount=\"");
    if (at == std::string::npos) die(tilesDir + "/" + name + ".tsx", 0, "no tilecount");
    // 11 is the length of tilecount=" and stoi stops at the closing quote.
    return std::stoi(t.substr(at + 11));
}

// A guardian marker: "letter ai NAME" in the legend; its index among the meta tileset's markers.
int aiMarker(const Object& o) {
    // The order is part of the map format: main() adds the index to the meta tileset's sixth tile,
    // so L_R, at index 11, becomes first["meta"] + 16. A new name must keep the others in place,
    // and the loop bound must grow with the list.
    static const char* names[] = {"L",       "R",     "U",     "D",   "L_U", "L_D", "R_U", "R_D",
                                  "L_R_U_D", "L_R_U", "L_R_D", "L_R", "U_D", "L_J", "R_J"};
    std::string n = o.props.empty() ? "" : o.props[0].first;
    for (int k = 0; k < 15; ++k)
        if (n == names[k]) return k;
    return -1;
}

// Works for text and for attributes in double quotes, where an apostrophe may stand as it is.
// Going character by character means the '&' of an entity just written is not escaped again.
std::string xmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}

// Where each kind's corner goes for it to stand right in its cell (level points, y up): the
// compiler writes the corner at the cell's top-left plus x, less y, in the editor's terms.
std::pair<int, int> cornerOffset(const std::string& name,
                                 const std::vector<std::pair<std::string, std::string>>& props) {
    // Kinds not listed get {0, 0}. As TMX counts y downwards, main() subtracts the second number:
    // a Skull at column 3, row 2 (from 0) gets x = 3 * 45 + 2 = 137 and y = 2 * 45 + 20 = 110.
    static const std::map<std::string, std::pair<int, int>> offsets = {
        {"Skull", {2, -20}},
        {"Frog1", {0, -10}},
        {"Scorp1", {0, -10}},
        {"Bat", {22, 6}},
        // Hung from the ceiling above their cell; a weight is placed by its centre.
        {"StoneFall", {-18, -7}},
        {"Sprinkle", {0, 21}},
        {"WaterFall", {0, 7}},
        {"Weight", {22, 0}}};
    if (name == "Smoke") {  // out of the wall beside its cell, at the hero's height
        bool right = false;
        // A Right above zero moves the object one cell left, and anything else, a missing Right
        // included, one cell right.
        for (const auto& [k, v] : props) right = right || (k == "Right" && std::atoi(v.c_str()) > 0);
        return {right ? -45 : 45, 0};
    }
    auto it = offsets.find(name);
    return it == offsets.end() ? std::pair<int, int>{0, 0} : it->second;
}

#include "check.inc"
#include "map.inc"

const char* const kUsage =
    "usage: levelc SOURCE.level TILES_DIR OUT.tmx\n"
    "       levelc check [--assets RESOURCE_ROOT] LEVEL.level|LEVEL.tmx...\n";

// Checks every level named, and the rooms of all of them against each other.
int checkAll(int argc, char** argv) {
    // The root is settled by precedence: --assets, then the environment variable, then the
    // built-in default, which is used only if the variable is unset or empty.
    std::filesystem::path root;
    if (const char* env = std::getenv("TUMBLEKIN_ASSETS")) root = env;
#ifdef TUMBLEKIN_DEFAULT_ASSETS
    if (root.empty()) root = TUMBLEKIN_DEFAULT_ASSETS;
#endif
    std::vector<std::string> files;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        // An --assets with nothing after it fails this test and is reported below as an unknown
        // option.
        if (a == "--assets" && i + 1 < argc) root = argv[++i];
        else if (a.rfind("--", 0) == 0) {
            std::fprintf(stderr, "levelc: unknown option %s\n%s", a.c_str(), kUsage);
            return 2;
        } else files.push_back(a);
    }
    if (files.empty()) {
        std::fprintf(stderr, "%s", kUsage);
        return 2;
    }
    const MeasuredPictures pics = measuredPictures(root);
    int bad = 0;
    // Missing pictures do not stop the run: the levels are still checked, but the result is
    // already a failure.
    if (!pics.ok) {
        std::fprintf(stderr,
                     "levelc: the resource root '%s' lacks %s, which the rules measure: build the game, or name"
                     " the root with --assets DIR\n",
                     root.string().c_str(), pics.missing.c_str());
        bad = 1;
    }
    // Shared by the checkLevel() calls below, which is how one level's rooms can be compared with
    // another's.
    std::map<std::string, RoomSeen> layouts;
    // A deque leaves its elements in place on push_back; a vector could move them as it grew and
    // leave earlier levels pointing at freed legends.
    std::deque<Source> sources;  // the legends the levels point into
    for (const std::string& f : files) {
        Problems p{f};
        Level level;
        if (f.size() > 4 && f.substr(f.size() - 4) == ".tmx") {
            // An unreadable .tmx is counted and the next level is tried, while a malformed .level
            // ends the whole run inside read().
            if (!readMap(f, p, &level)) {
                ++bad;
                continue;
            }
        } else {
            sources.push_back(read(f));
            level = fromSource(sources.back(), f, p);
        }
        bad += checkLevel(level, p, pics, &layouts) ? 0 : 1;
    }
    // The count is reduced to 0 or 1, which keeps it apart from status 2 for wrong usage.
    return bad ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Has to come before the argument count test, since "check" with two levels also makes argc 4.
    if (argc >= 3 && std::string(argv[1]) == "check") return checkAll(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "%s", kUsage);
        return 2;
    }
    const std::string file = argv[1], tiles = argv[2], outPath = argv[3];
    Source s = read(file);
    const int H = int(s.grid.size()), W = int(s.grid[0].size());

    // Tilesets in a fixed order; first gids follow from their sizes.
    const char* sets[] = {"walls", "stairs", "doors", "water", "scenery", "ground", "meta"};
    std::map<std::string, int> first;
    // In TMX a gid of 0 means an empty cell, so numbering starts at 1. If walls held 30 tiles,
    // stairs would start at 31. The tileset elements written below must use these same numbers.
    int next = 1;
    for (const char* t : sets) {
        first[t] = next;
        next += tileCount(tiles, t);
    }
    // Wall colours: grey 0, green 6, blue 12, purple 18, red 24.
    const std::map<std::string, std::pair<int, const char*>> colours = {{"grey", {0, "TilesMe"}},
                                                                        {"green", {6, "TilesMeGreen"}},
                                                                        {"blue", {12, "TilesMeBlue"}},
                                                                        {"purple", {18, "TilesMePurple"}},
                                                                        {"red", {24, "TilesMeRed"}}};
    auto colour = colours.find(s.header.count("walls") ? s.header["walls"] : "grey");
    if (colour == colours.end()) die(file, 0, "walls must be grey, green, blue, purple or red");
    // The colours are blocks of six tiles in one tileset. Walls come first in `sets`, so green
    // starts at gid 1 + 6 = 7.
    const int wallBase = first["walls"] + colour->second.first;

    // One row-major grid of gids for each layer, zero where the layer has nothing.
    std::vector<int> walls(W * H), stairs(W * H), water(W * H), back(W * H), meta(W * H), ground(W * H), ai(W * H),
        restrict_(W * H);
    auto at = [&](int c, int r) { return r * W + c; };
    // Outside the map counts as wall, so neighbour tests need no bounds checks and the map's edge
    // acts as solid: a wall in the top row gets no top tile.
    auto cell = [&](int c, int r) { return c < 0 || r < 0 || c >= W || r >= H ? '#' : s.grid[r][c]; };
    const std::string solid = "#";
    // Cells something is drawn over: each object's own, and a door's picture up and to the right
    // of it (90 points: two cells), a prison door's locks on its left.
    std::vector<char> busy(W * H, 0);
    auto mark = [&](int c, int r) {
        if (c >= 0 && r >= 0 && c < W && r < H) busy[at(c, r)] = 1;
    };
    // This pass must finish before the tiles are chosen, because a door also covers cells to its
    // right and in the row above, which the next loop would reach before the door itself.
    for (int r = 0; r < H; ++r)
        for (int c = 0; c < W; ++c) {
            auto it = s.legend.find(s.grid[r][c]);
            if (it == s.legend.end() || it->second.name == "ai") continue;
            mark(c, r);
            const std::string& n = it->second.name;
            if (n == "PristonDoor" || n == "SkullDoor" || n == "LevelDoor")
                for (int dc = n == "PristonDoor" ? -1 : 0; dc <= 1; ++dc) {
                    mark(c + dc, r);
                    mark(c + dc, r - 1);
                }
        }
    for (int r = 0; r < H; ++r)
        for (int c = 0; c < W; ++c) {
            char ch = s.grid[r][c];
            int i = at(c, r);
            // Torches along the back wall now and then, cobwebs where a ceiling meets a wall; only on
            // bare wall, never behind a ladder, a door or what stands in a cell.
            const bool bare = (ch == '.' || ch == '!') && !busy[i];
            const bool corner = cell(c, r - 1) == '#' && (cell(c - 1, r) == '#' || cell(c + 1, r) == '#');
            // The choice depends only on the position, so building again gives the same picture.
            // At column 2, row 3, 2 * 7 + 3 * 3 = 23 leaves no remainder and tile 6 is used; it
            // also wins where the corner rule holds too. Covered and solid cells still get the
            // plain tile 0.
            back[i] = first["scenery"] + (!bare                        ? 0
                                          : (c * 7 + r * 3) % 23 == 0  ? 6
                                          : corner && (c + r) % 2 == 0 ? 8
                                                                       : 0);
            if (ch == '#') {
                bool top = cell(c, r - 1) != '#';
                // A wall with something other than wall above it gets the top tile; the rest get
                // tile 2 along every fifth diagonal and tile 0 elsewhere.
                walls[i] = wallBase + (top ? 1 : ((c + r) % 5 == 0 ? 2 : 0));
                meta[i] = first["meta"] + 0;
            } else if (ch == 'H') {
                // Tile 1 is for the ladder's topmost cell, tile 0 for those with more ladder
                // above.
                stairs[i] = first["stairs"] + (cell(c, r - 1) == 'H' ? 0 : 1);
                meta[i] = first["meta"] + 1;
            } else if (ch == '~') {
                // Tile 0 is the surface and tile 2 the water beneath it.
                water[i] = first["water"] + (cell(c, r - 1) == '~' ? 2 : 0);
                meta[i] = first["meta"] + 3;
            } else if (ch == '!') {
                restrict_[i] = first["meta"] + 4;  // walking monsters turn here
            } else if (s.legend.count(ch) && s.legend.at(ch).name == "ai") {
                int m = aiMarker(s.legend.at(ch));
                if (m < 0) die(file, 0, std::string("'") + ch + "' is no guardian marker");
                ai[i] = first["meta"] + 5 + m;  // open space the guardians steer by
            } else if (ch == '_') {
                // Takes the same meta tile as a wall, but cell() does not see it as '#', so a wall
                // below it still gets its top tile.
                ground[i] = first["ground"] + 1;
                meta[i] = first["meta"] + 0;
            }
        }

    // The map is built in memory, so a fault found further down, such as a letter without a
    // legend, ends the run before the output is touched.
    std::ostringstream x;
    x << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    x << "<map version=\"1.10\" tiledversion=\"1.10.2\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\""
      << W << "\" height=\"" << H << "\" tilewidth=\"45\" tileheight=\"45\" infinite=\"0\">\n";
    for (const char* t : sets) x << " <tileset firstgid=\"" << first[t] << "\" source=\"" << t << ".tsx\"/>\n";
    // One counter serves layers, the object group and objects: the eight layers take 1 to 8, the
    // group 9 and the Level object 10.
    int id = 1;
    auto layer = [&](const char* name, const std::vector<int>& g) {
        x << " <layer id=\"" << id++ << "\" name=\"" << name << "\" width=\"" << W << "\" height=\"" << H << "\">\n";
        x << "  <data encoding=\"csv\">\n";
        for (int r = 0; r < H; ++r) {
            // The comma also follows the last number of a row; only the map's very last cell goes
            // without.
            for (int c = 0; c < W; ++c) x << g[at(c, r)] << (r == H - 1 && c == W - 1 ? "" : ",");
            x << "\n";
        }
        x << "</data>\n </layer>\n";
    };
    layer("Background", back);
    layer("Ground", ground);
    // This layer's name changes with the wall colour, for instance TilesMeGreen, while the other
    // names are fixed.
    layer(colour->second.second, walls);
    layer("Stairs", stairs);
    layer("Water", water);
    layer("Meta", meta);
    layer("Restrict", restrict_);
    layer("ai", ai);

    x << " <objectgroup id=\"" << id++ << "\" name=\"Objects\">\n";
    auto obj = [&](const std::string& name, int c, int r,
                   const std::vector<std::pair<std::string, std::string>>& props) {
        const auto off = cornerOffset(name, props);
        x << "  <object id=\"" << id++ << "\" name=\"" << xmlEscape(name) << "\" x=\"" << c * 45 + off.first
          << "\" y=\"" << r * 45 - off.second << "\" width=\"45\" height=\"45\"";
        if (props.empty()) {
            x << "/>\n";
            return;
        }
        x << ">\n   <properties>\n";
        for (const auto& [k, v] : props)
            x << "    <property name=\"" << xmlEscape(k) << "\" value=\"" << xmlEscape(v) << "\"/>\n";
        x << "   </properties>\n  </object>\n";
    };
    // Only these header keys reach the map, in this order and only if present; others, "walls"
    // among them, are left out.
    std::vector<std::pair<std::string, std::string>> level;
    for (const char* k : {"Name0", "Name1", "Brief0", "Brief1", "r", "g", "b"})
        if (s.header.count(k)) level.emplace_back(k, s.header[k]);
    obj("Level", 0, 0, level);
    bool spawn = false;
    for (int r = 0; r < H; ++r)
        for (int c = 0; c < W; ++c) {
            char ch = s.grid[r][c];
            // These characters are tiles or open space and make no object, even if the legend
            // defines them.
            if (ch == '.' || ch == '#' || ch == 'H' || ch == '~' || ch == '!' || ch == '_' || ch == ' ') continue;
            auto it = s.legend.find(ch);
            if (it == s.legend.end())
                die(file, 0,
                    std::string("no legend for '") + ch + "' at column " + std::to_string(c + 1) + ", row " +
                        std::to_string(r + 1));
            // Guardian markers are already in the "ai" layer as tiles.
            if (it->second.name == "ai") continue;
            if (it->second.name == "SpawnPoint") spawn = true;
            obj(it->second.name, c, r, it->second.props);
        }
    if (!spawn) die(file, 0, "the level has no SpawnPoint");
    x << " </objectgroup>\n</map>\n";

    // Written beside the target and then renamed over it, so a failed write leaves the previous
    // map as it was. The inner block closes the stream, and so flushes it, before the rename.
    std::string tmp = outPath + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary);
        out << x.str();
        if (!out) die(outPath, 0, "cannot be written");
    }
    if (std::rename(tmp.c_str(), outPath.c_str()) != 0) die(outPath, 0, "cannot be written");
    return 0;
}
