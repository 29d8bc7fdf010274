#pragma once
// The game's shared enumerations and plain records.

#include <string>

// A tile coordinate: column i from the left, row j from the top of the map.
struct PointIJ {
    int i = 0;
    int j = 0;
    bool operator==(const PointIJ&) const = default;
};

// What a map cell is, as the Meta and Restrict layers say.
enum TMapObject {
    MO_NONE = 0,
    MO_WALL = 1,
    MO_STAIR = 2,
    MO_RESTRICT = 4,
    MO_ROOM_OBJECT = 5,
    MO_SEA = 6,
};

// A guardian path marker: 0 for none, 1 to 15 for the directions the ai layer allows.
using TAIMarker = unsigned int;

enum TMoveStatus {
    MS_STAY = 0,
    MS_STAY_STAIR = 1,
    MS_LEFT = 2,
    MS_RIGHT = 3,
    MS_UP = 4,
    MS_DOWN = 5,
    MS_JUMP = 6,
    MS_JUMP_LEFT = 7,
    MS_JUMP_RIGHT = 8,
    MS_FALLING = 9,
    MS_FIRE = 14,
    MS_DEFEATED = 15,
    MS_PUSHED_LEFT = 16,
    MS_PUSHED_RIGHT = 17,
    MS_LEFT_DOWN = 18,
    MS_RIGHT_DOWN = 19,
    MS_ON_OBJECT = 20,
};

// The kind of a pick-up; 9 to 13 are the shop's goods.
enum TItemType {
    IT_KEY = 0,
    IT_BOOTS = 1,
    IT_HELMET = 2,
    IT_POISON = 3,
    IT_BROTHER = 4,
    IT_KNIFE = 5,
    IT_BAT = 6,
    IT_KLEVER = 7,
    IT_ARMOR = 8,
    IT_BOOTS_EX = 9,
    IT_KNIFE_EX = 10,
    IT_ARMOR_EX = 11,
    IT_HELMET_EX = 12,
    IT_IMMORTALITY = 13,
};

// What to add to the level when a key is taken, a lock opens or a prison door opens.
struct TItemAction {
    bool canCreate = false;
    std::string spriteName;
    int number = 0;
    PointIJ pos;
    TItemType type = IT_KNIFE;
    std::string message;
    int spriteCount = 0;
};
