/*
 * Loads a level's tile map, tells which kind of tile lies under a point, makes the tiles' shadows
 * and keeps the registry of solid moving objects. loadLevel() has to come first: it fills the
 * sizes, layer pointers and per-id tables, so that a query is a cell lookup and an array access
 * rather than a search through properties. Shadows are made for the current drawing mode at load,
 * and visit() makes the other set once that mode is switched on. In the registry, roomOwners gives
 * the search order and holds the owners, while roomRecords holds the rectangle each one last
 * reported.
 */
#include "world/MapManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "shell/Messages.h"
#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/core/Notifications.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

using namespace eng;

namespace {
// The text must be exactly "True"; "true", "1" or a missing key count as false, as does a tile
// without properties.
bool isTrue(const TmxProperties* props, std::string_view key) {
    if (!props) return false;
    auto it = props->find(key);
    return it != props->end() && it->second == "True";
}
}  // namespace

MapManager* MapManager::create() { return createAutoreleased<MapManager>(); }

bool MapManager::init() {
    if (!Layer::init()) return false;
    NotificationCenter::instance().addObserver(this, &MapManager::onTerminate, MSG_TERMINATE);
    return true;
}

MapManager::~MapManager() {
    NotificationCenter::instance().removeAllObservers(this);
    clearRoomObjects();
}

bool MapManager::loadLevel(const std::string& file, TmxMapAhead* ahead) {
    const std::string path = mapPath(file);
    // The map read ahead is taken only if it came from the same path; otherwise the file is loaded
    // here.
    tileMap = ahead && ahead->assetPath() == path ? TmxTiledMap::create(ahead->take()) : TmxTiledMap::create(path);
    if (!tileMap) {
        ENG_LOGE("level %s cannot be played: its map did not load", file.c_str());
        return false;
    }
    const TmxMap& info = tileMap->getMapInfo();
    // These sizes must be set before the shadows are made, as addShadows() cuts them at the cell
    // edges.
    tw = info.tileWidth;
    th = info.tileHeight;
    mapW = info.width;
    mapH = info.height;
    background = tileMap->getLayer("Background");
    metaLayer = tileMap->getLayer("Meta");
    restrictLayer = tileMap->getLayer("Restrict");
    aiLayer = tileMap->getLayer("ai");
    groundLayer = tileMap->getLayer("Ground");
    // A missing layer is a null pointer, which gidAt() reads as empty cells, so loading goes on
    // without it.
    ENG_CHECK(metaLayer != nullptr);
    indexTileKinds();
    addChild(tileMap);

    // Hiding comes before the shadows: addShadows() counts visible layers as cover, and a marker
    // layer left visible could cut holes into shadows. Hidden layers still answer the tile
    // queries.
    for (TmxLayerNode* hidden : {metaLayer, aiLayer, restrictLayer})
        if (hidden) hidden->setVisible(false);
    // Also before the shadows: once shifted, this layer no longer shares the position of the
    // unshifted ones and is not taken as cover for their shadows.
    if (groundLayer) groundLayer->setPositionY(groundLayer->getPositionY() + 5);

    // One sprite a shadow: a map that would cast more than a level ever does is refused.
    const char* const shadowed[] = {"TilesMe",    "TilesMeGreen", "TilesMeBlue", "TilesMePurple",
                                    "TilesMeRed", "Stairs",       "Doors"};
    // All layers are counted before the first sprite is made, so a refused map costs no shadows.
    // Empty cells have id 0 once the flip flags are masked off, and add nothing.
    size_t shadows = 0;
    for (const char* name : shadowed)
        if (TmxLayerNode* layer = tileMap->getLayer(name))
            for (uint32_t gid : layer->getLayerInfo().gids) shadows += (gid & tmx::kGidMask) != 0;
    if (shadows > kMaxShadows) {
        ENG_LOGE("level %s: its tiles would cast %zu shadows, more than a level may (%zu)", file.c_str(), shadows,
                 kMaxShadows);
        return false;
    }
    for (const char* name : shadowed)
        if (TmxLayerNode* layer = tileMap->getLayer(name))
            createShadow(layer, std::string_view(name) == "Doors" ? Vec2(50, 30) : Vec2(30, 15));
    return true;
}

// Makes a dark, translucent copy of each tile, moved by the offset, and collects the copies in one
// batch placed beneath the layer. Returns null if the layer has no tile to draw or the batch
// cannot be made.
SpriteBatchNode* MapManager::addShadows(TmxLayerNode* layer, Vec2 offset, bool whole) {
    if (!layer) return nullptr;
    const TmxLayer& info = layer->getLayerInfo();
    // Opaque tiles of the layer itself or of a layer drawn above its shadows, at the same place,
    // hide the shadows under them: a shadow is cut at the cell edges and only the pieces over
    // cells without such a tile are made.
    std::vector<const TmxLayerNode*> above;
    // The batch goes in at the layer's z order minus 2, so only layers above that can hide it: for
    // a layer at 5 the shadows lie at 3 and layers from 4 up count, the layer itself included.
    // Positions must match because cells are compared by column and row.
    for (const TmxLayerNode* l : tileMap->getLayers())
        if (l->isVisible() && l->getOpacity() == 255 && l->getPosition() == layer->getPosition() &&
            l->getLocalZOrder() > layer->getLocalZOrder() - 2)
            above.push_back(l);
    // Cells outside the map have no tile to hide anything, so shadow pieces that stick out over
    // the edge are kept.
    auto covered = [&](int col, int row) {
        if (col < 0 || row < 0 || col >= mapW || row >= mapH) return false;
        for (const TmxLayerNode* l : above)
            if (l->isCellOpaque(col, row)) return true;
        return false;
    };
    SpriteBatchNode* batch = nullptr;
    TileSprite tile;
    // Uses the current tile's texture and the batch through references, so it may be called only
    // once the batch exists.
    auto add = [&](const Rect& picture, const Rect& place) {
        Sprite* s = Sprite::createWithTexture(tile.texture);
        if (!s) return;
        s->setTextureRect(picture);
        s->setColor(Color3B{48, 48, 48});
        s->setOpacity(170);
        batch->addChild(s);
        s->setPosition(Vec2(place.getMidX(), place.getMidY()));
    };
    for (int i = 0; i < info.width; ++i) {
        for (int j = 0; j < info.height; ++j) {
            if (!layer->getTileAt(i, j, tile) || !tile.texture) continue;
            // Made at the first tile that has a texture, since a batch draws from a single
            // texture; an empty layer thus gets no batch.
            if (!batch) {
                batch = SpriteBatchNode::createWithTexture(tile.texture, 29);
                if (!batch) return nullptr;
                batch->setPosition(layer->getPosition());
            }
            // A shadow copy may come from another tileset than the first tile's: it cannot
            // join this batch, and is left out rather than drawn on its own.
            if (tile.texture != batch->getTexture()) continue;
            // The shadow is centred on the tile's corner moved by the offset.
            const Rect pic = tile.textureRect;
            const Vec2 centre = tile.position + offset;
            const Rect place(centre.x - pic.size.width / 2, centre.y - pic.size.height / 2, pic.size.width,
                             pic.size.height);
            if (whole) {
                add(pic, place);
                continue;
            }
            // The range of cells the shadow touches. With 45-point cells a shadow from x = 52.5 to
            // 97.5 gives columns 1 and 2, cut at 90. Rounding up and subtracting 1 keeps out a
            // cell that is only met at its edge: a right end of exactly 90 gives column 1.
            const int c0 = int(std::floor(place.getMinX() / float(tw)));
            const int c1 = int(std::ceil(place.getMaxX() / float(tw))) - 1;
            const int b0 = int(std::floor(place.getMinY() / float(th)));  // cells counted up from the bottom
            const int b1 = int(std::ceil(place.getMaxY() / float(th))) - 1;
            for (int col = c0; col <= c1; ++col)
                for (int up = b0; up <= b1; ++up) {
                    // Layer rows count down from the top, up counts from the bottom: in a map of
                    // 10 rows, up = 0 is row 9.
                    if (covered(col, mapH - 1 - up)) continue;
                    const float x0 = std::max(place.getMinX(), float(col * tw));
                    const float x1 = std::min(place.getMaxX(), float((col + 1) * tw));
                    const float y0 = std::max(place.getMinY(), float(up * th));
                    const float y1 = std::min(place.getMaxY(), float((up + 1) * th));
                    // Rounding can leave a piece without width or height, which would be an empty
                    // sprite.
                    if (x1 <= x0 || y1 <= y0) continue;
                    // The same texels at the same places: texture rows run down from the top.
                    add(Rect(pic.getMinX() + (x0 - place.getMinX()), pic.getMinY() + (place.getMaxY() - y1), x1 - x0,
                             y1 - y0),
                        Rect(x0, y0, x1 - x0, y1 - y0));
                }
        }
    }
    // The batch is a sibling of the layer, not its child, so it can be sorted below other layers
    // too.
    if (batch && layer->getParent()) layer->getParent()->addChild(batch, layer->getLocalZOrder() - 2);
    return batch;
}

// The layer and its offset are remembered even if no shadow results, because visit() needs them to
// make the set for the other drawing mode.
void MapManager::createShadow(TmxLayerNode* layer, Vec2 offset) {
    if (!layer) return;
    shadowed.emplace_back(layer, offset);
    const bool saving = Renderer::isFillSaving();
    if (SpriteBatchNode* b = addShadows(layer, offset, !saving)) (saving ? shownShadows : wholeShadows).push_back(b);
    (saving ? shownShadowsMade : wholeShadowsMade) = true;
}

void MapManager::visit(Renderer& renderer, const Affine& parentTransform, float parentOpacity) {
    // Drawing without the fill savings (to compare) shows every shadow whole, as made before them.
    const bool saving = Renderer::isFillSaving();
    // Set before the loop, so layers that give no shadows are not tried again in each frame.
    bool& made = saving ? shownShadowsMade : wholeShadowsMade;
    if (!made) {
        made = true;
        for (const auto& [layer, offset] : shadowed)
            if (SpriteBatchNode* b = addShadows(layer, offset, !saving))
                (saving ? shownShadows : wholeShadows).push_back(b);
    }
    // One set is shown and the other hidden. This and the making above come before the children
    // are visited, so a switch takes effect in the same frame and the child list does not change
    // during the walk.
    for (SpriteBatchNode* b : shownShadows) b->setVisible(saving);
    for (SpriteBatchNode* b : wholeShadows) b->setVisible(!saving);
    Layer::visit(renderer, parentTransform, parentOpacity);
}

// Columns count from the left, rows from the top: with 45-point tiles and 10 rows, (100, 400) is
// column 2, row 1, as 450 - 400 = 50. The distance is taken without its sign, so a point just
// above the map, such as y = 460, reads as row 0. Before a map is loaded the sizes are 0, and the
// early return avoids dividing by them.
PointIJ MapManager::getIJForPosition(Vec2 p) const {
    if (tw <= 0 || th <= 0) return {};
    return PointIJ{int(p.x / float(tw)), int(std::fabs(float(th * mapH) - p.y) / float(th))};
}

// The tile's centre, with halves rounded down: in that same map, column 2, row 1 gives (112, 383),
// which getIJForPosition() turns back into the same cell.
Vec2 MapManager::getPositionForIJ(PointIJ ij) const {
    return Vec2(float(ij.i * tw + tw / 2), float(th * mapH - (ij.j * th + th / 2)));
}

uint32_t MapManager::gidAt(const TmxLayerNode* layer, Vec2 point) const {
    if (!layer) return 0;
    PointIJ ij = getIJForPosition(point);
    return layer->getTileGIDAt(ij.i, ij.j) & tmx::kGidMask;
}

void MapManager::indexTileKinds() {
    // clang-format off
    static const std::pair<const char*, TAIMarker> markers[] = {
        {"L", 1},        {"R", 2},       {"U", 3},      {"D", 4},      {"L_U", 5},
        {"L_D", 7},      {"R_U", 6},     {"R_D", 8},    {"L_R_U_D", 9}, {"L_R_U", 10},
        {"L_R_D", 11},   {"L_R", 12},    {"U_D", 13},   {"L_J", 14},   {"R_J", 15},
    };
    // clang-format on
    const TmxMap& info = tileMap->getMapInfo();
    // Ids beyond the last one with properties are of no kind: the tables end there.
    const uint32_t top = std::max<uint32_t>(1, info.propertiesGidEnd());
    // Entry 0 stands for an empty cell and keeps "none"; the loop below starts at 1.
    metaKindByGid.assign(top, MO_NONE);
    restrictByGid.assign(top, MO_NONE);
    markerByGid.assign(top, 0);
    for (uint32_t gid = 1; gid < top; ++gid) {
        const TmxProperties* p = info.tileProperties(gid);
        if (!p) continue;
        // Meta properties in their order: the first one that is "True" decides.
        if (isTrue(p, "Wall")) metaKindByGid[gid] = MO_WALL;
        else if (isTrue(p, "Stair") || isTrue(p, "StairBegin")) metaKindByGid[gid] = MO_STAIR;
        else if (isTrue(p, "Sea")) metaKindByGid[gid] = MO_SEA;
        // Kept apart from the Meta kind, so one tile id can be both a wall and restricted.
        if (isTrue(p, "Restrict")) restrictByGid[gid] = MO_RESTRICT;
        // The first match in table order decides. Combined directions need their own property: a
        // tile with "L" and "U" both true gets marker 1, not the 5 of "L_U".
        for (const auto& [name, marker] : markers)
            if (isTrue(p, name)) {
                markerByGid[gid] = uint8_t(marker);
                break;
            }
    }
}

// An id past the end of the table has no kind. The same test covers the time before loading, when
// the layer is null and the table empty, so the answer is then MO_NONE.
TMapObject MapManager::getMapObject(Vec2 point) const {
    uint32_t gid = gidAt(metaLayer, point);
    return gid < metaKindByGid.size() ? TMapObject(metaKindByGid[gid]) : MO_NONE;
}

TMapObject MapManager::getRestrict(Vec2 point) const {
    uint32_t gid = gidAt(restrictLayer, point);
    return gid < restrictByGid.size() ? TMapObject(restrictByGid[gid]) : MO_NONE;
}

TAIMarker MapManager::getAIObject(Vec2 point) const {
    uint32_t gid = gidAt(aiLayer, point);
    return gid < markerByGid.size() ? TAIMarker(markerByGid[gid]) : 0;
}

// The pointers lead into the tile map's own object list and are valid only as long as that map
// lives.
std::vector<const TmxObject*> MapManager::getTMXObjects(const std::string& name) const {
    std::vector<const TmxObject*> out;
    const TmxObjectGroup* group = tileMap ? tileMap->getObjectGroup("Objects") : nullptr;
    if (!ENG_CHECK(group != nullptr)) return out;
    for (const TmxObject& o : group->objects)
        if (o.get("name") == name) out.push_back(&o);
    return out;
}

Vec2 MapManager::getHeroMapPos() const {
    const TmxObjectGroup* group = tileMap ? tileMap->getObjectGroup("Objects") : nullptr;
    if (!ENG_CHECK(group != nullptr)) return Vec2();
    for (const TmxObject& o : group->objects)
        if (o.get("name") == "SpawnPoint") return Vec2(float(intValue(o, "x")), float(intValue(o, "y")));
    // A string literal is never null, so its negation is false and the check fails whenever this
    // line is reached; the hero then starts at (0, 0).
    ENG_CHECK(!"the level has a SpawnPoint");
    return Vec2();
}

int MapManager::intValue(const TmxObject& object, const std::string& key) {
    const std::string& text = object.get(key);
    // The leading decimal integer, as atoi reads it, but without overflow.
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    // Held at INT32_MAX after each digit, so even a very long number cannot overflow. "-12.5"
    // gives -12, "abc" gives 0 and "99999999999" gives 2147483647.
    long long v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        v = std::min<long long>(v * 10 + (text[i] - '0'), INT32_MAX);
    return int(negative ? -v : v);
}

// ---- room objects ----

std::vector<Ref*> MapManager::getRoomObject() const {
    // Plain pointers that hold no reference: a caller that may cause an owner to be released has
    // to retain it first.
    std::vector<Ref*> owners;
    owners.reserve(roomOwners.size());
    for (const RefPtr<Ref>& o : roomOwners) owners.push_back(o.get());
    return owners;
}

void MapManager::setRoomObject(const std::vector<Ref*>& owners) {
    // The new list holds its owners before the old one lets go, so an owner in both lives on.
    std::vector<RefPtr<Ref>> held(owners.begin(), owners.end());
    // The former owners are released when held goes out of scope, after the swap, so a destructor
    // that runs then already sees the new list. Records stay as they are; the searches walk the
    // owner list, so one whose owner has left is no longer found.
    roomOwners.swap(held);
}

void MapManager::addRoomObject(Ref* owner, TMapObject kind) {
    // An owner has one record and one place in the order; adding it again changes neither, not
    // even its kind.
    if (!owner || roomRecords.count(owner)) return;
    roomRecords[owner] = RoomObject::create(owner, kind);
    roomOwners.emplace_back(owner);
}

// Owners must call this whenever they move, since the searches know only the rectangle reported
// last. An unregistered owner is ignored.
void MapManager::updateRoomObjectRect(Ref* owner, const Rect& rect, TMoveStatus status) {
    auto it = roomRecords.find(owner);
    if (it == roomRecords.end()) return;
    it->second->rect = rect;
    it->second->status = status;
}

// Serves the searches to the right, to the left and above alike: the first registered object that
// overlaps q and has q's top edge strictly between its bottom and top. The registry keeps the
// record, so callers should not hold on to it.
RoomObject* MapManager::beside(const Rect& q) const {
    for (const RefPtr<Ref>& owner : roomOwners) {
        auto it = roomRecords.find(owner.get());
        if (it == roomRecords.end()) continue;
        const Rect& r = it->second->rect;
        // A body from y = 100 to 140 meets an object from 130 to 180, as 140 lies between them;
        // one from 110 to 135 is passed over although it overlaps.
        if (r.intersectsRect(q) && q.getMaxY() < r.getMaxY() && q.getMaxY() > r.getMinY()) return it->second.get();
    }
    return nullptr;
}

// Finds what a body stands on or is just above: one of its lower corners must be within the
// object's width, and its bottom edge from 0 to 30 points over the object's top. For a top at 200
// that is 200 to 230, both included.
RoomObject* MapManager::roomObjectUnder(const Rect& q) const {
    for (const RefPtr<Ref>& owner : roomOwners) {
        auto it = roomRecords.find(owner.get());
        if (it == roomRecords.end()) continue;
        const Rect& r = it->second->rect;
        bool leftIn = q.getMinX() >= r.getMinX() && q.getMinX() <= r.getMaxX();
        bool rightIn = q.getMaxX() >= r.getMinX() && q.getMaxX() <= r.getMaxX();
        if ((leftIn || rightIn) && q.getMinY() >= r.getMaxY() && q.getMinY() <= r.getMaxY() + 30.f && r.getMinY() > 0 &&
            r.getMinX() > 0)
            return it->second.get();
    }
    return nullptr;
}

void MapManager::clearRoomObjects() {
    // The records go before their owners, as they were made after them.
    roomRecords.clear();
    roomOwners.clear();
}

void MapManager::onTerminate(Ref*) {
    stopAllActions();
    unscheduleAllCallbacks();
    // Lets go of the owners now rather than in the destructor, which may run much later; clearing
    // again there does nothing.
    clearRoomObjects();
}
