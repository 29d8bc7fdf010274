#pragma once
// What each object of a level's "Objects" group asks to be built with: the properties read and
// the defaults applied, one function per kind. The game layer passes these on to the actors'
// create operations.

#include <string>

#include "shell/GameTypes.h"
#include "engine/core/Geometry.h"
#include "engine/tilemap/TmxMap.h"

class MapManager;

// The item kind a level names ("Key", "Poison", ...); anything unknown is a knife.
TItemType getItemType(const std::string& text);

namespace LevelObjects {

// "x" and "y" of an object as floats: its lower-left corner in level coordinates.
eng::Vec2 corner(const eng::TmxObject& o);
// A property read as a whole number (its leading integer, 0 when missing or not a number).
int intOf(const eng::TmxObject& o, const std::string& key);
// True only for exactly "True".
bool isTrue(const eng::TmxObject& o, const std::string& key);

// clang-format off
struct SprinkleArgs { eng::Vec2 at; float dY; };
struct SkullArgs { eng::Vec2 at; bool isJumper; };
struct StoneFallArgs { eng::Vec2 at; std::string spriteName; float dY; bool isStill; };
struct WeightArgs { eng::Vec2 at; std::string spriteName; float risingStep; };  // risingStep 0: the weight's own
struct SmokeArgs { eng::Vec2 at; float period; bool toRight; };
struct WaterFallArgs { eng::Vec2 at; float delay; std::string wfbase, wfe; };
struct ScorpArgs { eng::Vec2 at; std::string spriteName; float speed; };
struct CoinArgs { eng::Vec2 at; int rnd; };
struct SkeletonArgs { eng::Vec2 at; float dX; };
struct FireArgs { eng::Vec2 at; std::string spriteName; };
// clang-format on
struct ItemArgs {
    eng::Vec2 at;  // centre of the tile one row above the object's corner
    TItemType type;
    std::string spriteName, message;
    int spriteCount;
    bool canCreate;
    TItemAction action;
};
struct PristonDoorArgs {
    eng::Vec2 at;
    int lockCount;
    TItemAction doorAction, lockAction;
};
struct SkullDoorArgs {
    eng::Vec2 at;
    PointIJ toPos, room;
    eng::Color3B color;
};
struct LevelDoorArgs {
    eng::Vec2 at;
    std::string levelName;
    bool toLevel;
};
struct LevelParams {
    eng::Color3B color;
    std::string brief[2], title[2];
};

SprinkleArgs sprinkle(const eng::TmxObject& o);
SkullArgs skull(const eng::TmxObject& o);
StoneFallArgs stoneFall(const eng::TmxObject& o);
WeightArgs weight(const eng::TmxObject& o);
SmokeArgs smoke(const eng::TmxObject& o);
WaterFallArgs waterFall(const eng::TmxObject& o);
ScorpArgs scorp(const eng::TmxObject& o);
CoinArgs coin(const eng::TmxObject& o);
SkeletonArgs skeleton(const eng::TmxObject& o);
FireArgs fire(const eng::TmxObject& o);
ItemArgs item(const eng::TmxObject& o, const MapManager& map);
PristonDoorArgs pristonDoor(const eng::TmxObject& o);
SkullDoorArgs skullDoor(const eng::TmxObject& o);
LevelDoorArgs levelDoor(const eng::TmxObject& o);
LevelParams levelParams(const eng::TmxObject& o);

}  // namespace LevelObjects
