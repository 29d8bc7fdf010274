#pragma once
// The way finder of a plan's goto: the level's cells as the hero's moves see them, and the
// cheapest way over those moves from where he stands. The moves are walking, dropping off an
// edge, a running jump over a gap, a pool or a fire one cell wide, a running jump out of a pit one
// cell deep, ladders (up and down a cell at a time) and skull doors.
//
// A cell is numbered j * width + i: i its column and j its row from the top left, both from 0.

#include <string>
#include <vector>

#include "shell/GameTypes.h"
#include "engine/core/Geometry.h"
#include "engine/core/Node.h"

class MapManager;

class WayFinder {
public:
    enum class Move { Walk, Jump, Up, Down, Door };
    struct Edge {
        int to;
        Move move;
        int dir;  // -1 left, +1 right; 0 on a ladder or through a door
        int cost;
        float x = 0;  // a skull door's x
    };
    // What moves in a level and changes the ways: a weight's cell is gone round where there is a
    // way round, a fire's cell is not stood in, and a skull door leads from its cell to another.
    struct SkullDoorAt {
        eng::Vec2 at;  // where the door stands
        PointIJ to;    // the cell it lets the hero out in
    };
    struct Hazards {
        std::vector<eng::Vec2> weights, fires;
        std::vector<SkullDoorAt> doors;
    };
    // The weights, fires and skull doors among the scene's nodes, in their order.
    static Hazards hazardsIn(const std::vector<eng::Node*>& nodes);

    // Reads the level's cells, again only when the map or the level is another than last time.
    void readMap(const MapManager* map, const std::string& level);
    // This frame's weights, fires and skull doors, in place of the last frame's.
    void place(const Hazards& hazards);
    // The cheapest ways from `start`, the hero's cell (-1 while he stands nowhere); counted again
    // only when he stands somewhere new or a door, a fire or a weight has changed.
    void findWays(int start);

    int width() const { return W_; }
    int height() const { return H_; }
    int cell(int i, int j) const { return j * W_ + i; }
    PointIJ cellOf(eng::Vec2 p) const;
    // The hero can stand in (i, j): open, with a floor or a ladder under him.
    bool holds(int i, int j) const { return open(i, j) && (solid(i, j + 1) || stair(i, j + 1) || stair(i, j)); }
    // The cell of a hero whose middle is at p, or -1 when he stands nowhere there.
    int standingCell(eng::Vec2 p) const;
    // The cell where a thing at p comes to rest; -1 for water, fire or nowhere.
    int settleAt(eng::Vec2 p) const;
    // The cost of the cheapest way from the start to a cell; INT_MAX for none.
    int distance(int cell) const;
    // The moves of the cheapest way from the start to `goal`; none when it is the start or out of reach.
    std::vector<Edge> way(int goal) const;

private:
    struct Door {
        int from, to;
        float x;
    };
    int at(int i, int j) const { return i < 0 || j < 0 || i >= W_ || j >= H_ ? 1 : kind_[size_t(j * W_ + i)]; }
    bool solid(int i, int j) const { return at(i, j) == 1; }
    bool stair(int i, int j) const { return at(i, j) == 2; }
    bool open(int i, int j) const { return at(i, j) == 0 || at(i, j) == 2; }
    bool water(int i, int j) const { return at(i, j) == 3; }
    bool inside(int i, int j) const { return i >= 0 && j >= 0 && i < W_ && j < H_; }
    bool underWeight(int i, int j) const { return inside(i, j) && heavy_[size_t(j * W_ + i)]; }
    bool burns(int i, int j) const { return inside(i, j) && hot_[size_t(j * W_ + i)]; }
    // The row where a hero let go in (i, j) comes to rest; -1 for water, fire or nowhere.
    int settle(int i, int j) const;
    // The ways out of a cell.
    void edges(int c, std::vector<Edge>& out) const;

    // The level's cells, read once per map.
    const MapManager* map_ = nullptr;
    std::string level_;
    int W_ = 0, H_ = 0;
    std::vector<uint8_t> kind_;   // 0 open, 1 wall, 2 stair, 3 water
    std::vector<uint8_t> hot_;    // cells that burn
    std::vector<uint8_t> heavy_;  // cells under a weight
    std::vector<Door> doors_;

    // The last count of ways, and what it was counted for.
    std::vector<int> dist_, prev_;
    std::vector<Edge> via_;
    int searchedStart_ = -2;
    const MapManager* searchedMap_ = nullptr;
    size_t searchedSig_ = 0;
};
