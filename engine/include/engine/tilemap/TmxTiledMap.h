#pragma once
// A loaded tile map as nodes: the map node holds one layer node per tile layer and one per object
// group with tile objects, in file order (z-order = position in the file, groups flattened), over
// the map's background colour if it has one. Each layer draws only the cells on screen, one draw
// call per tileset it uses; a tileset of a picture per tile is packed into one texture when the
// map loads, so it too is one draw call.

#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Node.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/tilemap/TmxMap.h"

namespace eng {

// One cell's picture: where it is drawn in the layer (bottom-left corner, points) and which
// pixels of which picture.
struct TileSprite {
    Texture* texture = nullptr;
    Rect textureRect;  // pixels, top-left origin
    Vec2 position;     // bottom-left corner in the layer
    Size size;
    uint32_t gid = 0;  // with its flip flags
};

// The pictures of a map's tilesets on the GPU: a single picture as it is (its transparent colour
// keyed out), a collection's pictures packed side by side into one texture.
struct TmxTilesetTexture {
    RefPtr<Texture> texture;          // empty where the pictures failed
    std::map<uint32_t, Rect> packed;  // a collection's tiles in the texture (pixels), by local id
    std::vector<bool> opaque;         // by local id: every texel of the tile fully opaque
    Rect rectFor(const TmxTileset& ts, uint32_t localId) const;
    bool isOpaque(uint32_t localId) const { return localId < opaque.size() && opaque[localId]; }
};
using TmxTilesetTextures = std::vector<TmxTilesetTexture>;  // by tileset index
// nullptr, with the reason logged, when a picture cannot be loaded or a collection does not fit
// one texture.
std::shared_ptr<const TmxTilesetTextures> loadTilesetTextures(const TmxMap& map);

class TmxLayerNode : public Node {
public:
    // Without `textures` the layer loads the tilesets' pictures itself.
    static TmxLayerNode* create(std::shared_ptr<const TmxMap> map, size_t layerIndex,
                                std::shared_ptr<const TmxTilesetTextures> textures = nullptr);
    bool init(std::shared_ptr<const TmxMap> map, size_t layerIndex, std::shared_ptr<const TmxTilesetTextures> textures);

    const TmxLayer& getLayerInfo() const { return map_->layers[index_]; }
    const std::string& getLayerName() const { return getLayerInfo().name; }
    // Global id with flip flags; 0 for an empty cell or one outside the layer.
    uint32_t getTileGIDAt(int col, int row) const { return getLayerInfo().gidAt(col, row); }
    // False for an empty cell.
    bool getTileAt(int col, int row, TileSprite& out) const;
    // The picture of the first tileset the layer uses (for batch nodes of copies of its tiles).
    Texture* getTexture() const;
    // The cell holds a fully opaque tile that fills exactly that cell: whatever lies below it there
    // does not show while the layer is drawn at full opacity.
    bool isCellOpaque(int col, int row) const;
    // Cells (row by row) whose tiles are not drawn because layers above cover them; empty for none.
    void setCoveredCells(std::vector<uint8_t> covered);

    void draw(Renderer& renderer, const Affine& transform, float opacity) override;

private:
    // The quads of the cells from column c0 to c1 and row r0 to r1, by tileset.
    void buildQuads(const Affine& transform, float alpha, int c0, int c1, int r0, int r1, bool cull);

    // What the quads drawn last were built for.
    struct DrawnKey {
        Affine transform;
        float alpha;
        Color3B color;
        int c0, c1, r0, r1;
        bool cull;
        bool operator==(const DrawnKey& o) const {
            const Affine &x = transform, &y = o.transform;
            return x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d && x.tx == y.tx && x.ty == y.ty &&
                   alpha == o.alpha && color == o.color && c0 == o.c0 && c1 == o.c1 && r0 == o.r0 && r1 == o.r1 &&
                   cull == o.cull;
        }
    };

    std::shared_ptr<const TmxMap> map_;
    size_t index_ = 0;
    std::shared_ptr<const TmxTilesetTextures> textures_;
    int reachCols_ = 0, reachRows_ = 0;     // how far a tile may draw outside its cell, in cells
    std::vector<std::vector<Quad>> drawn_;  // by tileset index, the opaque tiles first
    std::vector<size_t> drawnOpaque_;       // by tileset index: how many of drawn_ are opaque
    std::vector<uint8_t> covered_;
    DrawnKey drawnKey_{};
    bool drawnValid_ = false;
};

// The tile objects of an object group, each drawn at its own size and turn from its bottom-left
// corner, in the editor's order; one draw call per run of objects from one tileset.
class TmxObjectGroupNode : public Node {
public:
    static TmxObjectGroupNode* create(std::shared_ptr<const TmxMap> map, size_t groupIndex,
                                      std::shared_ptr<const TmxTilesetTextures> textures);
    bool init(std::shared_ptr<const TmxMap> map, size_t groupIndex, std::shared_ptr<const TmxTilesetTextures> textures);
    const TmxObjectGroup& getGroupInfo() const { return map_->objectGroups[index_]; }
    size_t getTileObjectCount() const { return pieces_.size(); }

    void draw(Renderer& renderer, const Affine& transform, float opacity) override;

private:
    struct Piece {
        size_t tileset;
        Vec2 bl, br, tl, tr;  // corners in the group's space
        Quad::Corners uv;
    };
    std::shared_ptr<const TmxMap> map_;
    size_t index_ = 0;
    std::shared_ptr<const TmxTilesetTextures> textures_;
    std::vector<Piece> pieces_;  // in drawing order
    std::vector<Quad> quads_;
};

class TmxTiledMap : public Node {
public:
    // nullptr (logged) when the map or one of its pictures cannot be loaded.
    static TmxTiledMap* create(std::string_view assetPath);
    // From a map already read (ahead, on a worker); nullptr for none.
    static TmxTiledMap* create(std::shared_ptr<const TmxMap> map);
    bool init(std::string_view assetPath);
    bool init(std::shared_ptr<const TmxMap> map);

    const TmxMap& getMapInfo() const { return *map_; }
    // Map size in tiles and tile size in points.
    Size getMapSize() const { return Size(float(map_->width), float(map_->height)); }
    Size getTileSize() const { return Size(float(map_->tileWidth), float(map_->tileHeight)); }
    TmxLayerNode* getLayer(std::string_view name) const;
    const std::vector<TmxLayerNode*>& getLayers() const { return layers_; }
    const TmxObjectGroup* getObjectGroup(std::string_view name) const { return map_->objectGroup(name); }
    // The drawn tile objects of a group; nullptr when it holds none.
    TmxObjectGroupNode* getObjectGroupNode(std::string_view name) const;

    void visit(Renderer& renderer, const Affine& parentTransform, float parentOpacity) override;

private:
    // Tells each layer which of its cells the layers drawn above it cover.
    void findCoveredCells();
    std::vector<float> coverKey_;  // what the covered cells were found for
    std::shared_ptr<const TmxMap> map_;
    std::vector<TmxLayerNode*> layers_;              // children
    std::vector<TmxObjectGroupNode*> objectGroups_;  // children
};

}  // namespace eng
