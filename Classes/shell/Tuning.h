#pragma once
// The game's numbers in one place: how the hero moves, what each piece of equipment is worth,
// what every kind of hit costs and what every defeated enemy and pick-up gives. Steps are points
// per frame, times are seconds, jumps are counted in frames.
//
// The figures are typed as the code that reads them computes (float or double) and must stay so:
// a replay is recorded against their exact roundings.

#include <string_view>

#include "shell/GameTypes.h"
#include "shell/Messages.h"

namespace tuning {

// ---- the hero's movement ----

struct HeroMoves {
    float walkSpeed;        // walking step
    float runSpeed;         // walking step in boots
    float jumpSideStep;     // sideways step of a jump to the left or right
    float runJumpSideStep;  // the same in boots
    float jumpStep;         // rise and sink of every jump
    int jumpLength;         // a straight jump rises for half of it, flies level to 1.5 times it and
                            // then sinks; a sideways one rises for a third and flies level to its end
    float climbStep;        // up or down a stair
    float fallStep;         // falling
    float standOnTile;      // how far above a tile's centre the hero stands when snapped to it
    float walkFrameDelay;   // seconds per walking frame
    float runFrameDelay;    // the same in boots
    float kickStrikeTime;   // how long a finished kick strikes
    float kickStrikeSize;   // the side of the square the kick hits, at the hero's front edge
    float idleKickSize;     // the side of the kick square kept at the hero while he does not kick
    float damageBlinkTime;  // after a hit: until the blink is cleaned up and the animation restarts
    double damageFadeTime;  // each of the four fades of that blink
    double bootsWarmUp;     // moving time in boots before every moving frame wears one step off
    float lifeMax;          // the life gauge, full at the start of a level
    float experienceMax;    // the experience gauge; a full one heals (see kFullExperienceHeal)
};

inline constexpr HeroMoves kHero{
    .walkSpeed = 2.0f,
    .runSpeed = 2.8f,
    .jumpSideStep = 2.5f,
    .runJumpSideStep = 3.9f,
    .jumpStep = 3.0f,
    .jumpLength = 30,
    .climbStep = 3.0f,
    .fallStep = 6.0f,
    .standOnTile = 8.0f,
    .walkFrameDelay = 0.1f,
    .runFrameDelay = 0.08f,
    .kickStrikeTime = 0.01f,
    .kickStrikeSize = 3.0f,
    .idleKickSize = 12.0f,
    .damageBlinkTime = 0.5f,
    .damageFadeTime = 0.05,
    .bootsWarmUp = 0.5,  // seconds add up exactly: 30 frames stay below it
    .lifeMax = 100,
    .experienceMax = 100,
};

// Going into a door: the door frames play this often while the hero shrinks, fades and sinks.
struct DoorWalk {
    int frameRepeats;   // runs of the door animation
    double shrinkTime;  // to shrinkScale
    float shrinkScale;
    double fadeTime;  // to nothing
    double sinkTime;  // sinking by sinkDepth; the longest of the three: the door ends with it
    float sinkDepth;
    float comeOutScaleX;  // the hero comes out of a skull door this much wider
};

inline constexpr DoorWalk kDoorWalk{
    .frameRepeats = 8,
    .shrinkTime = 0.8,
    .shrinkScale = 0.6f,
    .fadeTime = 1.0,
    .sinkTime = 2.0,
    .sinkDepth = 5.0f,
    .comeOutScaleX = 1.2f,
};

// ---- equipment ----

// A piece the hero wears: found in a level or bought in the shop, shown on the HUD's equipment
// strip, worn off one charge at a time (the boots one step at a time).
struct Equipment {
    TItemType type;                 // its number on the strip, the same as the pick-up's
    const char* icon;               // the strip's picture
    TItemType shopType;             // the shop's goods of that piece
    const char* shopIcon;           // their picture
    int charges;                    // given when taken or put on
    int blinkBelow;                 // the icon blinks at every use that leaves fewer than this
    std::string_view blinkMessage;  // posted by the hero at such a use
    std::string_view endMessage;    // posted once, when the last charge is gone
};

// clang-format off
inline constexpr Equipment kHelmet{.type = IT_HELMET, .icon = "helmet.png", .shopType = IT_HELMET_EX,
                                   .shopIcon = "helmetEx.png", .charges = 40, .blinkBelow = 10,
                                   .blinkMessage = MSG_HELMET_BLINK, .endMessage = MSG_HELMET_END};
inline constexpr Equipment kArmor{.type = IT_ARMOR, .icon = "armor.png", .shopType = IT_ARMOR_EX,
                                  .shopIcon = "armorEx.png", .charges = 150, .blinkBelow = 10,
                                  .blinkMessage = MSG_ARMOR_BLINK, .endMessage = MSG_ARMOR_END};
inline constexpr Equipment kKnife{.type = IT_KNIFE, .icon = "knife.png", .shopType = IT_KNIFE_EX,
                                  .shopIcon = "knifeEx.png", .charges = 40, .blinkBelow = 10,
                                  .blinkMessage = MSG_KNIFE_BLINK, .endMessage = MSG_KNIFE_END};
inline constexpr Equipment kBoots{.type = IT_BOOTS, .icon = "boots.png", .shopType = IT_BOOTS_EX,
                                  .shopIcon = "bootsEx.png", .charges = 10000, .blinkBelow = 100,
                                  .blinkMessage = MSG_BOOTS_BLINK, .endMessage = MSG_BOOTS_END};
// clang-format on

inline constexpr const Equipment* kEquipment[] = {&kBoots, &kHelmet, &kKnife, &kArmor};

// The strip's picture of a piece or of its shop goods; nullptr for anything else.
constexpr const char* stripIcon(int type) {
    for (const Equipment* e : kEquipment) {
        if (type == e->type) return e->icon;
        if (type == e->shopType) return e->shopIcon;
    }
    return nullptr;
}

// ---- damage ----

// What one kind of hit does once it gets past immortality and the cool-down. The shelters are
// tried in this order, each using a charge: a door, the helmet, the armour.
struct Damage {
    float loss;          // life points taken
    bool takesAll;       // takes the whole life, whatever is left
    bool doorShelters;   // no harm while the hero is inside a door
    bool helmetShields;  // a helmet charge absorbs it
    bool armorShields;   // an armour charge absorbs it
};

inline constexpr Damage kMonsterHit{8, false, true, false, true};  // monsters, guardians, bullets, bones
inline constexpr Damage kStoneHit{8, false, true, true, true};     // falling stones
inline constexpr Damage kDropHit{5, false, true, true, true};      // drops, waterfalls, smoke
inline constexpr Damage kFireHit{30, false, false, false, true};   // fire: a door is no shelter
inline constexpr Damage kCrushing{0, true, true, false, false};    // weights and whatever presses from above

inline constexpr double kDamageCooldown = 1.0;  // seconds no hit counts after one that did

// ---- healing ----

inline constexpr float kPotionHeal = 30;          // a potion; never above the full gauge
inline constexpr float kFullExperienceHeal = 30;  // a full experience gauge, which then empties

// ---- rewards ----

// What a defeated enemy gives: experience (lost beyond the full gauge) and score.
struct Reward {
    float experience;
    int score;
};

inline constexpr Reward kSkullDefeated{10, 20};
inline constexpr Reward kScorpDefeated{10, 20};
inline constexpr Reward kFrogDefeated{10, 40};
inline constexpr Reward kBatDefeated{20, 40};
inline constexpr Reward kSkeletonDefeated{10, 50};
inline constexpr Reward kMent1Defeated{10, 30};  // knocked down or boiled
inline constexpr Reward kMent2Defeated{10, 30};
inline constexpr Reward kGhostDefeated{20, 60};

// Score for what the hero takes or opens; a coin scores its own value, as coins and as score.
inline constexpr int kEquipmentScore = 20;  // helmet, armour, knife, boots
inline constexpr int kKeyScore = 10;
inline constexpr int kPotionScore = 20;
inline constexpr int kCloverScore = 20;
inline constexpr int kBrotherScore = 100;
inline constexpr int kLockScore = 10;

// Every balance and score stops here rather than wrapping round to a negative number.
inline constexpr int kBalanceCeiling = 999999999;

inline constexpr int kBrothersPerLevel = 7;  // the last one found opens the level door
// A lock holds pick-ups and shop goods at most, never immortality.
inline constexpr TItemType kLastLockedType = IT_HELMET_EX;

}  // namespace tuning
