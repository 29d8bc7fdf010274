#pragma once
// The names of the game's messages on the bus, one constant each, so that a misspelt name is a
// compile error rather than a message nobody hears. The bus carries the names themselves: level
// files name pick-up messages in the same words.

#include <string_view>

// Controls to the hero, the doors and the game layer.
inline constexpr std::string_view MSG_PRESS_LEFT = "MSG_PRESS_LEFT";
inline constexpr std::string_view MSG_PRESS_RIGHT = "MSG_PRESS_RIGHT";
inline constexpr std::string_view MSG_PRESS_UP = "MSG_PRESS_UP";
inline constexpr std::string_view MSG_PRESS_DOWN = "MSG_PRESS_DOWN";
inline constexpr std::string_view MSG_PRESS_JUMP = "MSG_PRESS_JUMP";
inline constexpr std::string_view MSG_PRESS_KICK = "MSG_PRESS_KICK";
inline constexpr std::string_view MSG_UNPRESS_LEFT = "MSG_UNPRESS_LEFT";
inline constexpr std::string_view MSG_UNPRESS_RIGHT = "MSG_UNPRESS_RIGHT";
inline constexpr std::string_view MSG_UNPRESS_UP = "MSG_UNPRESS_UP";
inline constexpr std::string_view MSG_UNPRESS_DOWN = "MSG_UNPRESS_DOWN";
inline constexpr std::string_view MSG_UNPRESS_JUMP = "MSG_UNPRESS_JUMP";
inline constexpr std::string_view MSG_RESET_JOYSTICK = "MSG_RESET_JOYSTICK";
// The direction messages in the controls' numbering: 1 right, 2 left, 3 up, 4 down (0 is none).
inline constexpr std::string_view kPressMessages[] = {
    {}, MSG_PRESS_RIGHT, MSG_PRESS_LEFT, MSG_PRESS_UP, MSG_PRESS_DOWN};
inline constexpr std::string_view kReleaseMessages[] = {
    {}, MSG_UNPRESS_RIGHT, MSG_UNPRESS_LEFT, MSG_UNPRESS_UP, MSG_UNPRESS_DOWN};

// The camera to the actors: always wake-up first, then sleep.
inline constexpr std::string_view MSG_WAKEUP = "MSG_WAKEUP";
inline constexpr std::string_view MSG_SLEEP = "MSG_SLEEP";

// Damage to the hero, posted by what touches him, observed by the game layer.
inline constexpr std::string_view MSG_SKULL_HERO_DAMAGE = "MSG_SKULL_HERO_DAMAGE";
inline constexpr std::string_view MSG_BAT_HERO_DAMAGE = "MSG_BAT_HERO_DAMAGE";
inline constexpr std::string_view MSG_SKELETON_HERO_DAMAGE = "MSG_SKELETON_HERO_DAMAGE";
inline constexpr std::string_view MSG_BONE_HERO_DAMAGE = "MSG_BONE_HERO_DAMAGE";
inline constexpr std::string_view MSG_BULLET_HERO_DAMAGE = "MSG_BULLET_HERO_DAMAGE";
inline constexpr std::string_view MSG_GHOST_HERO_DAMAGE = "MSG_GHOST_HERO_DAMAGE";
inline constexpr std::string_view MSG_MENT1_HERO_DAMAGE = "MSG_MENT1_HERO_DAMAGE";
inline constexpr std::string_view MSG_STONEFALL_HERO_DAMAGE = "MSG_STONEFALL_HERO_DAMAGE";
inline constexpr std::string_view MSG_SPRINKLE_HERO_DAMAGE = "MSG_SPRINKLE_HERO_DAMAGE";
inline constexpr std::string_view MSG_WATERFALL_HERO_DAMAGE = "MSG_WATERFALL_HERO_DAMAGE";
inline constexpr std::string_view MSG_SMOKE_HERO_DAMAGE = "MSG_SMOKE_HERO_DAMAGE";
inline constexpr std::string_view MSG_FIRE_HERO_DAMAGE = "MSG_FIRE_HERO_DAMAGE";
inline constexpr std::string_view MSG_SKULL_WEIGHT_DAMAGE = "MSG_SKULL_WEIGHT_DAMAGE";

// Enemies defeated: the game layer gives the reward, then calls the enemy's death back.
inline constexpr std::string_view MSG_SKULL_TO_BOOMDEATH = "MSG_SKULL_TO_BOOMDEATH";
inline constexpr std::string_view MSG_FROG_TO_BOOMDEATH = "MSG_FROG_TO_BOOMDEATH";
inline constexpr std::string_view MSG_SCORP_TO_BOOMDEATH = "MSG_SCORP_TO_BOOMDEATH";
inline constexpr std::string_view MSG_SKELETON_TO_BOOMDEATH = "MSG_SKELETON_TO_BOOMDEATH";
inline constexpr std::string_view MSG_BAT_TO_BOOMDEATH = "MSG_BAT_TO_BOOMDEATH";
inline constexpr std::string_view MSG_MENT1_TO_BOILED = "MSG_MENT1_TO_BOILED";
inline constexpr std::string_view MSG_MENT1_TO_FAILED = "MSG_MENT1_TO_FAILED";
inline constexpr std::string_view MSG_MENT2_TO_BOILED = "MSG_MENT2_TO_BOILED";
inline constexpr std::string_view MSG_MENT2_TO_FAILED = "MSG_MENT2_TO_FAILED";
inline constexpr std::string_view MSG_GHOST_TO_BOILED = "MSG_GHOST_TO_BOILED";

// Pick-ups: an item posts the name its level object gives it; these are the ones the game layer takes.
inline constexpr std::string_view MSG_KEY = "MSG_KEY";
inline constexpr std::string_view MSG_HELMET = "MSG_HELMET";
inline constexpr std::string_view MSG_BOOTS = "MSG_BOOTS";
inline constexpr std::string_view MSG_KNIFE = "MSG_KNIFE";
inline constexpr std::string_view MSG_ARMOR = "MSG_ARMOR";
inline constexpr std::string_view MSG_POISON = "MSG_POISON";
inline constexpr std::string_view MSG_KLEVER = "MSG_KLEVER";
inline constexpr std::string_view MSG_BROTHER = "MSG_BROTHER";
inline constexpr std::string_view MSG_COIN = "MSG_COIN";

// Equipment and gauges to the game layer.
inline constexpr std::string_view MSG_HELMET_BLINK = "MSG_HELMET_BLINK";
inline constexpr std::string_view MSG_BOOTS_BLINK = "MSG_BOOTS_BLINK";
inline constexpr std::string_view MSG_KNIFE_BLINK = "MSG_KNIFE_BLINK";
inline constexpr std::string_view MSG_ARMOR_BLINK = "MSG_ARMOR_BLINK";
inline constexpr std::string_view MSG_HELMET_END = "MSG_HELMET_END";
inline constexpr std::string_view MSG_BOOTS_END = "MSG_BOOTS_END";
inline constexpr std::string_view MSG_KNIFE_END = "MSG_KNIFE_END";
inline constexpr std::string_view MSG_ARMOR_END = "MSG_ARMOR_END";
inline constexpr std::string_view MSG_KEY_END = "MSG_KEY_END";
inline constexpr std::string_view MSG_FULL_EXP = "MSG_FULL_EXP";

// Doors and locks.
inline constexpr std::string_view MSG_LOCK_OPEN = "MSG_LOCK_OPEN";
inline constexpr std::string_view MSG_GO_DOOR = "MSG_GO_DOOR";
inline constexpr std::string_view MSG_HERO_OUT_FROM_SKULLDOOR = "MSG_HERO_OUT_FROM_SKULLDOOR";
inline constexpr std::string_view MSG_ALL_BROTHERS_FOUND = "MSG_ALL_BROTHERS_FOUND";
inline constexpr std::string_view MSG_LEVEL_DOOR_OPEN = "MSG_LEVEL_DOOR_OPEN";
inline constexpr std::string_view MSG_GO_ANOTHER_LEVEL = "MSG_GO_ANOTHER_LEVEL";

// Projectiles.
inline constexpr std::string_view MSG_KNIFE_SETDEATH = "MSG_KNIFE_SETDEATH";
inline constexpr std::string_view MSG_KNIFE_WASDEATH = "MSG_KNIFE_WASDEATH";
inline constexpr std::string_view MSG_BONE_SETDEATH = "MSG_BONE_SETDEATH";
inline constexpr std::string_view MSG_BONE_WASDEATH = "MSG_BONE_WASDEATH";

// The HUD.
inline constexpr std::string_view MSG_SHOW_PANEL = "MSG_SHOW_PANEL";

// Life cycle: everything still alive at the end of a level lets go.
inline constexpr std::string_view MSG_TERMINATE = "MSG_TERMINATE";
