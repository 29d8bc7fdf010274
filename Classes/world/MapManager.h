#pragma once
// The level's tile map and the questions every actor asks of it many times a frame: which tile
// is here, where is that tile's centre, is it a wall, a stair, water, restricted ground or a
// guardian marker. Also the registry of solid moving objects (the weights).

#include <map>
#include <string>
#include <vector>

#include "shell/GameTypes.h"
#include "world/RoomObject.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/render/Sprite.h"
#include "engine/tilemap/TmxMapAhead.h"
#include "engine/tilemap/TmxTiledMap.h"

class MapManager : public eng::Layer {
public:
    static MapManager* create();
    bool init() override;
    ~MapManager() override;

    // Loads mapPath(file), hides the marker layers, lifts the ground and adds the shadows; from
    // `ahead` where that read the same map. False when the map cannot be loaded (the level then
    // has no map).
    bool loadLevel(const std::string& file, eng::TmxMapAhead* ahead = nullptr);
    static std::string mapPath(const std::string& file) { return "Tiles/45/" + file; }
    // The most shadow-casting tiles a level may have (the shipped ones have under 600).
    static constexpr size_t kMaxShadows = 8192;

    eng::TmxTiledMap* getTileMap() const { return tileMap; }
    void setTileMap(eng::TmxTiledMap* m) { tileMap = m; }
    eng::TmxLayerNode* getBackground() const { return background; }
    void setBackground(eng::TmxLayerNode* l) { background = l; }
    eng::TmxLayerNode* getMetaLayer() const { return metaLayer; }
    void setMetaLayer(eng::TmxLayerNode* l) { metaLayer = l; }
    eng::TmxLayerNode* getRestrictLayer() const { return restrictLayer; }
    void setRestrictLayer(eng::TmxLayerNode* l) { restrictLayer = l; }
    eng::TmxLayerNode* getAILayer() const { return aiLayer; }
    void setAILayer(eng::TmxLayerNode* l) { aiLayer = l; }
    eng::TmxLayerNode* getGroundLayer() const { return groundLayer; }
    void setGroundLayer(eng::TmxLayerNode* l) { groundLayer = l; }
    eng::TmxLayerNode* getShadowLayer() const { return shadowLayer; }
    void setShadowLayer(eng::TmxLayerNode* l) { shadowLayer = l; }

    // --- tile queries (level coordinates: origin bottom-left, y up) ---
    PointIJ getIJForPosition(eng::Vec2 point) const;
    eng::Vec2 getPositionForIJ(PointIJ ij) const;
    TMapObject getMapObject(eng::Vec2 point) const;
    bool is(eng::Vec2 point, TMapObject kind) const { return getMapObject(point) == kind; }
    bool isIJ(PointIJ ij, TMapObject kind) const { return is(getPositionForIJ(ij), kind); }
    TMapObject getRestrict(eng::Vec2 point) const;
    bool isR(eng::Vec2 point, TMapObject kind) const { return getRestrict(point) == kind; }
    TAIMarker getAIObject(eng::Vec2 point) const;

    // The objects of "Objects" named `name`, in file order (empty when none match).
    std::vector<const eng::TmxObject*> getTMXObjects(const std::string& name) const;
    eng::Vec2 getHeroMapPos() const;
    // A property read as the leading decimal integer of its text; 0 when missing or not a number.
    static int intValue(const eng::TmxObject& object, const std::string& key);

    // The parts of the tiles' shadows that can show; the shadows whole wait until drawing without
    // the fill savings asks for them.
    void createShadow(eng::TmxLayerNode* layer, eng::Vec2 offset);
    void visit(eng::Renderer& renderer, const eng::Affine& parentTransform, float parentOpacity) override;

    // --- room objects ---
    // The registered owners in registration order (a copy: the registry may change under a caller
    // that walks it).
    std::vector<eng::Ref*> getRoomObject() const;
    void setRoomObject(const std::vector<eng::Ref*>& owners);
    void addRoomObject(eng::Ref* owner, TMapObject kind);
    void updateRoomObjectRect(eng::Ref* owner, const eng::Rect& rect, TMoveStatus status);
    RoomObject* roomObjectRight(const eng::Rect& q) const { return beside(q); }
    RoomObject* roomObjectLeft(const eng::Rect& q) const { return beside(q); }
    RoomObject* roomObjectAbove(const eng::Rect& q) const { return beside(q); }
    RoomObject* roomObjectUnder(const eng::Rect& q) const;
    void onTerminate(eng::Ref* sender);

private:
    // The global id of `layer`'s cell under `point`, without flip flags; 0 for none.
    uint32_t gidAt(const eng::TmxLayerNode* layer, eng::Vec2 point) const;
    void indexTileKinds();
    RoomObject* beside(const eng::Rect& q) const;
    void clearRoomObjects();
    // The shadow copies of `layer`'s tiles: `whole`, or only their pieces not under opaque tiles.
    eng::SpriteBatchNode* addShadows(eng::TmxLayerNode* layer, eng::Vec2 offset, bool whole);

    eng::TmxTiledMap* tileMap = nullptr;  // a child
    eng::TmxLayerNode* background = nullptr;
    eng::TmxLayerNode* metaLayer = nullptr;
    eng::TmxLayerNode* restrictLayer = nullptr;
    eng::TmxLayerNode* aiLayer = nullptr;
    eng::TmxLayerNode* groundLayer = nullptr;
    eng::TmxLayerNode* shadowLayer = nullptr;                        // stays empty
    std::vector<std::pair<eng::TmxLayerNode*, eng::Vec2>> shadowed;  // layers with shadows, and their offsets
    // Children of the map: the shadows' pieces that show, and (made only when drawing without the
    // fill savings) the shadows whole.
    std::vector<eng::SpriteBatchNode*> shownShadows, wholeShadows;
    bool shownShadowsMade = false, wholeShadowsMade = false;

    int tw = 0, th = 0, mapW = 0, mapH = 0;
    // What each global id means to the three queries, worked out once when the level loads.
    std::vector<uint8_t> metaKindByGid, restrictByGid, markerByGid;
    std::vector<eng::RefPtr<eng::Ref>> roomOwners;             // registration order
    std::map<eng::Ref*, eng::RefPtr<RoomObject>> roomRecords;  // by owner
};
