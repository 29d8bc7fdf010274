/*
 * Searches a tile level for the cheapest way over the hero's moves, with Dijkstra's algorithm on a
 * graph whose edges are worked out cell by cell as the search reaches them. The calls build on
 * each other: readMap sizes the grids, place marks the hazards on them, findWays fills the cost
 * and predecessor tables, and distance and way only read those tables. Outside the map counts as
 * wall, which spares the move rules most bounds checks.
 */
#include "WayFinder.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <queue>
#include <utility>

#include "items/SkullDoor.h"
#include "traps/Fire.h"
#include "traps/Weight.h"
#include "world/MapManager.h"

using namespace eng;

WayFinder::Hazards WayFinder::hazardsIn(const std::vector<Node*>& nodes) {
    Hazards h;
    for (Node* n : nodes) {
        if (auto* w = dynamic_cast<Weight*>(n)) h.weights.push_back(w->getPosition());
        if (dynamic_cast<Fire*>(n)) h.fires.push_back(n->getPosition());
        if (auto* d = dynamic_cast<SkullDoor*>(n)) h.doors.push_back({d->getPosition(), d->getToTile()});
    }
    return h;
}

void WayFinder::readMap(const MapManager* m, const std::string& level) {
    // Returning here also keeps the hazard grids, which place clears and refills itself.
    if (map_ == m && level_ == level) return;
    map_ = m;
    level_ = level;
    Size s = m->getTileMap() ? m->getTileMap()->getMapSize() : Size();
    W_ = int(s.width), H_ = int(s.height);
    kind_.assign(size_t(W_ * H_), 0);
    hot_.assign(size_t(W_ * H_), 0);
    heavy_.assign(size_t(W_ * H_), 0);
    for (int j = 0; j < H_; ++j)
        for (int i = 0; i < W_; ++i) {
            // Whatever is not wall, stair or sea counts as open.
            TMapObject k = m->getMapObject(m->getPositionForIJ({i, j}));
            kind_[size_t(j * W_ + i)] = k == MO_WALL ? 1 : k == MO_STAIR ? 2 : k == MO_SEA ? 3 : 0;
        }
}

PointIJ WayFinder::cellOf(Vec2 p) const { return map_->getIJForPosition(p); }

// Falls row by row until something holds: let go in row 2 above a floor in row 6, he rests in row
// 5. Only the resting cell is tested for fire, so falling through a burning cell is allowed. An
// open bottom row always holds, as the row below it counts as wall.
int WayFinder::settle(int i, int j) const {
    while (j < H_ && open(i, j) && !holds(i, j)) ++j;
    if (j >= H_ || !open(i, j) || burns(i, j)) return -1;
    return j;
}

int WayFinder::standingCell(Vec2 p) const {
    const PointIJ ij = cellOf(p);
    return holds(ij.i, ij.j) ? cell(ij.i, ij.j) : -1;
}

int WayFinder::settleAt(Vec2 p) const {
    const PointIJ ij = cellOf(p);
    const int j = settle(ij.i, ij.j);
    return j < 0 ? -1 : cell(ij.i, j);
}

void WayFinder::place(const Hazards& hazards) {
    std::fill(hot_.begin(), hot_.end(), 0);
    std::fill(heavy_.begin(), heavy_.end(), 0);
    // A weight settles as if nothing burned: the fires are placed after it.
    for (Vec2 p : hazards.weights) {
        const PointIJ ij = cellOf(p);
        const int j = settle(ij.i, ij.j);
        if (j >= 0) heavy_[size_t(j * W_ + ij.i)] = 1;
    }
    for (Vec2 p : hazards.fires) {
        const PointIJ ij = cellOf(p);
        if (inside(ij.i, ij.j)) hot_[size_t(ij.j * W_ + ij.i)] = 1;
    }
    // Where each skull door is entered and where it lets the hero out.
    doors_.clear();
    for (const SkullDoorAt& d : hazards.doors) {
        PointIJ a = cellOf(d.at);
        // A door whose own cell has no footing is entered from the cell below.
        if (!holds(a.i, a.j)) a.j += 1;
        // The fires are already marked here, so a door that lets out onto one is left out.
        const int bj = settle(d.to.i, d.to.j);
        if (holds(a.i, a.j) && bj >= 0) doors_.push_back({cell(a.i, a.j), cell(d.to.i, bj), d.at.x});
    }
}

void WayFinder::edges(int c, std::vector<Edge>& out) const {
    out.clear();
    const int i = c % W_, j = c / W_;
    const bool onStair = stair(i, j);
    const bool bottom = solid(i, j + 1);
    for (int d : {-1, 1}) {
        // On a ladder with no floor under him he steps sideways only onto a cell that holds, so no
        // way drops off a ladder halfway.
        if (open(i + d, j) && (!onStair || bottom || holds(i + d, j))) {
            // A step costs 1 plus the rows fallen: a drop of 3 costs 4. Ending under a weight
            // makes that 204, so any detour cheaper than that wins, yet the cell stays passable
            // when there is no other way.
            int tj = settle(i + d, j);
            if (tj >= 0)
                out.push_back({cell(i + d, tj), Move::Walk, d, 1 + (tj - j) + (underWeight(i + d, tj) ? 200 : 0)});
        }
        // Over a gap, a pool or a fire, with room above for the arc.
        const bool gap = water(i + d, j) || burns(i + d, j) || (open(i + d, j) && !holds(i + d, j));
        // The landing must have a wall tile under it, not just a ladder, and lie in the same row.
        // All three columns need three rows without wall, so there is no jump from the top two
        // rows.
        bool free = !onStair && bottom && gap && holds(i + 2 * d, j) && solid(i + 2 * d, j + 1) && !burns(i + 2 * d, j);
        for (int k = 0; k <= 2 && free; ++k)
            free = !solid(i + k * d, j) && !solid(i + k * d, j - 1) && !solid(i + k * d, j - 2);
        if (free) out.push_back({cell(i + 2 * d, j), Move::Jump, d, 4});
    }
    // Out of a pit one cell deep (a fire's, say): a running jump from its floor lands him on the rim.
    if (!onStair && bottom && solid(i - 1, j) && solid(i + 1, j) && open(i, j - 1) && open(i, j - 2))
        for (int d : {-1, 1})
            if (holds(i + d, j - 1) && solid(i + d, j) && !solid(i + d, j - 2))
                out.push_back({cell(i + d, j - 1), Move::Jump, d, 6});
    // The cell above only has to be open, so he can climb off the top of a ladder; the Down move
    // below takes him back onto it from there.
    if (onStair && open(i, j - 1)) out.push_back({cell(i, j - 1), Move::Up, 0, 1});
    if (stair(i, j + 1)) out.push_back({cell(i, j + 1), Move::Down, 0, 1});
    for (const Door& d : doors_)
        if (d.from == c) out.push_back({d.to, Move::Door, 0, 8, d.x});
}

void WayFinder::findWays(int start) {
    size_t sig = doors_.size();
    // Folds the marked cells into one number, so an unchanged frame skips the search. Cell 7 adds
    // 14 under a weight and 15 when it burns.
    for (size_t k = 0; k < hot_.size(); ++k)
        if (hot_[k] || heavy_[k]) sig = sig * 131 + k * 2 + hot_[k];
    const bool fresh =
        start != searchedStart_ || searchedMap_ != map_ || sig != searchedSig_ || dist_.size() != size_t(W_ * H_);
    if (!fresh) return;
    searchedStart_ = start;
    searchedMap_ = map_;
    searchedSig_ = sig;
    dist_.assign(size_t(W_ * H_), INT_MAX);
    prev_.assign(size_t(W_ * H_), -1);
    via_.assign(size_t(W_ * H_), Edge{-1, Move::Walk, 0, 0});
    // The tables are already reset, so with no start every distance reads INT_MAX.
    if (start < 0) return;
    using QE = std::pair<int, int>;
    std::priority_queue<QE, std::vector<QE>, std::greater<QE>> q;
    dist_[size_t(start)] = 0;
    q.push({0, start});
    std::vector<Edge> es;
    while (!q.empty()) {
        auto [dc, c] = q.top();
        q.pop();
        // A cell is queued again whenever a cheaper way turns up: queued at 9 and then at 5, it is
        // expanded at 5 and the 9 is dropped here.
        if (dc > dist_[size_t(c)]) continue;
        edges(c, es);
        for (const Edge& e : es) {
            int nd = dc + e.cost;
            if (nd < dist_[size_t(e.to)]) {
                dist_[size_t(e.to)] = nd;
                prev_[size_t(e.to)] = c;
                via_[size_t(e.to)] = e;
                q.push({nd, e.to});
            }
        }
    }
}

int WayFinder::distance(int c) const { return c < 0 || size_t(c) >= dist_.size() ? INT_MAX : dist_[size_t(c)]; }

std::vector<WayFinder::Edge> WayFinder::way(int goal) const {
    std::vector<Edge> moves;
    if (goal == searchedStart_ || distance(goal) == INT_MAX) return moves;
    // via_ holds the move that entered each cell, so the walk runs from the goal back and is
    // reversed after. Every move costs at least 1, so the start never gets a predecessor and the
    // loop ends there.
    for (int c = goal; c != searchedStart_; c = prev_[size_t(c)]) moves.push_back(via_[size_t(c)]);
    std::reverse(moves.begin(), moves.end());
    return moves;
}
