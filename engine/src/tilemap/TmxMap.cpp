#include "engine/tilemap/TmxMap.h"

#ifndef __EMSCRIPTEN__
#include <zstd.h>
#endif

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

#include "engine/core/Checked.h"
#include "engine/core/Files.h"
#include "engine/core/Inflate.h"
#include "engine/core/Log.h"
#include "engine/core/Xml.h"

namespace eng {

namespace {

// Collects the first fault met while reading one file, so the caller logs one clear line.
struct Reader {
    std::string file;
    std::string fault;
    bool fail(std::string what) {
        if (fault.empty()) fault = std::move(what);
        return false;
    }
};

bool parseIntText(std::string_view s, long long& out) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
        s.remove_suffix(1);
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

// A required positive integer attribute.
bool intAttr(Reader& r, const XmlElement& n, const char* name, int& out, int lo, int hi) {
    const std::string* a = n.attribute(name);
    long long v = 0;
    if (!a || !parseIntText(*a, v)) return r.fail("<" + n.name + "> has no whole number \"" + name + "\"");
    if (v < lo || v > hi)
        return r.fail("<" + n.name + "> \"" + name + "\" = " + std::to_string(v) + " is out of range");
    out = int(v);
    return true;
}

int optIntAttr(const XmlElement& n, const char* name, int def) {
    long long v = 0;
    return parseIntText(n.attr(name), v) && v >= INT32_MIN && v <= INT32_MAX ? int(v) : def;
}

void readProperties(const XmlElement& owner, TmxProperties& out) {
    const XmlElement* props = owner.child("properties");
    if (!props) return;
    for (const XmlElement& p : props->children) {
        if (p.name != "property") continue;
        std::string_view name = p.attr("name");
        if (name.empty()) continue;
        const std::string* value = p.attribute("value");
        out[std::string(name)] = value ? *value : p.text;  // multi-line values live in the text
    }
}

std::optional<std::vector<uint8_t>> decodeBase64(std::string_view in) {
    static const auto table = [] {
        std::array<int8_t, 256> t{};
        t.fill(-1);
        const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i) t[uint8_t(a[i])] = int8_t(i);
        return t;
    }();
    std::vector<uint8_t> out;
    out.reserve(in.size() * 3 / 4);
    uint32_t acc = 0;
    int bits = 0, pad = 0;
    for (char c : in) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        if (c == '=') {
            ++pad;
            continue;
        }
        if (pad) return std::nullopt;  // data after padding
        int v = table[uint8_t(c)];
        if (v < 0) return std::nullopt;
        acc = (acc << 6) | uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(uint8_t(acc >> bits));
        }
    }
    if (pad > 2) return std::nullopt;
    return out;
}

// zlib or gzip (the header tells which); the output must be exactly `expected` bytes.
std::optional<std::vector<uint8_t>> inflateExact(const std::vector<uint8_t>& in, size_t expected) {
    auto out = inflateZlibOrGzip(in.data(), in.size(), expected);
    if (!out || out->size() != expected) return std::nullopt;
    return out;
}

#ifndef __EMSCRIPTEN__
std::optional<std::vector<uint8_t>> unzstdExact(const std::vector<uint8_t>& in, size_t expected) {
    std::vector<uint8_t> out(expected);
    size_t n = ZSTD_decompress(out.data(), out.size(), in.data(), in.size());
    if (ZSTD_isError(n) || n != expected) return std::nullopt;
    return out;
}
#endif

bool readLayerData(Reader& r, const XmlElement& data, TmxLayer& layer) {
    const size_t count = size_t(layer.width) * size_t(layer.height);
    std::string encoding(data.attr("encoding"));
    std::string compression(data.attr("compression"));
    std::string where = "layer \"" + layer.name + "\"";
    if (data.child("chunk")) return r.fail(where + " is an infinite-map chunk; save the map as a fixed-size map");
    layer.gids.clear();
    layer.gids.reserve(count);
    if (encoding.empty()) {
        for (const XmlElement& t : data.children) {
            if (t.name != "tile") continue;
            if (layer.gids.size() == count) return r.fail(where + " has more tiles than its size");
            auto gid = checkedCast<uint32_t>(t.attrUint("gid", 0));
            if (!gid) return r.fail(where + " has a tile id out of range");
            layer.gids.push_back(*gid);
        }
    } else if (encoding == "csv") {
        std::string_view text = data.text;
        size_t start = 0;
        while (start < text.size()) {
            size_t comma = text.find(',', start);
            std::string_view item =
                text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
            start = comma == std::string_view::npos ? text.size() : comma + 1;
            long long v = 0;
            if (!parseIntText(item, v)) {
                if (item.find_first_not_of(" \t\r\n") == std::string_view::npos && comma == std::string_view::npos)
                    break;
                return r.fail(where + " has a CSV entry that is not a tile id");
            }
            if (v < 0 || v > 0xFFFFFFFFll) return r.fail(where + " has a tile id out of range");
            if (layer.gids.size() == count) return r.fail(where + " has more tiles than its size");
            layer.gids.push_back(uint32_t(v));
        }
    } else if (encoding == "base64") {
        auto raw = decodeBase64(data.text);
        if (!raw) return r.fail(where + " has broken base64 data");
        std::optional<std::vector<uint8_t>> bytes;
        if (compression.empty()) bytes = std::move(raw);
        else if (compression == "zlib" || compression == "gzip") bytes = inflateExact(*raw, count * 4);
#ifndef __EMSCRIPTEN__
        else if (compression == "zstd") bytes = unzstdExact(*raw, count * 4);
#else
        else if (compression == "zstd")
            return r.fail(where + " is zstd-compressed, which the web build cannot read; save the level with zlib");
#endif
        else return r.fail(where + " uses unknown compression \"" + compression + "\"");
        if (!bytes) return r.fail(where + " has " + compression + " data that does not unpack to its size");
        if (bytes->size() != count * 4)
            return r.fail(where + " holds " + std::to_string(bytes->size() / 4) + " tiles, not " +
                          std::to_string(count));
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* b = bytes->data() + i * 4;
            layer.gids.push_back(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
        }
    } else {
        return r.fail(where + " uses unknown encoding \"" + encoding + "\"");
    }
    if (layer.gids.size() != count)
        return r.fail(where + " holds " + std::to_string(layer.gids.size()) + " tiles, not " + std::to_string(count));
    return true;
}

bool readTilesetBody(Reader& r, const XmlElement& ts, const std::string& ownerFile, TmxTileset& out) {
    out.name = ts.attr("name");
    if (!intAttr(r, ts, "tilewidth", out.tileWidth, 1, TmxMap::kMaxTileSize)) return false;
    if (!intAttr(r, ts, "tileheight", out.tileHeight, 1, TmxMap::kMaxTileSize)) return false;
    out.spacing = std::clamp(optIntAttr(ts, "spacing", 0), 0, TmxMap::kMaxTileSize);
    out.margin = std::clamp(optIntAttr(ts, "margin", 0), 0, TmxMap::kMaxTileSize);
    const XmlElement* image = ts.child("image");
    if (!image)
        return r.fail("tileset \"" + out.name + "\" has no picture (collections of single images are not supported)");
    auto imagePath = Files::join(ownerFile, image->attr("source"));
    if (!imagePath) return r.fail("tileset \"" + out.name + "\" names its picture with a path outside the assets");
    out.image = *imagePath;
    if (!Files::instance().exists(out.image))
        return r.fail("tileset \"" + out.name + "\" picture " + out.image + " is missing");
    out.imageWidth = optIntAttr(*image, "width", 0);
    out.imageHeight = optIntAttr(*image, "height", 0);
    if (out.imageWidth <= 0 || out.imageHeight <= 0 || out.imageWidth > 16384 || out.imageHeight > 16384)
        return r.fail("tileset \"" + out.name + "\" picture has no sensible width and height");
    int perRow = (out.imageWidth - 2 * out.margin + out.spacing) / (out.tileWidth + out.spacing);
    int rows = (out.imageHeight - 2 * out.margin + out.spacing) / (out.tileHeight + out.spacing);
    out.columns = optIntAttr(ts, "columns", perRow);
    if (out.columns <= 0) out.columns = std::max(1, perRow);
    out.tileCount = optIntAttr(ts, "tilecount", std::max(0, perRow) * std::max(0, rows));
    if (out.tileCount <= 0 || out.tileCount > TmxMap::kMaxGid)
        return r.fail("tileset \"" + out.name + "\" holds no tiles, or more than " + std::to_string(TmxMap::kMaxGid));
    // Every tile's rectangle in the picture must be a number: a huge count or column count would
    // overflow the last one's corner.
    const int usedRows = out.tileCount / out.columns + 1;
    auto right = checkedMul(out.columns, out.tileWidth + out.spacing);
    auto bottom = checkedMul(usedRows, out.tileHeight + out.spacing);
    if (!right || !bottom || !checkedAdd(*right, out.margin) || !checkedAdd(*bottom, out.margin))
        return r.fail("tileset \"" + out.name + "\" places its tiles beyond any picture");
    for (const XmlElement& tile : ts.children) {
        if (tile.name != "tile") continue;
        long long id = -1;
        if (!parseIntText(tile.attr("id"), id) || id < 0 || id >= out.tileCount) continue;
        TmxProperties props;
        readProperties(tile, props);
        if (!props.empty()) out.tileProperties[uint32_t(id)] = std::move(props);
    }
    return true;
}

bool readTilesetFrom(Reader& r, const XmlElement& ts, const std::string& mapFile, TmxTileset& out);

bool readTileset(Reader& r, const XmlElement& ts, const std::string& mapFile, TmxTileset& out) {
    long long first = 0;
    if (!parseIntText(ts.attr("firstgid"), first) || first < 1 || first >= TmxMap::kMaxGid)
        return r.fail("a tileset's firstgid is not a whole number from 1 to " + std::to_string(TmxMap::kMaxGid - 1));
    out.firstGid = uint32_t(first);
    if (!readTilesetFrom(r, ts, mapFile, out)) return false;
    // Tables by global id stay small: a map's ids end below kMaxGid.
    if (int64_t(out.firstGid) + out.tileCount > TmxMap::kMaxGid)
        return r.fail("tileset \"" + out.name + "\" has ids up to " +
                      std::to_string(int64_t(out.firstGid) + out.tileCount - 1) + ", beyond " +
                      std::to_string(TmxMap::kMaxGid - 1));
    return true;
}

bool readTilesetFrom(Reader& r, const XmlElement& ts, const std::string& mapFile, TmxTileset& out) {
    std::string source(ts.attr("source"));
    if (source.empty()) return readTilesetBody(r, ts, mapFile, out);

    auto tsxPath = Files::join(mapFile, source);
    if (!tsxPath) return r.fail("tileset " + source + " lies outside the assets");
    auto text = Files::instance().readText(*tsxPath);
    if (!text) return r.fail("tileset " + *tsxPath + " cannot be read");
    XmlDocument doc;
    if (!doc.parse(*text)) return r.fail("tileset " + *tsxPath + " is not valid XML: " + doc.error);
    const XmlElement* root = doc.element("tileset");
    if (!root) return r.fail("tileset " + *tsxPath + " has no <tileset>");
    Reader inner{*tsxPath, {}};
    if (!readTilesetBody(inner, *root, *tsxPath, out)) return r.fail(*tsxPath + ": " + inner.fault);
    return true;
}

}  // namespace

Rect TmxTileset::rectForLocalId(uint32_t id) const {
    int col = int(id % uint32_t(std::max(1, columns)));
    int row = int(id / uint32_t(std::max(1, columns)));
    return Rect(float(margin + col * (tileWidth + spacing)), float(margin + row * (tileHeight + spacing)),
                float(tileWidth), float(tileHeight));
}

const std::string& TmxObject::get(std::string_view key) const {
    static const std::string empty;
    auto it = values.find(key);
    return it == values.end() ? empty : it->second;
}

std::optional<TmxMap> TmxMap::load(std::string_view assetPath) {
    auto text = Files::instance().readText(assetPath);
    if (!text) {
        ENG_LOGE("tile map %.*s: cannot be read", int(assetPath.size()), assetPath.data());
        return std::nullopt;
    }
    return parse(*text, assetPath);
}

std::optional<TmxMap> TmxMap::parse(std::string_view xml, std::string_view assetPath) {
    Reader r{std::string(assetPath), {}};
    auto refuse = [&]() -> std::optional<TmxMap> {
        ENG_LOGE("tile map %s: %s", r.file.c_str(), r.fault.c_str());
        return std::nullopt;
    };
    XmlDocument doc;
    if (!doc.parse(xml)) {
        r.fail("not valid XML: " + doc.error + " at byte " + std::to_string(doc.errorOffset));
        return refuse();
    }
    const XmlElement* mapElement = doc.element("map");
    if (!mapElement) {
        r.fail("no <map> element");
        return refuse();
    }
    const XmlElement& root = *mapElement;
    TmxMap map;
    map.path = r.file;
    std::string orientation(root.attr("orientation"));
    if (orientation != "orthogonal") {
        r.fail("orientation \"" + orientation + "\" is not supported (only orthogonal maps)");
        return refuse();
    }
    if (root.attrInt("infinite", 0) != 0) {
        r.fail("infinite maps are not supported; save it with a fixed size");
        return refuse();
    }
    if (!intAttr(r, root, "width", map.width, 1, kMaxTiles) || !intAttr(r, root, "height", map.height, 1, kMaxTiles) ||
        !intAttr(r, root, "tilewidth", map.tileWidth, 1, kMaxTileSize) ||
        !intAttr(r, root, "tileheight", map.tileHeight, 1, kMaxTileSize))
        return refuse();
    // The map's cells, and its extent in points (exact as a float), within the limits.
    auto cells = checkedMul(map.width, map.height);
    auto wide = checkedMul(map.width, map.tileWidth), high = checkedMul(map.height, map.tileHeight);
    if (!cells || *cells > kMaxTiles || !wide || *wide > kMaxExtent || !high || *high > kMaxExtent) {
        r.fail("is " + std::to_string(map.width) + " x " + std::to_string(map.height) + " tiles of " +
               std::to_string(map.tileWidth) + " x " + std::to_string(map.tileHeight) + ", larger than a map may be (" +
               std::to_string(kMaxTiles) + " tiles, " + std::to_string(kMaxExtent) + " points a side)");
        return refuse();
    }
    readProperties(root, map.properties);

    for (const XmlElement& ts : root.children) {
        if (ts.name != "tileset") continue;
        TmxTileset t;
        if (!readTileset(r, ts, map.path, t)) return refuse();
        map.tilesets.push_back(std::move(t));
    }
    std::sort(map.tilesets.begin(), map.tilesets.end(),
              [](const TmxTileset& a, const TmxTileset& b) { return a.firstGid < b.firstGid; });

    const float mapHeight = float(*high);
    int order = 0;
    size_t objects = 0;
    for (const XmlElement& n : root.children) {
        std::string_view kind = n.name;
        if (kind == "layer") {
            if (map.layers.size() == kMaxLayers) {
                r.fail("has more than " + std::to_string(kMaxLayers) + " tile layers");
                return refuse();
            }
            TmxLayer layer;
            layer.name = n.attr("name");
            layer.order = order++;
            layer.width = optIntAttr(n, "width", map.width);
            layer.height = optIntAttr(n, "height", map.height);
            if (layer.width != map.width || layer.height != map.height) {
                r.fail("layer \"" + layer.name + "\" is not the size of the map");
                return refuse();
            }
            layer.visible = n.attrInt("visible", 1) != 0;
            layer.opacity = std::clamp(n.attrFloat("opacity", 1.f), 0.f, 1.f);
            layer.offsetX = n.attrFloat("offsetx", 0.f);
            layer.offsetY = n.attrFloat("offsety", 0.f);
            if (!std::isfinite(layer.offsetX) || !std::isfinite(layer.offsetY)) layer.offsetX = layer.offsetY = 0.f;
            readProperties(n, layer.properties);
            const XmlElement* data = n.child("data");
            if (!data) {
                r.fail("layer \"" + layer.name + "\" has no data");
                return refuse();
            }
            if (!readLayerData(r, *data, layer)) return refuse();
            for (uint32_t gid : layer.gids) {
                if ((gid & tmx::kGidMask) != 0 && !map.tilesetFor(gid)) {
                    r.fail("layer \"" + layer.name + "\" uses tile id " + std::to_string(gid & tmx::kGidMask) +
                           ", beyond every tileset");
                    return refuse();
                }
            }
            map.layers.push_back(std::move(layer));
        } else if (kind == "objectgroup") {
            TmxObjectGroup group;
            group.name = n.attr("name");
            group.order = order++;
            readProperties(n, group.properties);
            for (const XmlElement& o : n.children) {
                if (o.name != "object") continue;
                if (++objects > kMaxObjects) {
                    r.fail("has more than " + std::to_string(kMaxObjects) + " objects");
                    return refuse();
                }
                TmxObject obj;
                readProperties(o, obj.values);
                float x = o.attrFloat("x", 0.f), y = o.attrFloat("y", 0.f);
                float w = o.attrFloat("width", 0.f), h = o.attrFloat("height", 0.f);
                // Each is written as a whole number of points: one no int holds counts as none.
                if (!checkedCast<int>(x) || !checkedCast<int>(y) || !checkedCast<int>(w) || !checkedCast<int>(h) ||
                    !checkedCast<int>(mapHeight - y - h))
                    x = y = w = h = 0.f;
                // Tile objects are anchored at their bottom edge in the editor, rectangles at their top.
                bool tileObject = o.attrUint("gid", 0) != 0;
                float levelY = tileObject ? mapHeight - y : mapHeight - y - h;
                obj.values["name"] = o.attr("name");
                obj.values["type"] = o.attribute("type") ? o.attr("type") : o.attr("class");
                obj.values["x"] = std::to_string(std::lround(x));
                obj.values["y"] = std::to_string(std::lround(levelY));
                obj.values["width"] = std::to_string(std::lround(w));
                obj.values["height"] = std::to_string(std::lround(h));
                if (tileObject) obj.values["gid"] = o.attr("gid");
                group.objects.push_back(std::move(obj));
            }
            map.objectGroups.push_back(std::move(group));
        }
    }
    map.indexProperties();
    return map;
}

void TmxMap::indexProperties() {
    // As long as the highest id that has properties, not the highest id of any tileset.
    uint32_t top = 0;
    for (const auto& t : tilesets)
        if (!t.tileProperties.empty()) top = std::max<uint32_t>(top, t.firstGid + t.tileProperties.rbegin()->first + 1);
    propertiesByGid_.assign(top, nullptr);
    for (const auto& t : tilesets)
        for (const auto& [local, props] : t.tileProperties)
            if (t.firstGid + local < top) propertiesByGid_[t.firstGid + local] = &props;
}

const TmxLayer* TmxMap::layer(std::string_view name) const {
    for (const auto& l : layers)
        if (l.name == name) return &l;
    return nullptr;
}
TmxLayer* TmxMap::layer(std::string_view name) {
    for (auto& l : layers)
        if (l.name == name) return &l;
    return nullptr;
}

const TmxObjectGroup* TmxMap::objectGroup(std::string_view name) const {
    for (const auto& g : objectGroups)
        if (g.name == name) return &g;
    return nullptr;
}

const TmxTileset* TmxMap::tilesetFor(uint32_t gid) const {
    gid &= tmx::kGidMask;
    if (gid == 0) return nullptr;
    for (auto it = tilesets.rbegin(); it != tilesets.rend(); ++it)
        if (gid >= it->firstGid) return gid < it->firstGid + uint32_t(it->tileCount) ? &*it : nullptr;
    return nullptr;
}

const TmxProperties* TmxMap::tileProperties(uint32_t gid) const {
    gid &= tmx::kGidMask;
    return gid < propertiesByGid_.size() ? propertiesByGid_[gid] : nullptr;
}

}  // namespace eng
