/*
 * Turns the text properties of map objects into typed argument structs, one function per kind of
 * object. Each function reads its object through corner(), intOf() and isTrue(), applies the
 * defaults for that kind and returns the result by value, keeping no state between calls. item()
 * also needs the loaded map, because it snaps its position to a tile.
 */
#include "scene/LevelObjects.h"

#include "world/MapManager.h"

using namespace eng;

TItemType getItemType(const std::string& text) {
    // Compared in this order; the first exact match wins.
    // clang-format off
    static const std::pair<const char*, TItemType> kinds[] = {
        {"Key", IT_KEY},       {"Poison", IT_POISON}, {"Helmet", IT_HELMET}, {"Boots", IT_BOOTS}, {"Brother", IT_BROTHER},
        {"Klever", IT_KLEVER}, {"Knife", IT_KNIFE},   {"Bat", IT_BAT},       {"Armor", IT_ARMOR},
    };
    // clang-format on
    for (const auto& [name, type] : kinds)
        if (text == name) return type;
    // The match is case-sensitive, so "key" ends up here as well as an empty text.
    return IT_KNIFE;
}

namespace LevelObjects {

Vec2 corner(const TmxObject& o) { return Vec2(float(intOf(o, "x")), float(intOf(o, "y"))); }
int intOf(const TmxObject& o, const std::string& key) { return MapManager::intValue(o, key); }
// "true" and "1" both count as false.
bool isTrue(const TmxObject& o, const std::string& key) { return o.get(key) == "True"; }

SprinkleArgs sprinkle(const TmxObject& o) { return {corner(o), float(intOf(o, "dY"))}; }

// Exactly 1 makes a jumper; 2 does not.
SkullArgs skull(const TmxObject& o) { return {corner(o), intOf(o, "Jump") == 1}; }

StoneFallArgs stoneFall(const TmxObject& o) {
    float dY = float(intOf(o, "dY"));
    // Zero or negative dY marks the stone as still, but dY itself is passed on unchanged: -3 gives
    // dY = -3 and isStill = true.
    return {corner(o), o.get("SpriteName"), dY, !(dY > 0)};
}

WeightArgs weight(const TmxObject& o) {
    std::string name = o.get("SpriteName");
    float dY = float(intOf(o, "dY"));
    // A negative step is raised to 0, the value that leaves the choice to the weight itself; 4
    // stays 4 and -4 becomes 0.
    return {corner(o), name.empty() ? "weight" : name, dY > 0 ? dY : 0.f};
}

SmokeArgs smoke(const TmxObject& o) { return {corner(o), float(intOf(o, "Period")), intOf(o, "Right") > 0}; }

WaterFallArgs waterFall(const TmxObject& o) {
    // The position is shifted from the object's corner by 20 each way: (100, 60) becomes (120,
    // 80).
    return {corner(o) + Vec2(20, 20), float(intOf(o, "Delay")), o.get("wfbase"), o.get("wfe")};
}

ScorpArgs scorp(const TmxObject& o) {
    std::string name = o.get("SpriteName");
    float dX = float(intOf(o, "dX"));
    // A missing, zero or negative dX gives speed 2, so a scorp is not handed a speed of zero or
    // one with a sign.
    return {corner(o), name.empty() ? "scorp1" : name, dX > 0 ? dX : 2.0f};
}

CoinArgs coin(const TmxObject& o) { return {corner(o), intOf(o, "rnd")}; }

SkeletonArgs skeleton(const TmxObject& o) { return {corner(o), float(intOf(o, "dX"))}; }

FireArgs fire(const TmxObject& o) { return {corner(o), o.get("SpriteName")}; }

ItemArgs item(const TmxObject& o, const MapManager& map) {
    ItemArgs a;
    PointIJ ij = map.getIJForPosition(corner(o));
    // Rows count downwards, so j - 1 is the row above: a corner in cell (3, 7) puts the item at
    // the centre of (3, 6).
    a.at = map.getPositionForIJ(PointIJ{ij.i, ij.j - 1});
    a.type = getItemType(o.get("myType"));
    a.spriteName = o.get("mySpriteName");
    a.message = o.get("myMessage");
    a.spriteCount = intOf(o, "SpriteCount");
    a.canCreate = isTrue(o, "canCreate");
    // The action is filled in only under this flag, so a reader must check canCreate first. The
    // created item's own canCreate is false, which ends the chain after one item.
    if (a.canCreate) {
        a.action.canCreate = false;
        a.action.number = 0;
        a.action.pos = PointIJ{intOf(o, "metaCreateI"), intOf(o, "metaCreateJ")};
        a.action.spriteCount = intOf(o, "metaCreateSpriteCount");
        a.action.spriteName = o.get("metaCreateSpriteName");
        a.action.type = getItemType(o.get("metaCreateType"));
        a.action.message = o.get("metaCreateMessage");
    }
    return a;
}

PristonDoorArgs pristonDoor(const TmxObject& o) {
    PristonDoorArgs a;
    a.at = corner(o);
    a.lockCount = intOf(o, "lockCnt");
    // The door's action carries a sprite, type and message but no cell of its own: canCreate stays
    // false and pos is a fixed (0, 0), whatever the level says.
    a.doorAction.canCreate = false;
    a.doorAction.number = 0;
    a.doorAction.pos = PointIJ{0, 0};
    a.doorAction.spriteName = o.get("metaCreateSpriteName");
    a.doorAction.type = getItemType(o.get("metaCreateType"));
    a.doorAction.message = o.get("metaCreateMessage");
    a.doorAction.spriteCount = intOf(o, "metaCreateSpriteCount");
    // Without exactly "True" here lockAction keeps its default state, so its other fields mean
    // something only when its canCreate is set.
    if (isTrue(o, "metaLockCanCreate")) {
        a.lockAction.canCreate = true;
        a.lockAction.number = 0;
        a.lockAction.pos = PointIJ{intOf(o, "metaLockItemCreateI"), intOf(o, "metaLockItemCreateJ")};
        a.lockAction.spriteName = o.get("metaLockCreateSpriteName");
        a.lockAction.type = getItemType(o.get("metaLockCreateType"));
        a.lockAction.message = o.get("metaLockCreateMessage");
        a.lockAction.spriteCount = intOf(o, "metaCreateSpriteCount");  // the door's own count, as levels have it
    }
    return a;
}

SkullDoorArgs skullDoor(const TmxObject& o) {
    // The mask keeps the low eight bits, so out-of-range colours wrap instead of clamping: 300
    // becomes 44 and -1 becomes 255.
    return {corner(o), PointIJ{intOf(o, "toPosI"), intOf(o, "toPosJ")}, PointIJ{intOf(o, "Left"), intOf(o, "Top")},
            Color3B{uint8_t(intOf(o, "r") & 0xFF), uint8_t(intOf(o, "g") & 0xFF), uint8_t(intOf(o, "b") & 0xFF)}};
}

LevelDoorArgs levelDoor(const TmxObject& o) {
    bool toLevel = isTrue(o, "toLevel");
    // A toLevelName is dropped unless toLevel is "True", so a door that leads to no level has an
    // empty name.
    return {corner(o), toLevel ? o.get("toLevelName") : std::string(), toLevel};
}

LevelParams levelParams(const TmxObject& o) {
    LevelParams p;
    // Colours wrap as in skullDoor(): 256 becomes 0, not 255.
    p.color = Color3B{uint8_t(intOf(o, "r") & 0xFF), uint8_t(intOf(o, "g") & 0xFF), uint8_t(intOf(o, "b") & 0xFF)};
    p.brief[0] = o.get("Brief0");
    p.brief[1] = o.get("Brief1");
    p.title[0] = o.get("Name0");
    p.title[1] = o.get("Name1");
    return p;
}

}  // namespace LevelObjects
