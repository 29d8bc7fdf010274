#pragma once
// A loaded tile map as nodes: the map node holds one layer node per tile layer, in file order
// (z-order = position in the file). Each layer draws only the cells on screen, one draw call per
// tileset it uses.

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

class TmxLayerNode : public Node {
public:
    static TmxLayerNode* create(std::shared_ptr<const TmxMap> map, size_t layerIndex);
    bool init(std::shared_ptr<const TmxMap> map, size_t layerIndex);

    const TmxLayer& getLayerInfo() const { return map_->layers[index_]; }
    const std::string& getLayerName() const { return getLayerInfo().name; }
    // Global id with flip flags; 0 for an empty cell or one outside the layer.
    uint32_t getTileGIDAt(int col, int row) const { return getLayerInfo().gidAt(col, row); }
    // False for an empty cell.
    bool getTileAt(int col, int row, TileSprite& out) const;
    // The picture of the first tileset the layer uses (for batch nodes of copies of its tiles).
    Texture* getTexture() const;

    void draw(Renderer& renderer, const Affine& transform, float opacity) override;

private:
    // The quads of the cells from column c0 to c1 and row r0 to r1, by tileset.
    void buildQuads(const Affine& transform, float alpha, int c0, int c1, int r0, int r1);

    // What the quads drawn last were built for.
    struct DrawnKey {
        Affine transform;
        float alpha;
        Color3B color;
        int c0, c1, r0, r1;
        bool operator==(const DrawnKey& o) const {
            const Affine &x = transform, &y = o.transform;
            return x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d && x.tx == y.tx && x.ty == y.ty &&
                   alpha == o.alpha && color == o.color && c0 == o.c0 && c1 == o.c1 && r0 == o.r0 && r1 == o.r1;
        }
    };

    std::shared_ptr<const TmxMap> map_;
    size_t index_ = 0;
    std::vector<RefPtr<Texture>> textures_;  // by tileset index; empty where the picture failed
    std::vector<std::vector<Quad>> drawn_;   // by tileset index
    DrawnKey drawnKey_{};
    bool drawnValid_ = false;
};

class TmxTiledMap : public Node {
public:
    // nullptr (logged) when the map or one of its pictures cannot be loaded.
    static TmxTiledMap* create(std::string_view assetPath);
    bool init(std::string_view assetPath);

    const TmxMap& getMapInfo() const { return *map_; }
    // Map size in tiles and tile size in points.
    Size getMapSize() const { return Size(float(map_->width), float(map_->height)); }
    Size getTileSize() const { return Size(float(map_->tileWidth), float(map_->tileHeight)); }
    TmxLayerNode* getLayer(std::string_view name) const;
    const TmxObjectGroup* getObjectGroup(std::string_view name) const { return map_->objectGroup(name); }

private:
    std::shared_ptr<const TmxMap> map_;
    std::vector<TmxLayerNode*> layers_;  // children
};

}  // namespace eng
