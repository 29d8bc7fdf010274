#pragma once
// The art sources: every picture of the game is a drawing function registered here under the
// name the game loads it by. `artgen` runs them all and writes frames, loose pictures and tilesets.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Canvas.h"

namespace art {

using Draw = std::function<void(Canvas&)>;

// A frame of atlas `group`, named `name` + ".png" in the group's frame list.
void frame(const std::string& group, const std::string& name, int w, int h, Draw draw);
// A picture at `path` under the resource root.
void loose(const std::string& path, int w, int h, Draw draw);

// A 45 x 45 tile of a tileset; properties are written as-is into the tileset file.
struct Tile {
    Draw draw;
    std::map<std::string, std::string> props;
    std::string label;
};
void tileset(const std::string& name, int columns, std::vector<Tile> tiles);
constexpr int kTile = 45;

// For review pictures: draw an already registered picture (group "" for a loose one) or tile with
// its top-left corner at (x, y). False if there is no such picture.
bool stamp(Canvas& c, const std::string& group, const std::string& name, float x, float y, bool mirror = false);
bool stampTile(Canvas& c, const std::string& tileset, int index, float x, float y);

// The palette shared by every drawing: torch-lit stone, warm light, deep shadows.
namespace pal {
inline const Color ink = rgb(0x1a1014);
inline const Color torch = rgb(0xffb347);
inline const Color flame = rgb(0xff7a1a);
inline const Color ember = rgb(0xd43d12);
inline const Color gold = rgb(0xf2c14e);
inline const Color goldDark = rgb(0xa86f1c);
inline const Color stone = rgb(0x6f6a72);
inline const Color stoneDark = rgb(0x3d3842);
inline const Color bone = rgb(0xeee3c8);
inline const Color steel = rgb(0xaeb8c4);
inline const Color steelDark = rgb(0x5d6878);
inline const Color wood = rgb(0x8a5a34);
inline const Color woodDark = rgb(0x4e311e);
inline const Color skin = rgb(0xf4c89a);
inline const Color water = rgb(0x3f8fd8);
inline const Color parchment = rgb(0xe8d3a2);
}  // namespace pal

// Topics, one per source file.
void addHero();
void addGuardians();
void addMonsters();
void addItems();
void addObjects();
void addSmoke();
void addDoors();
void addInterface();
void addTiles();
void addMaterials();  // the level looks: one tileset per material
void addPreview();    // a mock room for the contact sheet; not an asset

// Shared helpers (Helpers.cpp).
void puff(Canvas& c, float cx, float cy, float r, float t, uint32_t seed);  // dust cloud, t 0..1
void sparkle(Canvas& c, float cx, float cy, float r, Color col);
void glow(Canvas& c, float cx, float cy, float r, Color col, float strength);
void starBurst(Canvas& c, float cx, float cy, float r0, float r1, int points, Color fillc);

}  // namespace art
