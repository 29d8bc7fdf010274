/*
 * Turns a parsed tile map into nodes that draw it. Loading comes first: each tileset gets one
 * texture and, where its pixels can still be read, a record of its fully opaque tiles. The map
 * node then hands that one list to its layer and object group nodes, and a tileset's index in the
 * map is also its index in the textures and in a layer's quad lists. A layer keeps its quads
 * between frames and rebuilds them when its draw key changes, while an object group works out its
 * corners once and transforms them at each draw. Before its children are visited, the map node may
 * tell the layers which cells are hidden by opaque tiles above.
 */
#include "engine/tilemap/TmxTiledMap.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Director.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"

namespace eng {

namespace {

std::optional<Image> readPicture(const std::string& path) {
    auto bytes = Files::instance().readBytes(path);
    if (!bytes) return std::nullopt;
    return decodePng(bytes->data(), bytes->size(), path);
}

// A tileset picture with its transparent colour made clear.
std::optional<Image> keyedImage(const std::string& path, int transparentColor) {
    auto image = readPicture(path);
    if (!image) return std::nullopt;
    // The key is packed as 0xRRGGBB and each cast keeps the low byte: 0xFF8000 gives r 255, g 128,
    // b 0.
    const uint8_t r = uint8_t(transparentColor >> 16), g = uint8_t(transparentColor >> 8),
                  b = uint8_t(transparentColor);
    for (size_t i = 0; i + 3 < image->rgba.size(); i += 4) {
        uint8_t* p = &image->rgba[i];
        // Only an exact match of the three colour bytes counts; the pixel's alpha is not looked
        // at. Colour is zeroed along with alpha because a premultiplied blend would still add any
        // colour left in a clear pixel.
        if (p[0] == r && p[1] == g && p[2] == b) p[0] = p[1] = p[2] = p[3] = 0;
    }
    return image;
}

// Keyed again from its file for a new GL context, so the level keeps no copy of its pixels.
Texture* keyedPicture(const TmxTileset& ts) {
    auto image = keyedImage(ts.image, ts.transparentColor);
    if (!image) return nullptr;
    // The callback holds its own copies of the path and key, so it does not depend on the tileset
    // still being alive when it runs.
    return Texture::createFromImage(std::move(*image), ts.image, false,
                                    [path = ts.image, key = ts.transparentColor] { return keyedImage(path, key); });
}

// A collection's pictures in rows, tallest first, two clear pixels apart so a scaled tile never
// picks up its neighbour's edge.
Texture* packedPictures(const TmxTileset& ts, std::map<uint32_t, Rect>& packed, std::string& fault) {
    constexpr int kGap = 2;
    std::vector<std::pair<uint32_t, Image>> pictures;
    long long area = 0;
    int widest = 0;
    for (const auto& [id, picture] : ts.tileImages) {
        auto image = readPicture(picture.path);
        if (!image) {
            fault = "picture " + picture.path + " cannot be loaded";
            return nullptr;
        }
        // Each picture is counted with its gap on the right and below, so a 16x16 one takes 18 *
        // 18 = 324. The sum is 64 bits wide because many large pictures could overflow an int.
        area += (long long)(image->width + kGap) * (image->height + kGap);
        widest = std::max(widest, image->width + kGap);
        // Stopping here leaves area above the limit, and the test after placing turns that into
        // the fault; the pictures read so far are never drawn.
        if (area > (long long)kMaxTextureSide * kMaxTextureSide) break;  // cannot fit: read no more
        pictures.emplace_back(id, std::move(*image));
    }
    // With the tallest first, the first picture of a row sets its height and little is wasted
    // above the others. Pictures of equal height stay in the order they were read.
    std::stable_sort(pictures.begin(), pictures.end(),
                     [](const auto& a, const auto& b) { return a.second.height > b.second.height; });
    // Doubles until the widest picture fits and the square holds the whole area. A hundred 16x16
    // pictures need 32400, so 64 and 128 are too small and 256 is taken.
    int side = 64;
    while (side < kMaxTextureSide && (side < widest || (long long)side * side < area)) side *= 2;
    // Rows of the chosen width; the texture as high as they come out.
    auto place = [&](int width, std::vector<std::pair<int, int>>& at) {
        // Fills each row from left to right and returns the height used, with at[k] as the
        // top-left corner of pictures[k]. For a hundred 16x16 pictures at width 256, 14 fit in a
        // row, so there are 8 rows and the height is 7 * 18 + 16 = 142.
        int x = 0, y = 0, rowHeight = 0;
        at.clear();
        for (const auto& [id, image] : pictures) {
            // The x > 0 test keeps a picture wider than the row from leaving an empty row above
            // it. The gap after the last picture of a row may run past the width, since only the
            // picture itself is measured.
            if (x > 0 && x + image.width > width) x = 0, y += rowHeight + kGap, rowHeight = 0;
            at.emplace_back(x, y);
            x += image.width + kGap;
            rowHeight = std::max(rowHeight, image.height);
        }
        return y + rowHeight;
    };
    std::vector<std::pair<int, int>> at;
    int height = place(side, at);
    // The area says nothing of the space lost at the row ends, so the rows can come out higher
    // than the side. One try at double the width places everything again and replaces the corners
    // in at.
    if (height > side && side < kMaxTextureSide) height = place(side = std::min(kMaxTextureSide, side * 2), at);
    // widest includes the gap, which is taken off here because a picture may touch the right edge
    // of the sheet.
    if (area > (long long)kMaxTextureSide * kMaxTextureSide || side < widest - kGap || height > kMaxTextureSide) {
        fault = "pictures do not fit in one " + std::to_string(kMaxTextureSide) + " pixel texture";
        return nullptr;
    }
    Image sheet;
    sheet.width = side;
    // With no pictures placed the height is 0, and the sheet still gets one clear row.
    sheet.height = std::max(1, height);
    sheet.rgba.assign(size_t(sheet.width) * size_t(sheet.height) * 4, 0);
    // at was filled in the sorted order of pictures, so the same k names a picture and its corner.
    // Sorting again between placing and copying would mix them up.
    for (size_t k = 0; k < pictures.size(); ++k) {
        const Image& image = pictures[k].second;
        const auto [x, y] = at[k];
        for (int row = 0; row < image.height; ++row)
            std::copy_n(&image.rgba[size_t(row) * size_t(image.width) * 4], size_t(image.width) * 4,
                        &sheet.rgba[(size_t(y + row) * size_t(sheet.width) + size_t(x)) * 4]);
        packed[pictures[k].first] = Rect(float(x), float(y), float(image.width), float(image.height));
    }
    return Texture::createFromImage(std::move(sheet), ts.name);
}

// Texture coordinates of a tile's pixels, turned by the flips of its id.
Quad::Corners tileCorners(Rect px, const Texture& tex, uint32_t gid) {
    // Pixel edges are divided by the texture's size to give coordinates from 0 to 1, so a 16 pixel
    // tile at x 32 of a 128 wide texture spans 0.25 to 0.375.
    const float iw = 1.f / float(tex.getPixelsWide()), ih = 1.f / float(tex.getPixelsHigh());
    float l = px.getMinX() * iw, r = px.getMaxX() * iw, top = px.getMinY() * ih, bot = px.getMaxY() * ih;
    Quad::Corners uv{{l, top}, {r, top}, {l, bot}, {r, bot}};
    // The diagonal flip has to come first. Diagonal then horizontal makes a quarter turn, and the
    // same two flips in the other order would turn the tile the opposite way.
    if (gid & tmx::kFlipDiagonal) uv.flipDiagonal();
    if (gid & tmx::kFlipHorizontal) uv.flipX();
    if (gid & tmx::kFlipVertical) uv.flipY();
    return uv;
}

// The size a tile of that id is drawn at; a diagonal flip lays it on its side.
Size drawnSize(const TmxTileset& ts, uint32_t gid) {
    // The flip bits are masked off before firstGid is subtracted. The gid must belong to this
    // tileset, or the unsigned subtraction wraps round to a huge id. A 16x32 tile with a diagonal
    // flip comes out as 32x16.
    Size s = ts.tileSize((gid & tmx::kGidMask) - ts.firstGid);
    if (gid & tmx::kFlipDiagonal) std::swap(s.width, s.height);
    return s;
}

// Which tiles of a tileset are wholly opaque, read while the picture's pixels are still in memory
// (before its first upload); none when they are not.
std::vector<bool> opaqueTiles(const TmxTileset& ts, const TmxTilesetTexture& t) {
    std::vector<bool> out;
    Texture* tex = t.texture.get();
    if (!tex || tex->gpuName() != 0 || ts.tileCount <= 0) return out;
    const std::vector<uint8_t>* px = tex->pixelsForUpload();
    const int w = tex->getPixelsWide(), h = tex->getPixelsHigh();
    // The loops below index the pixels by width and height, so a buffer of another size is not
    // read at all.
    if (!px || px->size() != size_t(w) * size_t(h) * 4) return out;
    out.assign(size_t(ts.tileCount), false);
    for (uint32_t id = 0; id < uint32_t(ts.tileCount); ++id) {
        const Rect r = t.rectFor(ts, id);
        const int x0 = int(r.getMinX()), y0 = int(r.getMinY()), x1 = int(r.getMaxX()), y1 = int(r.getMaxY());
        // An id without a picture, or a rectangle reaching outside the texture, stays marked as
        // not opaque: a tile counts as opaque only once its pixels have been checked.
        if (r.size.width <= 0 || x0 < 0 || y0 < 0 || x1 > w || y1 > h) continue;
        bool opaque = true;
        for (int y = y0; y < y1 && opaque; ++y)
            for (int x = x0; x < x1 && opaque; ++x) opaque = (*px)[(size_t(y) * size_t(w) + size_t(x)) * 4 + 3] == 255;
        out[id] = opaque;
    }
    return out;
}

// The premultiplied colour is worked out once, in the bottom-left corner, and copied to the other
// three, which keep their own positions and texture coordinates.
void colourQuad(Quad& q, Color3B colour, float alpha) {
    setPremultipliedColor(q.bl, colour, alpha);
    q.br = {q.br.x, q.br.y, q.bl.r, q.bl.g, q.bl.b, q.bl.a, q.br.u, q.br.v};
    q.tl = {q.tl.x, q.tl.y, q.bl.r, q.bl.g, q.bl.b, q.bl.a, q.tl.u, q.tl.v};
    q.tr = {q.tr.x, q.tr.y, q.bl.r, q.bl.g, q.bl.b, q.bl.a, q.tr.u, q.tr.v};
}

}  // namespace

// An id that a collection has no picture for gives an empty rectangle. Code that builds quads
// tests its width to skip such a tile.
Rect TmxTilesetTexture::rectFor(const TmxTileset& ts, uint32_t localId) const {
    if (!ts.isCollection()) return ts.rectForLocalId(localId);
    auto it = packed.find(localId);
    return it == packed.end() ? Rect() : it->second;
}

// One texture per tileset, in the map's own order, since users find a texture by its tileset's
// index. A single failure gives up the whole list, so a caller never gets one with a null texture
// in it.
std::shared_ptr<const TmxTilesetTextures> loadTilesetTextures(const TmxMap& map) {
    auto out = std::make_shared<TmxTilesetTextures>(map.tilesets.size());
    for (size_t s = 0; s < map.tilesets.size(); ++s) {
        const TmxTileset& ts = map.tilesets[s];
        TmxTilesetTexture& t = (*out)[s];
        // This text serves the keyed and plain pictures; packedPictures writes its own reason over
        // it when a picture is missing or the sheet is too large.
        std::string fault = "picture " + ts.image + " cannot be loaded";
        if (ts.isCollection()) t.texture = packedPictures(ts, t.packed, fault);
        else if (ts.transparentColor >= 0) t.texture = keyedPicture(ts);
        else t.texture = TextureCache::instance().addImage(ts.image);
        if (!t.texture) {
            ENG_LOGE("tile map %s: tileset \"%s\": %s", map.path.c_str(), ts.name.c_str(), fault.c_str());
            return nullptr;
        }
        // Has to follow the loading above: for a collection it reads the rectangles just packed,
        // and it needs the pixels before they are uploaded.
        t.opaque = opaqueTiles(ts, t);
    }
    return out;
}

TmxLayerNode* TmxLayerNode::create(std::shared_ptr<const TmxMap> map, size_t layerIndex,
                                   std::shared_ptr<const TmxTilesetTextures> textures) {
    return createAutoreleased<TmxLayerNode>(std::move(map), layerIndex, std::move(textures));
}

bool TmxLayerNode::init(std::shared_ptr<const TmxMap> map, size_t layerIndex,
                        std::shared_ptr<const TmxTilesetTextures> textures) {
    // Textures may be null, in which case the layer loads a set of its own. The members are
    // assigned only after every check has passed.
    if (!map || layerIndex >= map->layers.size()) return false;
    if (!textures) textures = loadTilesetTextures(*map);
    if (!textures) return false;
    textures_ = std::move(textures);
    map_ = std::move(map);
    index_ = layerIndex;
    const TmxLayer& info = getLayerInfo();
    contentSize_ = Size(float(map_->width * map_->tileWidth), float(map_->height * map_->tileHeight));
    position_ = Vec2(info.offsetX, -info.offsetY);  // the editor's offsets point down
    visible_ = info.visible;
    // Rounded rather than cut off: an opacity of 0.5 is 127.5 and becomes 128.
    opacity_ = uint8_t(std::lround(info.opacity * 255.f));
    // Tiles larger than a cell, or moved by their tileset's offset, reach into the cells around.
    int reachX = 0, reachY = 0;
    for (const TmxTileset& ts : map_->tilesets) {
        int w = ts.tileWidth, h = ts.tileHeight;
        for (const auto& [id, picture] : ts.tileImages) w = std::max(w, picture.width), h = std::max(h, picture.height);
        // The longer side counts in both directions because a diagonal flip swaps width and
        // height, and an offset widens the reach whichever way it points.
        reachX = std::max(reachX, std::max(w, h) - map_->tileWidth + std::abs(ts.offsetX));
        reachY = std::max(reachY, std::max(w, h) - map_->tileHeight + std::abs(ts.offsetY));
    }
    // Rounded up to whole cells, and never below zero for tiles smaller than a cell. With 16 pixel
    // cells, a 32x48 tile reaches 48 - 16 = 32 pixels, giving (32 + 15) / 16 = 2 columns.
    reachCols_ = (std::max(0, reachX) + map_->tileWidth - 1) / map_->tileWidth;
    reachRows_ = (std::max(0, reachY) + map_->tileHeight - 1) / map_->tileHeight;
    return true;
}

// Gives the texture of the first cell that holds a tile, or null for an empty layer. A layer that
// mixes tilesets has others besides this one.
Texture* TmxLayerNode::getTexture() const {
    // tilesetFor returns a pointer into map_->tilesets, so its distance from the start of that
    // vector is the index into textures_.
    for (uint32_t gid : getLayerInfo().gids)
        if (const TmxTileset* ts = map_->tilesetFor(gid))
            return (*textures_)[size_t(ts - map_->tilesets.data())].texture.get();
    return nullptr;
}

// True only for a tile that fills its cell exactly, is not moved by an offset and has every pixel
// opaque. Flips do not matter to the pixels, as they only rearrange them, but a diagonal one
// changes the size that is compared.
bool TmxLayerNode::isCellOpaque(int col, int row) const {
    const uint32_t gid = getTileGIDAt(col, row);
    const TmxTileset* ts = map_->tilesetFor(gid);
    if (!ts || ts->offsetX != 0 || ts->offsetY != 0) return false;
    const Size size = drawnSize(*ts, gid);
    if (size.width != float(map_->tileWidth) || size.height != float(map_->tileHeight)) return false;
    return (*textures_)[size_t(ts - map_->tilesets.data())].isOpaque((gid & tmx::kGidMask) - ts->firstGid);
}

// The draw key does not contain the covered cells, so the kept quads must be dropped here or the
// layer would go on drawing the old selection. An empty list means nothing is left out.
void TmxLayerNode::setCoveredCells(std::vector<uint8_t> covered) {
    covered_ = std::move(covered);
    drawnValid_ = false;
}

// Returns false for an empty cell and leaves out untouched. Rows count down from the top while y
// grows upwards: in a map of 10 rows of 16 pixels, row 0 sits at y = 144 and row 9 at 0.
bool TmxLayerNode::getTileAt(int col, int row, TileSprite& out) const {
    uint32_t gid = getTileGIDAt(col, row);
    const TmxTileset* ts = map_->tilesetFor(gid);
    if (!ts) return false;
    const TmxTilesetTexture& tex = (*textures_)[size_t(ts - map_->tilesets.data())];
    out.texture = tex.texture.get();
    out.textureRect = tex.rectFor(*ts, (gid & tmx::kGidMask) - ts->firstGid);
    out.size = drawnSize(*ts, gid);
    // Tiles sit on the bottom-left corner of their cell, whatever their own size, moved by their
    // tileset's offset.
    out.position = Vec2(float(col * map_->tileWidth + ts->offsetX),
                        float((map_->height - 1 - row) * map_->tileHeight - ts->offsetY));
    // The flip bits stay in, because textureRect is the unflipped picture and the caller needs
    // them to draw the tile the right way round.
    out.gid = gid;
    return true;
}

void TmxLayerNode::draw(Renderer& renderer, const Affine& t, float parentOpacity) {
    const TmxLayer& info = getLayerInfo();
    const int tw = map_->tileWidth, th = map_->tileHeight;
    // Only the cells that can reach the screen: the visible rect taken back into layer space,
    // widened by the cells a large or moved tile reaches, so tall tiles poking up from below are kept.
    Rect vis = Director::instance().getVisibleRect();
    Rect local = t.inverse().applyToRect(vis);
    int c0 = std::max(0, int(std::floor(local.getMinX() / float(tw))) - reachCols_);
    // Taking one off after rounding up leaves out a column that only touches the edge: with 16
    // pixel cells, a right edge at 160 ends at column 9, before any reach is added.
    int c1 = std::min(info.width - 1, int(std::ceil(local.getMaxX() / float(tw))) - 1 + reachCols_);
    // The top of the view gives the first row. With 10 rows of 16 pixels and a view from y 32 to
    // 96, r0 is 10 - 6 = 4 and r1 is 9 - 2 = 7, before the reach is added.
    int r0 = std::max(0, map_->height - int(std::ceil(local.getMaxY() / float(th))) - reachRows_);
    int r1 = std::min(info.height - 1, map_->height - 1 - int(std::floor(local.getMinY() / float(th))) + reachRows_);
    // The kept quads are left as they are, so a layer that comes back to the same place can use
    // them again.
    if (c0 > c1 || r0 > r1) return;

    const float alpha = float(opacity_) / 255.f * parentOpacity;
    // The tiles never change, so while the layer stays where it is on screen (the camera moves
    // only from room to room) the quads of the last frame are drawn again as they are.
    // Covered cells are left out only while the layers covering them are drawn at full opacity.
    const bool cull = Renderer::isFillSaving() && parentOpacity >= 1.f && !covered_.empty();
    // The quads are stored already transformed and coloured, so even a move of less than a cell
    // changes the key and needs a rebuild.
    const DrawnKey key{t, alpha, color_, c0, c1, r0, r1, cull};
    if (!(drawnValid_ && drawnKey_ == key)) {
        buildQuads(t, alpha, c0, c1, r0, r1, cull);
        drawnKey_ = key;
        drawnValid_ = true;
    }
    for (size_t s = 0; s < drawn_.size(); ++s) {
        if (drawn_[s].empty()) continue;
        // Tiles of one layer do not overlap, so the opaque ones may go first, without blending.
        Texture* tex = (*textures_)[s].texture.get();
        // buildQuads puts the opaque quads at the front, and this count is where the blended ones
        // begin.
        const size_t opaque = drawnOpaque_[s];
        renderer.drawQuads(tex, BlendFunc::premultiplied(), drawn_[s].data(), opaque, true);
        renderer.drawQuads(tex, BlendFunc::premultiplied(), drawn_[s].data() + opaque, drawn_[s].size() - opaque);
        renderer.flush();  // one draw call per tileset and layer (two with opaque tiles)
    }
}

void TmxLayerNode::buildQuads(const Affine& t, float alpha, int c0, int c1, int r0, int r1, bool cull) {
    const TmxLayer& info = getLayerInfo();
    const int tw = map_->tileWidth, th = map_->tileHeight;
    // The inner vectors are kept and only cleared below, so their memory is used again when a
    // moving camera forces a rebuild every frame.
    drawn_.resize(map_->tilesets.size());
    drawnOpaque_.assign(map_->tilesets.size(), 0);
    // In a faded layer even opaque tiles have to blend, so then nothing is sorted out and all
    // quads stay in cell order.
    const bool sortOpaque = Renderer::isFillSaving() && alpha >= 1.f;
    std::vector<Quad> seeThrough;
    // One pass per tileset keeps each tileset's tiles in one draw call.
    for (size_t s = 0; s < map_->tilesets.size(); ++s) {
        std::vector<Quad>& quads = drawn_[s];
        quads.clear();
        const TmxTilesetTexture& tex = (*textures_)[s];
        if (!tex.texture) continue;
        const TmxTileset& ts = map_->tilesets[s];
        const bool inCell = ts.offsetX == 0 && ts.offsetY == 0;
        seeThrough.clear();
        for (int row = r0; row <= r1; ++row) {
            for (int col = c0; col <= c1; ++col) {
                const size_t cell = size_t(row) * size_t(info.width) + size_t(col);
                uint32_t gid = info.gids[cell];
                uint32_t id = gid & tmx::kGidMask;
                // A tileset with firstGid 101 and 50 tiles owns ids 101 to 150. Cells of other
                // tilesets are left to their own pass.
                if (id < ts.firstGid || id >= ts.firstGid + uint32_t(ts.tileCount)) continue;
                Rect px = tex.rectFor(ts, id - ts.firstGid);
                if (px.size.width <= 0.f) continue;  // a gap in a collection
                const Size size = drawnSize(ts, gid);
                // A tile that stays inside its cell, under an opaque tile of a layer above, never shows.
                if (cull && inCell && cell < covered_.size() && covered_[cell] && size.width == float(tw) &&
                    size.height == float(th))
                    continue;
                // offsetY points down as in the editor while y grows upwards here, so it is
                // subtracted.
                float x0 = float(col * tw + ts.offsetX), y0 = float((map_->height - 1 - row) * th - ts.offsetY);
                float x1 = x0 + size.width, y1 = y0 + size.height;
                Quad q;
                q.setPositions(t.apply({x0, y0}), t.apply({x1, y0}), t.apply({x0, y1}), t.apply({x1, y1}));
                q.setTexCoords(tileCorners(px, *tex.texture, gid));
                colourQuad(q, color_, alpha);
                if (sortOpaque && tex.isOpaque(id - ts.firstGid)) quads.push_back(q);
                else seeThrough.push_back(q);
            }
        }
        // The count must be taken before the blended quads are appended, or they would be drawn
        // without blending.
        drawnOpaque_[s] = quads.size();
        quads.insert(quads.end(), seeThrough.begin(), seeThrough.end());
    }
}

TmxObjectGroupNode* TmxObjectGroupNode::create(std::shared_ptr<const TmxMap> map, size_t groupIndex,
                                               std::shared_ptr<const TmxTilesetTextures> textures) {
    return createAutoreleased<TmxObjectGroupNode>(std::move(map), groupIndex, std::move(textures));
}

bool TmxObjectGroupNode::init(std::shared_ptr<const TmxMap> map, size_t groupIndex,
                              std::shared_ptr<const TmxTilesetTextures> textures) {
    // Unlike a layer, a group does not load textures by itself, so the caller must pass them.
    if (!map || !textures || groupIndex >= map->objectGroups.size()) return false;
    map_ = std::move(map);
    index_ = groupIndex;
    textures_ = std::move(textures);
    const TmxObjectGroup& group = getGroupInfo();
    contentSize_ = Size(float(map_->width * map_->tileWidth), float(map_->height * map_->tileHeight));
    visible_ = group.visible;
    opacity_ = uint8_t(std::lround(group.opacity * 255.f));
    std::vector<const TmxObject*> order;
    // Objects without a gid, such as plain shapes, have no picture to draw. A missing visible
    // attribute counts as shown, as only "0" hides an object.
    for (const TmxObject& o : group.objects)
        if (!o.get("gid").empty() && o.get("visible") != "0") order.push_back(&o);
    // The editor draws from the top of the map down unless told to keep the file's order.
    if (!group.drawInFileOrder)
        std::stable_sort(order.begin(), order.end(), [](const TmxObject* a, const TmxObject* b) {
            // y grows upwards, so the larger y is nearer the top and is drawn first. Objects at
            // the same height keep the file's order because the sort is stable.
            return std::atof(a->get("y").c_str()) > std::atof(b->get("y").c_str());
        });
    for (const TmxObject* o : order) {
        // Read as unsigned because the flip flags take the highest bits of the 32, beyond what a
        // signed int can hold.
        uint32_t gid = uint32_t(std::strtoul(o->get("gid").c_str(), nullptr, 10));
        const TmxTileset* ts = map_->tilesetFor(gid);
        if (!ts) continue;
        const size_t s = size_t(ts - map_->tilesets.data());
        const TmxTilesetTexture& tex = (*textures_)[s];
        Rect px = tex.rectFor(*ts, (gid & tmx::kGidMask) - ts->firstGid);
        if (!tex.texture || px.size.width <= 0.f) continue;
        // Stretched to the object's box, moved by its tileset's offset and turned clockwise about
        // its bottom-left corner.
        const float x = std::strtof(o->get("x").c_str(), nullptr) + float(ts->offsetX);
        // An attribute that is absent reads as an empty string, which strtof turns into 0.
        const float y = std::strtof(o->get("y").c_str(), nullptr) - float(ts->offsetY);
        const float w = std::strtof(o->get("width").c_str(), nullptr),
                    h = std::strtof(o->get("height").c_str(), nullptr);
        const float turn = std::strtof(o->get("rotation").c_str(), nullptr) * 3.14159265f / 180.f;
        const float c = std::cos(turn), sn = std::sin(turn);
        // dx runs along the object's bottom edge and dy up its side. At 90 degrees c is 0 and sn
        // is 1, so corner(w, 0) lands at (x, y - w): the bottom edge now points straight down.
        auto corner = [&](float dx, float dy) { return Vec2(x + dx * c + dy * sn, y - dx * sn + dy * c); };
        // The corners are kept in the group's own space and draw applies the node's transform. The
        // diagonal bit is masked off, so only the two mirror flips change the texture corners, and
        // any turning comes from the rotation.
        pieces_.push_back({s, corner(0, 0), corner(w, 0), corner(0, h), corner(w, h),
                           tileCorners(px, *tex.texture, gid & ~tmx::kFlipDiagonal)});
    }
    return true;
}

void TmxObjectGroupNode::draw(Renderer& renderer, const Affine& t, float parentOpacity) {
    const float alpha = float(opacity_) / 255.f * parentOpacity;
    // Draws neighbouring pieces of one tileset together. Objects may overlap, so the order is kept
    // and a run ends where the tileset changes: A A B A takes three draw calls. A run holds at
    // least one piece, as the first is compared with itself, so the loop moves on.
    for (size_t first = 0; first < pieces_.size();) {
        size_t end = first;
        quads_.clear();
        for (; end < pieces_.size() && pieces_[end].tileset == pieces_[first].tileset; ++end) {
            const Piece& p = pieces_[end];
            Quad q;
            q.setPositions(t.apply(p.bl), t.apply(p.br), t.apply(p.tl), t.apply(p.tr));
            q.setTexCoords(p.uv);
            colourQuad(q, color_, alpha);
            quads_.push_back(q);
        }
        renderer.drawQuads((*textures_)[pieces_[first].tileset].texture.get(), BlendFunc::premultiplied(),
                           quads_.data(), quads_.size());
        renderer.flush();
        first = end;
    }
}

TmxTiledMap* TmxTiledMap::create(std::string_view assetPath) { return createAutoreleased<TmxTiledMap>(assetPath); }

TmxTiledMap* TmxTiledMap::create(std::shared_ptr<const TmxMap> map) {
    return createAutoreleased<TmxTiledMap>(std::move(map));
}

bool TmxTiledMap::init(std::string_view assetPath) {
    auto parsed = TmxMap::load(assetPath);
    if (!parsed) return false;
    return init(std::make_shared<const TmxMap>(std::move(*parsed)));
}

bool TmxTiledMap::init(std::shared_ptr<const TmxMap> map) {
    if (!map) return false;
    map_ = std::move(map);
    // Loaded once here and shared by all the nodes below, so a collection is not packed again for
    // each layer.
    auto textures = loadTilesetTextures(*map_);
    if (!textures) return false;
    contentSize_ = Size(float(map_->width * map_->tileWidth), float(map_->height * map_->tileHeight));
    // A negative value means no background, which leaves 0 free to mean black. The lowest possible
    // z-order puts the colour behind the layers.
    if (int c = map_->backgroundColor; c >= 0) {
        const Color4B colour{uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 255};
        addChild(LayerColor::create(colour, contentSize_.width, contentSize_.height), INT32_MIN);
    }
    for (size_t i = 0; i < map_->layers.size(); ++i) {
        TmxLayerNode* layer = TmxLayerNode::create(map_, i, textures);
        if (!layer) return false;
        addChild(layer, map_->layers[i].order);
        // Kept in the map's order, which need not be the drawing order, as that follows the
        // z-order given to addChild.
        layers_.push_back(layer);
    }
    for (size_t i = 0; i < map_->objectGroups.size(); ++i) {
        TmxObjectGroupNode* group = TmxObjectGroupNode::create(map_, i, textures);
        if (!group || group->getTileObjectCount() == 0) continue;  // nothing of it to draw
        addChild(group, map_->objectGroups[i].order);
        objectGroups_.push_back(group);
    }
    return true;
}

void TmxTiledMap::visit(Renderer& renderer, const Affine& parentTransform, float parentOpacity) {
    // Must run before the children are visited, because each layer's draw reads the covered cells
    // set here.
    if (visible_ && Renderer::isFillSaving()) findCoveredCells();
    Node::visit(renderer, parentTransform, parentOpacity);
}

void TmxTiledMap::findCoveredCells() {
    // Found again only when a layer is shown, hidden, moved, faded or reordered.
    std::vector<float> key;
    key.reserve(layers_.size() * 5);
    for (const TmxLayerNode* l : layers_)
        key.insert(key.end(), {float(l->isVisible()), l->getPositionX(), l->getPositionY(), float(l->getOpacity()),
                               float(l->getLocalZOrder())});
    // With no layers the key is empty and equals the initial one, so the function ends here with
    // nothing to do.
    if (key == coverKey_) return;
    coverKey_ = std::move(key);
    const size_t cells = size_t(map_->width) * size_t(map_->height);
    // Layers in drawing order: z-order, then the order they were added in.
    std::vector<TmxLayerNode*> order;
    for (Node* c : children_)
        if (auto* l = dynamic_cast<TmxLayerNode*>(c)) order.push_back(l);
    std::vector<uint8_t> above(cells, 0);
    // Goes from the topmost layer down, so above holds just the cells hidden by layers already
    // passed. Each layer gets that list before its own opaque tiles are added; otherwise it would
    // hide itself.
    for (size_t k = order.size(); k-- > 0;) {
        TmxLayerNode* l = order[k];
        const TmxLayer& info = l->getLayerInfo();
        // Cells line up only between layers of the map's size at the map's own place.
        const bool placed = info.width == map_->width && info.height == map_->height && l->getPosition() == Vec2() &&
                            l->getScaleX() == 1.f && l->getScaleY() == 1.f && l->getRotation() == 0.f;
        const bool anyAbove = std::find(above.begin(), above.end(), 1) != above.end();
        // A layer that does not line up with the map's cells gets an empty list, since the cell
        // numbers would point at other places on it.
        l->setCoveredCells(placed && anyAbove ? above : std::vector<uint8_t>());
        // A hidden, faded or shifted layer adds nothing to above, so whatever lies beneath it is
        // still drawn.
        if (!placed || !l->isVisible() || l->getOpacity() != 255) continue;
        for (int row = 0; row < map_->height; ++row)
            for (int col = 0; col < map_->width; ++col)
                if (l->isCellOpaque(col, row)) above[size_t(row) * size_t(map_->width) + size_t(col)] = 1;
    }
}

// Groups without a tile object to draw were not kept by init, so null can also mean that the map
// has the group but nothing in it is drawn here.
TmxObjectGroupNode* TmxTiledMap::getObjectGroupNode(std::string_view name) const {
    for (TmxObjectGroupNode* g : objectGroups_)
        if (g->getGroupInfo().name == name) return g;
    return nullptr;
}

// If several layers share a name, the first in the map's order is returned; null when none has it.
TmxLayerNode* TmxTiledMap::getLayer(std::string_view name) const {
    for (TmxLayerNode* l : layers_)
        if (l->getLayerName() == name) return l;
    return nullptr;
}

}  // namespace eng
