// The way a plan's goto takes over the hero's moves, found on small maps the level compiler builds
// from the real tilesets: walking, dropping through a hole, jumping a gap, a pool or a fire,
// jumping out of a pit, ladders, skull doors, going round a weight; and no way where the hero has
// none (a gap two cells wide, a pool under a low ceiling).
//
// In the maps below the letters a..z mark cells (open ones: the compiler is given '.'), S is the
// spawn point every level needs. Cells count from 0, as the finder does.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "WayFinder.h"
#include "shell/Utils.h"
#include "support/TempDir.h"
#include "world/MapManager.h"
#include "engine/core/Director.h"
#include "engine/core/Files.h"
#include "engine/core/Notifications.h"
#include "engine/platform/HeadlessApp.h"

namespace {

namespace fs = std::filesystem;

// A floor with a one-cell hole (col 5) into the room below and a two-cell one (cols 13-14).
const char* const kFloors = R"(####################
#..................#
#..................#
#a..b.c.d.......e..#
#####.#######..#####
#..................#
#..................#
#g.................#
####################
#..................#
#S.................#
####################
)";

// A fire's cell (f), a pit one cell deep (p), a pool (col 11), and a pool under a ceiling two cells
// above the hero's head (col 16): too low for the jump's arc.
const char* const kPools = R"(####################
#...............#..#
#..................#
#a.f.b...c...e.g.h.#
#######p###~####~###
####################
####################
####################
####################
#..................#
#S.................#
####################
)";

// Two floors joined by a ladder at each end; a weight's shaft over the lower floor (w).
const char* const kLadders = R"(####################
#..................#
#..................#
#.H.............H..#
##H#############H###
#.H.............H..#
#.H.............H..#
#.Ha.....w.....bH..#
####################
#..................#
#S.................#
####################
)";

struct Level {
    std::string file;
    std::map<char, PointIJ> marks;
};

// Compiles the maps once for all the tests.
struct WayFinderMaps : ::testing::Test {
    static inline std::unique_ptr<test::TempDir> folder;
    static inline fs::path root;
    static inline std::map<const char*, Level> levels;
    eng::HeadlessApp app;

    static void SetUpTestSuite() {
        folder = std::make_unique<test::TempDir>("ways");
        root = folder->path();
        const fs::path assets = TUMBLEKIN_ASSET_DIR;
        fs::create_directories(root / "Tiles/45");
        for (const auto& e : fs::directory_iterator(assets / "Tiles/45"))
            if (e.path().extension() == ".tsx" || e.path().extension() == ".png")
                fs::copy_file(e.path(), root / "Tiles/45" / e.path().filename());
        int n = 0;
        for (const char* map : {kFloors, kPools, kLadders}) {
            Level level;
            level.file = "ways" + std::to_string(++n) + ".tmx";
            std::istringstream rows(map);
            std::string row, grid;
            for (int j = 0; std::getline(rows, row); ++j) {
                for (int i = 0; i < int(row.size()); ++i)
                    if (row[i] >= 'a' && row[i] <= 'z') {
                        level.marks[row[i]] = {i, j};
                        row[i] = '.';
                    }
                grid += row + "\n";
            }
            const fs::path source = root / ("ways" + std::to_string(n) + ".level");
            std::ofstream(source)
                << "Name0: Ways\nName1: Пути\nBrief0: Ways.\nBrief1: Пути.\nr: 1\ng: 1\nb: 1\n\nmap:\n"
                << grid << "\nlegend:\nS SpawnPoint\n";
            const std::string cmd = std::string("'") + TUMBLEKIN_LEVELC + "' '" + source.string() + "' '" +
                                    (root / "Tiles/45").string() + "' '" + (root / "Tiles/45" / level.file).string() +
                                    "'";
            ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
            levels[map] = level;
        }
    }
    static void TearDownTestSuite() { folder.reset(); }

    void SetUp() override {
        ASSERT_TRUE(eng::Files::instance().setRoot(root.string()));
        Utils::sharedUtils()->purgeMem();
        eng::Director::instance().runWithScene(eng::Scene::create());
    }
    void TearDown() override { eng::NotificationCenter::instance().removeAll(); }

    MapManager* load(const char* map) {
        MapManager* m = MapManager::create();
        EXPECT_TRUE(m->loadLevel(levels[map].file));
        eng::Director::instance().getRunningScene()->addChild(m);
        return m;
    }
    static PointIJ mark(const char* map, char c) { return levels[map].marks.at(c); }

    // "fire f", "weight w", "door d e": the hazards at the marked cells.
    static WayFinder::Hazards hazards(const char* map, const MapManager* m, const std::string& text) {
        WayFinder::Hazards h;
        std::istringstream in(text);
        std::string kind;
        char at = 0, to = 0;
        while (in >> kind >> at) {
            const eng::Vec2 p = m->getPositionForIJ(mark(map, at));
            if (kind == "fire") h.fires.push_back(p);
            else if (kind == "weight") h.weights.push_back(p);
            else if (kind == "door" && in >> to) h.doors.push_back({p, mark(map, to)});
            else ADD_FAILURE() << "no such hazard: " << text;
        }
        return h;
    }

    // The moves from one cell to another, runs of the same move counted: "right x3, jump right".
    static std::string way(const WayFinder& f, int from, int to) {
        if (f.distance(to) == INT_MAX) return "no way";
        std::vector<std::string> moves;
        int at = from;
        for (const WayFinder::Edge& e : f.way(to)) {
            const char* side = e.dir < 0 ? "left" : "right";
            switch (e.move) {
                case WayFinder::Move::Walk:
                    moves.push_back(e.to / f.width() > at / f.width() ? std::string("drop ") + side : side);
                    break;
                case WayFinder::Move::Jump: moves.push_back(std::string("jump ") + side); break;
                case WayFinder::Move::Up: moves.push_back("up"); break;
                case WayFinder::Move::Down: moves.push_back("down"); break;
                case WayFinder::Move::Door: moves.push_back("door"); break;
            }
            at = e.to;
        }
        if (at != to) return "the way ends elsewhere";
        std::string out;
        for (size_t k = 0; k < moves.size();) {
            size_t n = 1;
            while (k + n < moves.size() && moves[k + n] == moves[k]) ++n;
            out += (out.empty() ? "" : ", ") + moves[k] + (n > 1 ? " x" + std::to_string(n) : "");
            k += n;
        }
        return out.empty() ? "here" : out;
    }

    std::string wayOn(const char* map, char from, char to, const std::string& hazardText) {
        MapManager* m = load(map);
        WayFinder f;
        f.readMap(m, levels[map].file);
        f.place(hazards(map, m, hazardText));
        const PointIJ a = mark(map, from), b = mark(map, to);
        f.findWays(f.cell(a.i, a.j));
        return way(f, f.cell(a.i, a.j), f.cell(b.i, b.j));
    }
};

}  // namespace

TEST_F(WayFinderMaps, TheWayTakesTheHeroesMovesOrThereIsNone) {
    struct Case {
        const char* map;
        char from, to;
        const char* hazards;
        const char* way;
    };
    // clang-format off
    const Case cases[] = {
        {kFloors, 'a', 'b', "", "right x3"},
        {kFloors, 'b', 'c', "", "jump right"},
        {kFloors, 'b', 'g', "", "drop right, left x4"},
        {kFloors, 'c', 'e', "", "no way"},  // the hole two cells wide is not jumped
        {kFloors, 'c', 'e', "door d e", "right x2, door"},
        {kFloors, 'a', 'a', "", "here"},
        {kPools, 'a', 'b', "", "right x4"},
        {kPools, 'a', 'b', "fire f", "right, jump right, right"},
        {kPools, 'p', 'c', "", "jump right, right"},
        {kPools, 'c', 'e', "", "right, jump right, right"},
        {kPools, 'g', 'h', "", "no way"},  // the ceiling leaves no room for the jump
        {kLadders, 'a', 'b', "", "right x12"},
        {kLadders, 'a', 'b', "weight w", "left, up x4, right x14, down x4, left"},
        {kLadders, 'b', 'a', "weight w", "right, up x4, left x14, down x4, right"},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(wayOn(c.map, c.from, c.to, c.hazards), c.way)
            << c.from << " to " << c.to << (*c.hazards ? " with " : "") << c.hazards;
}

// The ways are counted again when a fire is lit or put out, or the hero stands somewhere else;
// and two finders keep their own.
TEST_F(WayFinderMaps, TheWaysFollowTheHazardsAndTheHeroAndEachFinderKeepsItsOwn) {
    MapManager* pools = load(kPools);
    MapManager* ladders = load(kLadders);
    const PointIJ a = mark(kPools, 'a'), b = mark(kPools, 'b'), c = mark(kPools, 'c');
    WayFinder f, other;
    f.readMap(pools, "pools");
    other.readMap(ladders, "ladders");
    const int from = f.cell(a.i, a.j), to = f.cell(b.i, b.j);

    f.place({});
    f.findWays(from);
    EXPECT_EQ(way(f, from, to), "right x4");
    other.place(hazards(kLadders, ladders, "weight w"));
    other.findWays(other.cell(mark(kLadders, 'a').i, mark(kLadders, 'a').j));

    f.place(hazards(kPools, pools, "fire f"));
    f.findWays(from);
    EXPECT_EQ(way(f, from, to), "right, jump right, right");
    f.place({});
    f.findWays(from);
    EXPECT_EQ(way(f, from, to), "right x4");

    f.findWays(to);
    EXPECT_EQ(way(f, to, f.cell(c.i, c.j)), "right, jump right, right");
    f.findWays(-1);  // between cells: nowhere to go from
    EXPECT_EQ(way(f, -1, to), "no way");

    const PointIJ la = mark(kLadders, 'a'), lb = mark(kLadders, 'b');
    EXPECT_EQ(way(other, other.cell(la.i, la.j), other.cell(lb.i, lb.j)), "left, up x4, right x14, down x4, left");
}
