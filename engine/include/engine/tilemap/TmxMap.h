#pragma once
// The contents of a TMX tile map as the editor saves it: orthogonal maps, fixed or infinite (its
// chunks read into the smallest rectangle that holds them), tile layers in every encoding (XML,
// CSV, base64 raw, zlib, gzip, zstd), layers inside groups (flattened, each carrying its groups'
// offset, opacity and visibility), embedded and external tilesets of one picture or of a picture
// per tile, tile properties by global id, object groups and object templates. Loading never
// trusts the file: every fault is logged with the file name and the map is refused; what the
// engine does not honour (image layers, animations...) is named in one warning per map.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Geometry.h"

namespace eng {

// String properties, as the editor writes them (every value kept as its text).
using TmxProperties = std::map<std::string, std::string, std::less<>>;

// Global tile ids carry three flip flags in their top bits.
namespace tmx {
constexpr uint32_t kFlipHorizontal = 0x80000000u;
constexpr uint32_t kFlipVertical = 0x40000000u;
constexpr uint32_t kFlipDiagonal = 0x20000000u;
constexpr uint32_t kFlipMask = kFlipHorizontal | kFlipVertical | kFlipDiagonal;
constexpr uint32_t kGidMask = ~kFlipMask;
}  // namespace tmx

// A picture as a tileset names it: asset path and size in pixels.
struct TmxImage {
    std::string path;  // resolved against the file that names it
    int width = 0, height = 0;
};

struct TmxTileset {
    uint32_t firstGid = 1;
    std::string name;
    std::string source;  // asset path of the .tsx file; empty for a tileset inside the map
    int tileWidth = 0, tileHeight = 0;
    int spacing = 0, margin = 0;
    int tileCount = 0, columns = 0;
    std::string image;  // asset path of the picture; empty for a collection of pictures
    int imageWidth = 0, imageHeight = 0;
    int transparentColor = -1;                         // 0xRRGGBB drawn as nothing, or -1
    int offsetX = 0, offsetY = 0;                      // where every tile is drawn from its place, editor axes (y down)
    std::map<uint32_t, TmxImage> tileImages;           // a collection's pictures, by local id
    std::map<uint32_t, TmxProperties> tileProperties;  // by local id

    bool isCollection() const { return image.empty(); }
    // Pixel rectangle of a local tile id inside the picture (top-left origin); single pictures only.
    Rect rectForLocalId(uint32_t localId) const;
    // The size a tile is drawn at: its own picture's in a collection, else the tileset's.
    Size tileSize(uint32_t localId) const;
};

struct TmxLayer {
    std::string name;
    int width = 0, height = 0;
    std::vector<uint32_t> gids;  // row-major from the top row, flip flags included
    // With the groups it lies in applied: visible only if they all are, opacities multiplied,
    // offsets added.
    bool visible = true;
    float opacity = 1.f;
    float offsetX = 0.f, offsetY = 0.f;  // editor offsets, y down
    TmxProperties properties;
    int order = 0;  // position among layers and object groups in the file, groups flattened

    uint32_t gidAt(int col, int row) const {
        if (col < 0 || row < 0 || col >= width || row >= height) return 0;
        return gids[size_t(row) * size_t(width) + size_t(col)];
    }
};

// An object as a dictionary of strings: "name", "type", "x", "y", "width", "height" (with "x"
// and "y" the lower-left corner in level coordinates, y up, the offsets of its group and the
// groups around it applied) plus its custom properties; a tile object also has "gid" and, when
// turned, "rotation" (degrees clockwise about that corner). A template's values come first, the
// object's own over them.
struct TmxObject {
    TmxProperties values;
    const std::string& get(std::string_view key) const;
    std::string name() const { return get("name"); }
};

struct TmxObjectGroup {
    std::string name;
    std::vector<TmxObject> objects;  // in file order
    TmxProperties properties;
    int order = 0;
    bool visible = true;  // groups applied, as for tile layers
    float opacity = 1.f;
    bool drawInFileOrder = false;  // else top-down, as the editor draws them
};

class TmxMap {
public:
    TmxMap() = default;
    TmxMap(const TmxMap&) = delete;  // the property index points into this map's own tilesets
    TmxMap& operator=(const TmxMap&) = delete;
    TmxMap(TmxMap&&) noexcept = default;
    TmxMap& operator=(TmxMap&&) noexcept = default;

    // Loads "Tiles/45/Lev1.tmx" from the asset root; nothing (and a logged reason) when the map is
    // unusable.
    static std::optional<TmxMap> load(std::string_view assetPath);
    // Parses map text; `assetPath` names it in messages and anchors relative tileset paths.
    static std::optional<TmxMap> parse(std::string_view xml, std::string_view assetPath);

    int width = 0, height = 0;          // in tiles
    int tileWidth = 0, tileHeight = 0;  // in points
    std::string path;
    std::vector<TmxTileset> tilesets;  // by ascending first gid
    std::vector<TmxLayer> layers;
    std::vector<TmxObjectGroup> objectGroups;
    TmxProperties properties;
    int backgroundColor = -1;  // 0xRRGGBB, or -1 for none
    // An infinite map's chunks start at this cell; everything was moved by it to start at 0, 0.
    int originCol = 0, originRow = 0;

    const TmxLayer* layer(std::string_view name) const;
    TmxLayer* layer(std::string_view name);
    const TmxObjectGroup* objectGroup(std::string_view name) const;
    // The tileset a global id (flags ignored) belongs to; nullptr for 0 or an unknown id.
    const TmxTileset* tilesetFor(uint32_t gid) const;
    // The properties of a global id (flags ignored); nullptr when the tile has none.
    const TmxProperties* tileProperties(uint32_t gid) const;

    // Limits that keep a hostile file from exhausting memory or time: any map within them loads in
    // a few megabytes and plays at full speed (the largest level is 60 x 24 tiles of 8 layers).
    static constexpr int kMaxTiles = 256 * 256;  // tiles of one layer
    static constexpr size_t kMaxLayers = 32;
    static constexpr size_t kMaxObjects = 2048;
    static constexpr int kMaxTileSize = 4096;
    static constexpr int kMaxExtent = 1 << 24;  // points a side, where a float still counts exactly
    static constexpr int kMaxGid = 1 << 20;     // global ids, flags aside, end below this
    // Highest id that has properties, plus one: what a table of tile kinds by id needs.
    uint32_t propertiesGidEnd() const { return uint32_t(propertiesByGid_.size()); }

private:
    void indexProperties();
    std::vector<const TmxProperties*> propertiesByGid_;  // flat, for the per-frame queries
};

}  // namespace eng
