/*
 * Turns a tile map in the TMX XML format into a TmxMap: its tilesets, tile layers, object groups
 * and properties. TmxMap::parse checks the map's size, reads and sorts the tilesets, then lets
 * MapReader walk the layers and groups, and builds the property table last. That order matters:
 * layer and object ids are looked up in the sorted tilesets, and an object's template may still
 * add a tileset at the end. A fault travels up as a false return with its text kept in Reader, and
 * parse logs it once and returns nothing. Features the engine does not draw, and templates it
 * cannot read, are logged but do not stop the load.
 */
#include "engine/tilemap/TmxMap.h"

#ifndef __EMSCRIPTEN__
#include <zstd.h>
#endif

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>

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
    // Shared with the inner readers made for tileset files, so what those leave out ends up in the
    // map's one warning. With a null pointer, skip() does nothing.
    std::set<std::string>* unhonoured = nullptr;  // what the map holds that the engine leaves out
    void skip(std::string what) {
        if (unhonoured) unhonoured->insert(std::move(what));
    }
    // Returns false so that a caller can write "return r.fail(...)". The first text is kept and
    // later ones are dropped, since the innermost reader knows the most about what went wrong.
    bool fail(std::string what) {
        if (fault.empty()) fault = std::move(what);
        return false;
    }
};

// Trims blanks at both ends, because from_chars takes none in front and the end check below would
// refuse those behind. CSV cells need this, as they carry the line breaks between rows.
bool parseIntText(std::string_view s, long long& out) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
        s.remove_suffix(1);
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // The whole text must be used up, so "12px" is refused. By then out already holds 12, so a
    // caller must look at the result before the number.
    return ec == std::errc() && end == s.data() + s.size();
}

// A required positive integer attribute.
bool intAttr(Reader& r, const XmlElement& n, const char* name, int& out, int lo, int hi) {
    const std::string* a = n.attribute(name);
    // A 64-bit value lets a number too big for int be reported as out of range instead of
    // wrapping. Both limits are inclusive, and out is written only on success.
    long long v = 0;
    if (!a || !parseIntText(*a, v)) return r.fail("<" + n.name + "> has no whole number \"" + name + "\"");
    if (v < lo || v > hi)
        return r.fail("<" + n.name + "> \"" + name + "\" = " + std::to_string(v) + " is out of range");
    out = int(v);
    return true;
}

// Falls back to def for an absent, malformed or too large value alike, with no fault raised.
// Callers that need a range clamp or check the result themselves.
int optIntAttr(const XmlElement& n, const char* name, int def) {
    long long v = 0;
    return parseIntText(n.attr(name), v) && v >= INT32_MIN && v <= INT32_MAX ? int(v) : def;
}

// "#rrggbb", "rrggbb" or "#aarrggbb" as 0xRRGGBB; -1 when absent or not a colour.
int colourAttr(const XmlElement& n, const char* name) {
    std::string_view s = n.attr(name);
    if (!s.empty() && s.front() == '#') s.remove_prefix(1);
    // With the '#' gone, eight digits mean that alpha comes first, and it is dropped: "#80ff0000"
    // becomes "ff0000" and gives 0xFF0000.
    if (s.size() == 8) s.remove_prefix(2);
    unsigned v = 0;
    if (s.size() != 6) return -1;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 16);
    return ec == std::errc() && end == s.data() + s.size() ? int(v) : -1;
}

// A picture's size from its PNG header, for tilesets that leave it out.
bool pngSize(const std::string& path, int& w, int& h) {
    auto bytes = Files::instance().readBytes(path);
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // 24 bytes reach just past the height: 8 of signature, 4 of chunk length, 4 of chunk type,
    // then width at 16 and height at 20. The length test must come first, as the comparisons and
    // be32 read without checks of their own.
    if (!bytes || bytes->size() < 24 || std::memcmp(bytes->data(), sig, 8) != 0 ||
        std::memcmp(bytes->data() + 12, "IHDR", 4) != 0)
        return false;
    // PNG stores numbers with the high byte first: 00 00 01 00 is 256.
    auto be32 = [&](size_t at) {
        const uint8_t* b = bytes->data() + at;
        return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
    };
    uint32_t pw = be32(16), ph = be32(20);
    // Limited while still unsigned, so the casts to int below cannot turn a huge value negative.
    if (pw == 0 || ph == 0 || pw > 16384 || ph > 16384) return false;
    w = int(pw), h = int(ph);
    return true;
}

// An <image> of a tileset or of one of its tiles: the path resolved, the picture there, its size
// from the file when the element gives none.
bool readImage(Reader& r, const XmlElement& image, const std::string& ownerFile, const std::string& what,
               TmxImage& out) {
    // Resolved against the file that holds the element. For an external tileset that is the
    // tileset file, not the map, so the two may lie in different folders.
    auto path = Files::join(ownerFile, image.attr("source"));
    if (!path) return r.fail(what + " names its picture with a path outside the assets");
    out.path = *path;
    if (!Files::instance().exists(out.path)) return r.fail(what + " picture " + out.path + " is missing");
    out.width = optIntAttr(image, "width", 0);
    out.height = optIntAttr(image, "height", 0);
    // If either side is missing, both are taken from the PNG, so a lone width attribute is
    // overwritten. The element's own size wins when it is complete.
    if ((out.width <= 0 || out.height <= 0) && !pngSize(out.path, out.width, out.height))
        return r.fail(what + " picture " + out.path + " gives no size and is no PNG to read it from");
    if (out.width <= 0 || out.height <= 0 || out.width > 16384 || out.height > 16384)
        return r.fail(what + " picture has no sensible width and height");
    return true;
}

// Adds to out without clearing it, and a name met again takes the later value. readObject relies
// on this to lay an object's properties over its template's.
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
    // Built once, on first use. It maps a character's byte to its 6-bit value, with -1 for
    // characters outside the alphabet.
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
        // Blanks and line breaks are passed over, since the text of a data element is usually
        // indented.
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        if (c == '=') {
            ++pad;
            continue;
        }
        if (pad) return std::nullopt;  // data after padding
        // The cast keeps the index in 0 to 255, as a plain char may be negative.
        int v = table[uint8_t(c)];
        if (v < 0) return std::nullopt;
        // Each character adds 6 bits, and a byte is taken off the top once 8 are waiting. "AQAA"
        // carries 0, 16, 0, 0: after "AQ" there are 12 bits, so 16 >> 4 gives byte 1 and 4 bits
        // stay; the rest yields two zero bytes. Bits already used drift out of the unsigned
        // accumulator without harm.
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
    // The buffer has the exact size wanted, and ZSTD_decompress reports an error when the data
    // needs more. A small input can therefore not unpack to more than the layer's own size.
    std::vector<uint8_t> out(expected);
    size_t n = ZSTD_decompress(out.data(), out.size(), in.data(), in.size());
    if (ZSTD_isError(n) || n != expected) return std::nullopt;
    return out;
}
#endif

// Fills layer.gids row by row from one of three forms: tile elements, CSV, or base64 with optional
// compression. layer.name, width and height must be set beforehand, as they give the expected
// count and the fault text. Also used by readChunks for a single chunk.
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
            // Checked before the push, so a file with far too many entries stops at the first one
            // too many.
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
                // A blank last entry is accepted, so a comma after the final number does no harm.
                // A blank between two commas is a fault, because skipping it would shift the tiles
                // behind it.
                if (item.find_first_not_of(" \t\r\n") == std::string_view::npos && comma == std::string_view::npos)
                    break;
                return r.fail(where + " has a CSV entry that is not a tile id");
            }
            // The full 32-bit range is allowed, since the bits outside kGidMask carry a tile's
            // flips.
            if (v < 0 || v > 0xFFFFFFFFll) return r.fail(where + " has a tile id out of range");
            if (layer.gids.size() == count) return r.fail(where + " has more tiles than its size");
            layer.gids.push_back(uint32_t(v));
        }
    } else if (encoding == "base64") {
        auto raw = decodeBase64(data.text);
        if (!raw) return r.fail(where + " has broken base64 data");
        std::optional<std::vector<uint8_t>> bytes;
        // Moves raw away, which is fine because the other branches of this chain are the ones that
        // read it. The plain data gets its size check further down.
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
        // Four bytes a tile with the low byte first, put together by hand so the result does not
        // depend on the machine's byte order: 05 01 00 00 is 5 + 256 = 261.
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* b = bytes->data() + i * 4;
            layer.gids.push_back(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
        }
    } else {
        return r.fail(where + " uses unknown encoding \"" + encoding + "\"");
    }
    // Catches too few tiles in the element and CSV forms. Later code indexes gids by row and
    // column, so a short list must not get through.
    if (layer.gids.size() != count)
        return r.fail(where + " holds " + std::to_string(layer.gids.size()) + " tiles, not " + std::to_string(count));
    return true;
}

// Reads everything about a tileset except firstGid and source, which its callers set. ownerFile is
// the file holding the element, against which picture paths are resolved.
bool readTilesetBody(Reader& r, const XmlElement& ts, const std::string& ownerFile, TmxTileset& out) {
    out.name = ts.attr("name");
    if (!intAttr(r, ts, "tilewidth", out.tileWidth, 1, TmxMap::kMaxTileSize)) return false;
    if (!intAttr(r, ts, "tileheight", out.tileHeight, 1, TmxMap::kMaxTileSize)) return false;
    // Clamped to zero or more, so tileWidth + spacing below is at least 1 and safe to divide by.
    out.spacing = std::clamp(optIntAttr(ts, "spacing", 0), 0, TmxMap::kMaxTileSize);
    out.margin = std::clamp(optIntAttr(ts, "margin", 0), 0, TmxMap::kMaxTileSize);
    if (const XmlElement* offset = ts.child("tileoffset")) {
        out.offsetX = std::clamp(optIntAttr(*offset, "x", 0), -TmxMap::kMaxTileSize, TmxMap::kMaxTileSize);
        out.offsetY = std::clamp(optIntAttr(*offset, "y", 0), -TmxMap::kMaxTileSize, TmxMap::kMaxTileSize);
    }
    const std::string what = "tileset \"" + out.name + "\"";
    std::string_view alignment = ts.attr("objectalignment");
    if (!alignment.empty() && alignment != "unspecified" && alignment != "bottomleft")
        r.skip("tile object alignments other than bottom-left");
    if (ts.attr("tilerendersize") == "grid") r.skip("tiles drawn at the grid's size");
    if (const XmlElement* image = ts.child("image")) {
        TmxImage picture;
        if (!readImage(r, *image, ownerFile, what, picture)) return false;
        out.image = picture.path;
        out.imageWidth = picture.width;
        out.imageHeight = picture.height;
        out.transparentColor = colourAttr(*image, "trans");
        // The last tile in a row has no spacing after it, so one spacing is added before dividing.
        // Tiles of 16 with spacing 1 in a picture 339 wide give (339 + 1) / 17 = 20. Large margins
        // can make this zero or negative, hence the std::max calls below.
        int perRow = (out.imageWidth - 2 * out.margin + out.spacing) / (out.tileWidth + out.spacing);
        int rows = (out.imageHeight - 2 * out.margin + out.spacing) / (out.tileHeight + out.spacing);
        out.columns = optIntAttr(ts, "columns", perRow);
        // A column count of at least 1 is needed by the division for usedRows below.
        if (out.columns <= 0) out.columns = std::max(1, perRow);
        out.tileCount = optIntAttr(ts, "tilecount", std::max(0, perRow) * std::max(0, rows));
    } else {
        // A collection: each tile has a picture of its own; ids may have gaps where tiles were removed.
        out.tileCount = std::max(0, optIntAttr(ts, "tilecount", 0));
        for (const XmlElement& tile : ts.children) {
            long long id = -1;
            const XmlElement* image = tile.name == "tile" ? tile.child("image") : nullptr;
            if (!image || !parseIntText(tile.attr("id"), id) || id < 0 || id >= TmxMap::kMaxGid) continue;
            TmxImage picture;
            if (!readImage(r, *image, ownerFile, what + " tile " + std::to_string(id), picture)) return false;
            if (colourAttr(*image, "trans") >= 0) r.skip("transparent colours of single tile pictures");
            out.tileImages[uint32_t(id)] = std::move(picture);
            // The count must reach past the highest id, not just number the tiles. With ids 0, 1
            // and 7 and a tilecount of 3 it grows to 8, so tilesetFor still accepts the last one.
            out.tileCount = std::max(out.tileCount, int(id) + 1);
        }
        if (out.tileImages.empty()) return r.fail(what + " has neither a picture nor pictures of its tiles");
    }
    if (out.tileCount <= 0 || out.tileCount > TmxMap::kMaxGid)
        return r.fail(what + " holds no tiles, or more than " + std::to_string(TmxMap::kMaxGid));
    if (!out.image.empty()) {
        // Every tile's rectangle in the picture must be a number: a huge count or column count would
        // overflow the last one's corner.
        const int usedRows = out.tileCount / out.columns + 1;
        auto right = checkedMul(out.columns, out.tileWidth + out.spacing);
        auto bottom = checkedMul(usedRows, out.tileHeight + out.spacing);
        if (!right || !bottom || !checkedAdd(*right, out.margin) || !checkedAdd(*bottom, out.margin))
            return r.fail(what + " places its tiles beyond any picture");
    }
    for (const XmlElement& tile : ts.children) {
        if (tile.name != "tile") continue;
        long long id = -1;
        // Runs after tileCount is final, so properties on ids outside the tileset are left out.
        // For a collection the count may have grown in the loop above.
        if (!parseIntText(tile.attr("id"), id) || id < 0 || id >= out.tileCount) continue;
        if (tile.child("animation")) r.skip("tile animations (the first frame is drawn)");
        TmxProperties props;
        readProperties(tile, props);
        // Tiles without properties get no entry, which keeps the table built by indexProperties
        // short.
        if (!props.empty()) out.tileProperties[uint32_t(id)] = std::move(props);
    }
    return true;
}

bool readTilesetFrom(Reader& r, const XmlElement& ts, const std::string& mapFile, TmxTileset& out);

bool readTileset(Reader& r, const XmlElement& ts, const std::string& mapFile, TmxTileset& out) {
    // Takes firstgid from the referring element, in the map or in a template, because a shared
    // tileset file does not know where its ids start there. Ids start at 1, as 0 means an empty
    // cell.
    long long first = 0;
    if (!parseIntText(ts.attr("firstgid"), first) || first < 1 || first >= TmxMap::kMaxGid)
        return r.fail("a tileset's firstgid is not a whole number from 1 to " + std::to_string(TmxMap::kMaxGid - 1));
    // The sum of firstGid and tileCount is one past the last id, so it may equal kMaxGid but not
    // exceed it.
    out.firstGid = uint32_t(first);
    if (!readTilesetFrom(r, ts, mapFile, out)) return false;
    // Tables by global id stay small: a map's ids end below kMaxGid.
    if (int64_t(out.firstGid) + out.tileCount > TmxMap::kMaxGid)
        return r.fail("tileset \"" + out.name + "\" has ids up to " +
                      std::to_string(int64_t(out.firstGid) + out.tileCount - 1) + ", beyond " +
                      std::to_string(TmxMap::kMaxGid - 1));
    return true;
}

// Reads the tileset from the element itself, or from the file its source names. Here mapFile is
// whichever file holds the element, so a template passes its own path.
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
    // A separate reader collects the fault, so that it can be passed on with the tileset file's
    // path in front. The set of left-out features stays shared.
    Reader inner{*tsxPath, {}, r.unhonoured};
    if (!readTilesetBody(inner, *root, *tsxPath, out)) return r.fail(*tsxPath + ": " + inner.fault);
    // Set for tilesets from a file only. mapTemplateGid compares it to find out whether the map
    // already has a template's tileset.
    out.source = *tsxPath;
    return true;
}

// What a group hands down to the layers inside it.
struct Inherited {
    bool visible = true;
    float opacity = 1.f;
    float offsetX = 0.f, offsetY = 0.f;

    // Combines the values handed down with those of n, for groups and layers alike. Opacities
    // multiply, offsets add and one hidden ancestor hides everything inside: a layer at 0.5 in a
    // group at 0.5 gets 0.25. The result is a copy, so siblings do not affect each other.
    Inherited inside(Reader& r, const XmlElement& n) const {
        Inherited g = *this;
        float opacityHere = n.attrFloat("opacity", 1.f);
        float x = n.attrFloat("offsetx", 0.f), y = n.attrFloat("offsety", 0.f);
        g.visible = visible && n.attrInt("visible", 1) != 0;
        if (std::isfinite(opacityHere)) g.opacity = opacity * std::clamp(opacityHere, 0.f, 1.f);
        // If one of the two offsets is not a finite number, neither is applied.
        if (std::isfinite(x) && std::isfinite(y)) g.offsetX += x, g.offsetY += y;
        if (n.attribute("parallaxx") || n.attribute("parallaxy")) r.skip("parallax factors");
        if (n.attribute("tintcolor")) r.skip("tint colours");
        return g;
    }
};

// Reads the layers and object groups of a map, inside groups too, in file order.
struct MapReader {
    Reader& r;
    // The map being filled. Its size and tilesets must be set before readChildren runs.
    TmxMap& map;
    bool infinite;
    std::map<std::string, std::optional<XmlDocument>, std::less<>> templates;  // by asset path; none: unreadable
    // Counts tile layers and object groups together. They are stored in two lists, and this number
    // keeps their order relative to each other.
    int order;
    // Counts over the whole map, so many small groups cannot get past the limit together.
    size_t objects = 0;

    // An infinite map's chunks, wherever they lie, into the smallest rectangle that holds them.
    bool placeChunks(const XmlElement& root) {
        long long c0 = LLONG_MAX, r0 = LLONG_MAX, c1 = LLONG_MIN, r1 = LLONG_MIN;
        // An explicit stack visits nested groups. The order of visits does not matter, as only the
        // outer bounds are collected.
        std::vector<const XmlElement*> todo{&root};
        while (!todo.empty()) {
            const XmlElement* n = todo.back();
            todo.pop_back();
            for (const XmlElement& c : n->children) {
                if (c.name == "group" || c.name == "layer" || c.name == "data") todo.push_back(&c);
                if (c.name != "chunk") continue;
                long long x = c.attrInt("x", 0), y = c.attrInt("y", 0);
                long long w = c.attrInt("width", 0), h = c.attrInt("height", 0);
                // Keeps places and sizes small enough for the sums and the product of spans below.
                // readChunks later casts the same attributes to int without checking them again.
                if (w <= 0 || h <= 0 || w * h > TmxMap::kMaxTiles || std::llabs(x) > TmxMap::kMaxTiles ||
                    std::llabs(y) > TmxMap::kMaxTiles)
                    return r.fail("a chunk of an infinite map has no sensible place or size");
                c0 = std::min(c0, x), r0 = std::min(r0, y), c1 = std::max(c1, x + w), r1 = std::max(r1, y + h);
            }
        }
        if (c0 == LLONG_MAX) return true;  // no tiles at all: the size the map gives
        if ((c1 - c0) * (r1 - r0) > TmxMap::kMaxTiles)
            return r.fail("the chunks span " + std::to_string(c1 - c0) + " x " + std::to_string(r1 - r0) +
                          " tiles, too large");
        // Chunks of 16 x 16 at x = -16 and x = 0 give c0 = -16 and c1 = 16, so the map is 32 wide
        // with originCol -16. Subtracting the origin then moves the first chunk to column 0 and
        // the second to column 16.
        map.originCol = int(c0), map.originRow = int(r0);
        map.width = int(c1 - c0), map.height = int(r1 - r0);
        return true;
    }

    // Calls itself for groups, which leave no entry of their own: their settings reach the layers
    // through Inherited.
    bool readChildren(const XmlElement& parent, const Inherited& outer) {
        for (const XmlElement& n : parent.children) {
            if (n.name == "layer") {
                if (!readTileLayer(n, outer.inside(r, n))) return false;
            } else if (n.name == "objectgroup") {
                if (!readObjectGroup(n, outer.inside(r, n))) return false;
            } else if (n.name == "group") {
                if (!readChildren(n, outer.inside(r, n))) return false;
            } else if (n.name == "imagelayer") {
                r.skip("image layers");
            }
        }
        return true;
    }

    bool readTileLayer(const XmlElement& n, const Inherited& g) {
        if (map.layers.size() == TmxMap::kMaxLayers)
            return r.fail("has more than " + std::to_string(TmxMap::kMaxLayers) + " tile layers");
        TmxLayer layer;
        layer.name = n.attr("name");
        layer.order = order++;
        // A layer of an infinite map takes the rectangle found by placeChunks, and its own size
        // attributes are ignored. In a fixed map a layer that gives no size takes the map's.
        layer.width = infinite ? map.width : optIntAttr(n, "width", map.width);
        layer.height = infinite ? map.height : optIntAttr(n, "height", map.height);
        if (layer.width != map.width || layer.height != map.height)
            return r.fail("layer \"" + layer.name + "\" is not the size of the map");
        layer.visible = g.visible;
        layer.opacity = g.opacity;
        layer.offsetX = g.offsetX;
        layer.offsetY = g.offsetY;
        readProperties(n, layer.properties);
        const XmlElement* data = n.child("data");
        if (!data) return r.fail("layer \"" + layer.name + "\" has no data");
        if (infinite ? !readChunks(*data, layer) : !readLayerData(r, *data, layer)) return false;
        for (uint32_t gid : layer.gids) {
            // The flip bits are masked off first, so an empty cell counts as empty even when it
            // carries flips. Past this check each tile id in the layer belongs to a tileset.
            if ((gid & tmx::kGidMask) != 0 && !map.tilesetFor(gid))
                return r.fail("layer \"" + layer.name + "\" uses tile id " + std::to_string(gid & tmx::kGidMask) +
                              ", beyond every tileset");
        }
        map.layers.push_back(std::move(layer));
        return true;
    }

    // Each chunk decoded as a small layer of its own, then copied to its place.
    bool readChunks(const XmlElement& data, TmxLayer& layer) {
        // Cells that no chunk covers stay 0, which is empty.
        layer.gids.assign(size_t(layer.width) * size_t(layer.height), 0);
        for (const XmlElement& c : data.children) {
            if (c.name != "chunk") continue;
            XmlElement cells = c;
            // Replaces the chunk's own attributes in the copy, so its place and size have to be
            // read from c and not from cells.
            cells.attributes = data.attributes;  // the encoding is the layer's
            TmxLayer part;
            part.name = layer.name;
            part.width = int(c.attrInt("width", 0));
            part.height = int(c.attrInt("height", 0));
            if (!readLayerData(r, cells, part)) return false;
            // No bounds check is needed here, because placeChunks has already stretched the map's
            // rectangle around this chunk. It must therefore have run first.
            const int col0 = int(c.attrInt("x", 0)) - map.originCol, row0 = int(c.attrInt("y", 0)) - map.originRow;
            for (int row = 0; row < part.height; ++row)
                for (int col = 0; col < part.width; ++col)
                    layer.gids[size_t(row0 + row) * size_t(layer.width) + size_t(col0 + col)] = part.gidAt(col, row);
        }
        return true;
    }

    // Reads one object group with its objects. The group's offset is not stored: readObject adds
    // it to each position.
    bool readObjectGroup(const XmlElement& n, const Inherited& g) {
        TmxObjectGroup group;
        group.name = n.attr("name");
        group.order = order++;
        group.visible = g.visible;
        group.opacity = g.opacity;
        group.drawInFileOrder = n.attr("draworder") == "index";
        readProperties(n, group.properties);
        for (const XmlElement& o : n.children) {
            if (o.name != "object") continue;
            if (++objects > TmxMap::kMaxObjects)
                return r.fail("has more than " + std::to_string(TmxMap::kMaxObjects) + " objects");
            group.objects.push_back(readObject(o, g));
        }
        map.objectGroups.push_back(std::move(group));
        return true;
    }

    // Flattens an object, its template and its properties into one table of strings. Positions
    // come out in level coordinates, with y counted up from the map's bottom edge.
    TmxObject readObject(const XmlElement& o, const Inherited& g) {
        uint32_t templateGid = 0;
        const XmlElement* base = o.attribute("template") ? templateObject(o.attr("template"), templateGid) : nullptr;
        // The object's own attribute, else its template's.
        auto attr = [&](const char* key) -> std::string_view {
            if (const std::string* a = o.attribute(key)) return *a;
            return base ? base->attr(key) : std::string_view();
        };
        auto number = [&](const char* key) {
            // strtod needs a terminated string, which a string_view does not promise. Missing,
            // non-finite or huge numbers become 0, so the rounding below stays in range.
            std::string text(attr(key));
            char* end = nullptr;
            double v = std::strtod(text.c_str(), &end);
            return end != text.c_str() && std::isfinite(v) && std::fabs(v) < 1e9 ? float(v) : 0.f;
        };
        TmxObject obj;
        if (base) readProperties(*base, obj.values);
        readProperties(o, obj.values);  // over the template's
        if (o.child("text") || (base && base->child("text"))) r.skip("text objects");
        // The object's own id is already in the map's numbering and wins. The template's has been
        // translated by templateObject.
        uint32_t gid = o.attribute("gid") ? checkedCast<uint32_t>(o.attrUint("gid", 0)).value_or(0) : templateGid;
        const bool tileObject = gid != 0;
        // Looked up after templateObject has run, since that may add to map.tilesets and move its
        // elements, leaving an earlier pointer dangling.
        const TmxTileset* ts = map.tilesetFor(gid);
        if (!ts) gid = 0;  // anchored as a tile, drawn as nothing
        float x = number("x"), y = number("y"), w = number("width"), h = number("height");
        // A tile object with no width from itself or its template takes the width of its tile. An
        // explicit 0 is kept as 0.
        if (ts && !o.attribute("width") && !(base && base->attribute("width")))
            w = ts->tileSize((gid & tmx::kGidMask) - ts->firstGid).width;
        if (ts && !o.attribute("height") && !(base && base->attribute("height")))
            h = ts->tileSize((gid & tmx::kGidMask) - ts->firstGid).height;
        // Moves the object along with the chunks. With originCol -16 and tiles 16 wide, an object
        // at x = 0 lands at 256.
        x += g.offsetX - float(map.originCol * map.tileWidth);
        y += g.offsetY - float(map.originRow * map.tileHeight);
        // Tile objects are anchored at their bottom edge in the editor, rectangles at their top.
        const float mapHeight = float(map.height * map.tileHeight);
        // The file counts y downwards. In a map 160 high, a rectangle at y = 32 with height 16
        // gives 160 - 32 - 16 = 112; a tile object covering the same place has y = 48 and gives
        // 160 - 48 = 112.
        float levelY = tileObject ? mapHeight - y : mapHeight - y - h;
        // Written after the properties, so a custom property called "x" or "name" gives way to the
        // object's real one.
        obj.values["name"] = attr("name");
        // "class" is read when neither the object nor its template has a "type" attribute, as some
        // files name it that way.
        obj.values["type"] = o.attribute("type") || (base && base->attribute("type")) ? attr("type") : attr("class");
        obj.values["x"] = std::to_string(std::lround(x));
        obj.values["y"] = std::to_string(std::lround(levelY));
        obj.values["width"] = std::to_string(std::lround(w));
        obj.values["height"] = std::to_string(std::lround(h));
        // The flip bits are still in this number, so a reader of the value must mask them to get
        // the tile.
        if (gid) obj.values["gid"] = std::to_string(gid);
        if (float turn = number("rotation"); gid && turn != 0.f) obj.values["rotation"] = std::to_string(turn);
        if (attr("visible") == "0") obj.values["visible"] = "0";
        return obj;
    }

    // The object of a template file, read once per map; its tile id moved into the map's ids.
    // Nothing (and a logged reason) when the template is out of reach: the object stays as written.
    const XmlElement* templateObject(std::string_view name, uint32_t& gid) {
        auto path = Files::join(map.path, name);
        if (!path) {
            ENG_LOGE("tile map %s: template %.*s lies outside the assets; the object is kept as written",
                     map.path.c_str(), int(name.size()), name.data());
            return nullptr;
        }
        // A template that could not be read is cached too, as an empty entry. Its fault is thus
        // logged once and not again for each object that uses it.
        auto cached = templates.find(*path);
        if (cached == templates.end()) {
            std::optional<XmlDocument> doc;
            if (auto text = Files::instance().readText(*path)) {
                doc.emplace();
                if (!doc->parse(*text) || !doc->element("template") || !doc->element("template")->child("object"))
                    doc.reset();
            }
            if (!doc)
                ENG_LOGE("tile map %s: template %s cannot be read; its objects are kept as written", map.path.c_str(),
                         path->c_str());
            cached = templates.emplace(*path, std::move(doc)).first;
        }
        if (!cached->second) return nullptr;
        // Points into the cached document. std::map does not move its entries when others are
        // added, so the returned object stays valid as long as this MapReader.
        const XmlElement& root = *cached->second->element("template");
        const XmlElement* object = root.child("object");
        gid = uint32_t(object->attrUint("gid", 0));
        const XmlElement* ts = root.child("tileset");
        // A tile id that cannot be translated becomes 0. The template's other attributes and
        // properties are still used.
        if (gid && !(ts && mapTemplateGid(*ts, *path, gid))) gid = 0;
        return object;
    }

    // A template's tile id names a tile of the template's own tileset: find that tileset among the
    // map's (or add it after them) and give the id the map uses for the tile.
    bool mapTemplateGid(const XmlElement& ts, const std::string& templatePath, uint32_t& gid) {
        const long long first = ts.attrInt("firstgid", 1);
        auto source = Files::join(templatePath, ts.attr("source"));
        if (!source || first < 1 || (gid & tmx::kGidMask) < uint64_t(first)) return false;
        const TmxTileset* target = nullptr;
        for (const TmxTileset& t : map.tilesets)
            if (t.source == *source) target = &t;
        if (!target) {
            TmxTileset added;
            Reader inner{map.path, {}, r.unhonoured};
            if (!readTileset(inner, ts, templatePath, added)) {
                ENG_LOGE("tile map %s: template %s: %s", map.path.c_str(), templatePath.c_str(), inner.fault.c_str());
                return false;
            }
            // Replaces the template's own firstgid with the first id after all the map's tilesets.
            // Adding it at the end therefore keeps the list sorted, as tilesetFor needs.
            added.firstGid = 1;
            for (const TmxTileset& t : map.tilesets)
                added.firstGid = std::max(added.firstGid, t.firstGid + uint32_t(t.tileCount));
            if (added.firstGid + uint32_t(added.tileCount) > tmx::kGidMask) return false;  // no ids left for it
            map.tilesets.push_back(std::move(added));
            target = &map.tilesets.back();
        }
        // Keeps the flips and moves the rest: tile 5 of a tileset starting at 1 in the template,
        // and at 101 in the map, becomes 101 + (5 - 1) = 105.
        gid = (gid & tmx::kFlipMask) | (target->firstGid + ((gid & tmx::kGidMask) - uint32_t(first)));
        return map.tilesetFor(gid) != nullptr;
    }
};

}  // namespace

// A tile with a picture of its own has that picture's size; others have the tileset's common tile
// size.
Size TmxTileset::tileSize(uint32_t localId) const {
    if (auto it = tileImages.find(localId); it != tileImages.end())
        return Size(float(it->second.width), float(it->second.height));
    return Size(float(tileWidth), float(tileHeight));
}

// The rectangle in the picture, counted from its top left. With margin 1, spacing 2, tiles of 16
// and 10 columns, id 23 is column 3, row 2, at x = 1 + 3 * 18 = 55 and y = 1 + 2 * 18 = 37. The id
// is not checked against tileCount.
Rect TmxTileset::rectForLocalId(uint32_t id) const {
    int col = int(id % uint32_t(std::max(1, columns)));
    int row = int(id / uint32_t(std::max(1, columns)));
    return Rect(float(margin + col * (tileWidth + spacing)), float(margin + row * (tileHeight + spacing)),
                float(tileWidth), float(tileHeight));
}

const std::string& TmxObject::get(std::string_view key) const {
    // One shared empty string lets a missing key return a reference too. A caller cannot tell a
    // missing value from an empty one.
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

// assetPath need not be read here, but it is the base for the paths of tilesets, pictures and
// templates, and it names the map in the log.
std::optional<TmxMap> TmxMap::parse(std::string_view xml, std::string_view assetPath) {
    std::set<std::string> unhonoured;
    Reader r{std::string(assetPath), {}, &unhonoured};
    // Logs the fault held by r, so r.fail or a failed read must come before it.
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
    // Width and height are required for infinite maps as well. They remain the map's size when it
    // turns out to hold no chunks.
    if (!intAttr(r, root, "width", map.width, 1, kMaxTiles) || !intAttr(r, root, "height", map.height, 1, kMaxTiles) ||
        !intAttr(r, root, "tilewidth", map.tileWidth, 1, kMaxTileSize) ||
        !intAttr(r, root, "tileheight", map.tileHeight, 1, kMaxTileSize))
        return refuse();
    // The map's cells, and its extent in points (exact as a float), within the limits.
    auto cells = checkedMul(map.width, map.height);
    // Multiplied with an overflow check, since two sides that are each allowed can still have a
    // product too large for int.
    auto wide = checkedMul(map.width, map.tileWidth), high = checkedMul(map.height, map.tileHeight);
    if (!cells || *cells > kMaxTiles || !wide || *wide > kMaxExtent || !high || *high > kMaxExtent) {
        r.fail("is " + std::to_string(map.width) + " x " + std::to_string(map.height) + " tiles of " +
               std::to_string(map.tileWidth) + " x " + std::to_string(map.tileHeight) + ", larger than a map may be (" +
               std::to_string(kMaxTiles) + " tiles, " + std::to_string(kMaxExtent) + " points a side)");
        return refuse();
    }
    readProperties(root, map.properties);
    map.backgroundColor = colourAttr(root, "backgroundcolor");
    if (root.attribute("renderorder") && root.attr("renderorder") != "right-down")
        r.skip("render orders other than right-down");

    for (const XmlElement& ts : root.children) {
        if (ts.name != "tileset") continue;
        TmxTileset t;
        if (!readTileset(r, ts, map.path, t)) return refuse();
        map.tilesets.push_back(std::move(t));
    }
    // tilesetFor searches from the back and relies on ascending firstGid, so this must come before
    // any layer is read.
    std::sort(map.tilesets.begin(), map.tilesets.end(),
              [](const TmxTileset& a, const TmxTileset& b) { return a.firstGid < b.firstGid; });

    MapReader reader{r, map, root.attrInt("infinite", 0) != 0, {}, 0};
    // Must come before readChildren, as it may replace the map's width and height, which layers
    // and object positions are worked out from.
    if (reader.infinite && !reader.placeChunks(root)) return refuse();
    if (reader.infinite) {
        // The chunks' rectangle is the map now: it keeps to the same extent as a fixed map.
        auto wideNow = checkedMul(map.width, map.tileWidth), highNow = checkedMul(map.height, map.tileHeight);
        if (!wideNow || *wideNow > kMaxExtent || !highNow || *highNow > kMaxExtent) {
            r.fail("its chunks span more than " + std::to_string(kMaxExtent) + " points a side");
            return refuse();
        }
    }
    if (!reader.readChildren(root, Inherited{})) return refuse();
    // A set, so a feature used a hundred times is named once in the warning.
    if (!unhonoured.empty()) {
        std::string list;
        for (const std::string& what : unhonoured) list += (list.empty() ? "" : ", ") + what;
        ENG_LOGW("tile map %s: drawn without what the engine does not honour: %s", r.file.c_str(), list.c_str());
    }
    // Left until now because templates may have added tilesets while the objects were read.
    map.indexProperties();
    return map;
}

// Builds a table from global id to properties, so that tileProperties needs no search. It points
// into the tilesets' own tables, so it has to be built again when those change.
void TmxMap::indexProperties() {
    // As long as the highest id that has properties, not the highest id of any tileset.
    uint32_t top = 0;
    // The tables are ordered by local id, so rbegin is the highest. A tileset starting at 101
    // whose last tile with properties is 4 needs a length of 101 + 4 + 1 = 106.
    for (const auto& t : tilesets)
        if (!t.tileProperties.empty()) top = std::max<uint32_t>(top, t.firstGid + t.tileProperties.rbegin()->first + 1);
    propertiesByGid_.assign(top, nullptr);
    for (const auto& t : tilesets)
        for (const auto& [local, props] : t.tileProperties)
            if (t.firstGid + local < top) propertiesByGid_[t.firstGid + local] = &props;
}

// Returns the first layer of that name in file order, or null. The pointer holds until the list of
// layers changes.
const TmxLayer* TmxMap::layer(std::string_view name) const {
    for (const auto& l : layers)
        if (l.name == name) return &l;
    return nullptr;
}
// The same search for callers that change the layer. Tile ids written through it are not checked
// against the tilesets.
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

// The last tileset starting at or below the id is the one that could hold it. With tilesets of 10
// tiles from 1 and 20 from 101, id 50 stops at the first, where 50 is not below 11, so the result
// is null. Ids in gaps thus belong to no tileset.
const TmxTileset* TmxMap::tilesetFor(uint32_t gid) const {
    gid &= tmx::kGidMask;
    if (gid == 0) return nullptr;
    for (auto it = tilesets.rbegin(); it != tilesets.rend(); ++it)
        if (gid >= it->firstGid) return gid < it->firstGid + uint32_t(it->tileCount) ? &*it : nullptr;
    return nullptr;
}

const TmxProperties* TmxMap::tileProperties(uint32_t gid) const {
    gid &= tmx::kGidMask;
    // Ids past the table's end have no properties. Slot 0, the empty cell, stays null because
    // tileset ids start at 1.
    return gid < propertiesByGid_.size() ? propertiesByGid_[gid] : nullptr;
}

}  // namespace eng
