#pragma once
// How a plan's goto meets what is in the hero's way, as a careful player would: a walking monster
// is met standing and kicked as it arrives; bats, ghosts and guards that come close are faced and
// kicked; a bone or a bullet is jumped over from a standstill; a weight is passed under only while
// it rises with room to spare; and low on life, a clover or a potion close by is gone for first.
// Keys go through the plan's held keys: fightBat, dodge and faceMonster answer true when they have
// given this frame's input, weightLetsPass answers false.

#include <cstdint>
#include <map>
#include <vector>

#include "HeldKeys.h"
#include "engine/core/Geometry.h"
#include "engine/core/Node.h"

class Hero;
class MapManager;
class WayFinder;

class HazardTactics {
public:
    explicit HazardTactics(HeldKeys& keys) : keys_(keys) {}

    // Where each monster is this frame (and was the frame before): first, before the others.
    void look(const std::vector<eng::Node*>& nodes, uint64_t frame);
    // A bat, a ghost or a guard close by: faced and kicked.
    bool fightBat(Hero* h, const std::vector<eng::Node*>& nodes);
    // A bone or a bullet flying at him: jumped over.
    bool dodge(Hero* h, const std::vector<eng::Node*>& nodes);
    // A monster in front of him on his way `dir`: waited for and kicked; not one penned in by a
    // barrier or a wall between them, which never comes.
    bool faceMonster(Hero* h, int dir, const std::vector<eng::Node*>& nodes, const MapManager* m);
    // False (and he waits clear of it) while a weight ahead on his way `dir` could drop on him.
    bool weightLetsPass(const Hero* h, int dir, const std::vector<eng::Node*>& nodes, const MapManager* m);
    // Low on life: the clover or the potion to go for first, its cell and x, counted by the ways
    // from `start`; the same one until it is taken. False when there is none.
    bool detour(Hero* h, const std::vector<eng::Node*>& nodes, const WayFinder& ways, int start, int& goal,
                float& goalX);
    // A new step: no monster faced, no detour.
    void forgetStep() {
        faced_ = nullptr;
        detour_ = nullptr;
    }

private:
    eng::Vec2 velocity(const eng::Node* n) const;

    HeldKeys& keys_;
    uint64_t frame_ = 0;
    std::map<const void*, eng::Vec2> current_, previous_;  // where each monster is, and was a frame ago
    uint64_t trackedFrame_ = 0;
    uint64_t kickUntil_ = 0;         // a kick is under way: nothing else is pressed
    uint64_t batsIgnoredUntil_ = 0;  // one kept away too long: left alone a while
    const void* faced_ = nullptr;    // the monster met; compared, never used
    uint64_t facedSince_ = 0;
    const void* detour_ = nullptr;  // the clover or the potion gone for on the way
};
