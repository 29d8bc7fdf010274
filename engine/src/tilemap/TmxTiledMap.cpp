#include "engine/tilemap/TmxTiledMap.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"

namespace eng {

TmxLayerNode* TmxLayerNode::create(std::shared_ptr<const TmxMap> map, size_t layerIndex) {
    return createAutoreleased<TmxLayerNode>(std::move(map), layerIndex);
}

bool TmxLayerNode::init(std::shared_ptr<const TmxMap> map, size_t layerIndex) {
    if (!map || layerIndex >= map->layers.size()) return false;
    map_ = std::move(map);
    index_ = layerIndex;
    const TmxLayer& info = getLayerInfo();
    contentSize_ = Size(float(map_->width * map_->tileWidth), float(map_->height * map_->tileHeight));
    position_ = Vec2(info.offsetX, -info.offsetY);  // the editor's offsets point down
    visible_ = info.visible;
    opacity_ = uint8_t(std::lround(info.opacity * 255.f));
    for (const TmxTileset& ts : map_->tilesets) textures_.emplace_back(TextureCache::instance().addImage(ts.image));
    return true;
}

Texture* TmxLayerNode::getTexture() const {
    for (uint32_t gid : getLayerInfo().gids)
        if (const TmxTileset* ts = map_->tilesetFor(gid)) return textures_[size_t(ts - map_->tilesets.data())].get();
    return nullptr;
}

bool TmxLayerNode::getTileAt(int col, int row, TileSprite& out) const {
    uint32_t gid = getTileGIDAt(col, row);
    const TmxTileset* ts = map_->tilesetFor(gid);
    if (!ts) return false;
    out.texture = textures_[size_t(ts - map_->tilesets.data())].get();
    out.textureRect = ts->rectForLocalId((gid & tmx::kGidMask) - ts->firstGid);
    out.size = Size(float(ts->tileWidth), float(ts->tileHeight));
    // Tiles sit on the bottom-left corner of their cell, whatever their own size.
    out.position = Vec2(float(col * map_->tileWidth), float((map_->height - 1 - row) * map_->tileHeight));
    out.gid = gid;
    return true;
}

void TmxLayerNode::draw(Renderer& renderer, const Affine& t, float parentOpacity) {
    const TmxLayer& info = getLayerInfo();
    const int tw = map_->tileWidth, th = map_->tileHeight;
    // Only the cells that can reach the screen: the visible rect taken back into layer space,
    // widened by the largest tile so tall tiles poking up from below are kept.
    Rect vis = Director::instance().getVisibleRect();
    Rect local = t.inverse().applyToRect(vis);
    int extraW = 0, extraH = 0;
    for (const auto& ts : map_->tilesets) {
        extraW = std::max(extraW, ts.tileWidth - tw);
        extraH = std::max(extraH, ts.tileHeight - th);
    }
    int c0 = std::max(0, int(std::floor((local.getMinX() - float(extraW)) / float(tw))));
    int c1 = std::min(info.width - 1, int(std::ceil(local.getMaxX() / float(tw))) - 1);
    int r0 = std::max(0, map_->height - int(std::ceil(local.getMaxY() / float(th))));
    int r1 =
        std::min(info.height - 1, map_->height - 1 - int(std::floor((local.getMinY() - float(extraH)) / float(th))));
    if (c0 > c1 || r0 > r1) return;

    const float alpha = float(opacity_) / 255.f * parentOpacity;
    // The tiles never change, so while the layer stays where it is on screen (the camera moves
    // only from room to room) the quads of the last frame are drawn again as they are.
    const DrawnKey key{t, alpha, color_, c0, c1, r0, r1};
    if (!(drawnValid_ && drawnKey_ == key)) {
        buildQuads(t, alpha, c0, c1, r0, r1);
        drawnKey_ = key;
        drawnValid_ = true;
    }
    for (size_t s = 0; s < drawn_.size(); ++s) {
        if (drawn_[s].empty()) continue;
        renderer.drawQuads(textures_[s].get(), BlendFunc::premultiplied(), drawn_[s].data(), drawn_[s].size());
        renderer.flush();  // one draw call per tileset and layer
    }
}

void TmxLayerNode::buildQuads(const Affine& t, float alpha, int c0, int c1, int r0, int r1) {
    const TmxLayer& info = getLayerInfo();
    const int tw = map_->tileWidth, th = map_->tileHeight;
    drawn_.resize(map_->tilesets.size());
    // One pass per tileset keeps each tileset's tiles in one draw call.
    for (size_t s = 0; s < map_->tilesets.size(); ++s) {
        std::vector<Quad>& quads = drawn_[s];
        quads.clear();
        Texture* tex = textures_[s].get();
        if (!tex) continue;
        const TmxTileset& ts = map_->tilesets[s];
        const float iw = 1.f / float(tex->getPixelsWide()), ih = 1.f / float(tex->getPixelsHigh());
        for (int row = r0; row <= r1; ++row) {
            for (int col = c0; col <= c1; ++col) {
                uint32_t gid = info.gids[size_t(row) * size_t(info.width) + size_t(col)];
                uint32_t id = gid & tmx::kGidMask;
                if (id < ts.firstGid || id >= ts.firstGid + uint32_t(ts.tileCount)) continue;
                Rect px = ts.rectForLocalId(id - ts.firstGid);
                float x0 = float(col * tw), y0 = float((map_->height - 1 - row) * th);
                float x1 = x0 + float(ts.tileWidth), y1 = y0 + float(ts.tileHeight);
                Quad q;
                q.setPositions(t.apply({x0, y0}), t.apply({x1, y0}), t.apply({x0, y1}), t.apply({x1, y1}));
                float l = px.getMinX() * iw, r = px.getMaxX() * iw, top = px.getMinY() * ih, bot = px.getMaxY() * ih;
                Quad::Corners uv{{l, top}, {r, top}, {l, bot}, {r, bot}};
                if (gid & tmx::kFlipDiagonal) uv.flipDiagonal();
                if (gid & tmx::kFlipHorizontal) uv.flipX();
                if (gid & tmx::kFlipVertical) uv.flipY();
                q.setTexCoords(uv);
                setPremultipliedColor(q.bl, color_, alpha);
                q.br = {q.br.x, q.br.y, q.bl.r, q.bl.g, q.bl.b, q.bl.a, q.br.u, q.br.v};
                q.tl = {q.tl.x, q.tl.y, q.bl.r, q.bl.g, q.bl.b, q.bl.a, q.tl.u, q.tl.v};
                q.tr = {q.tr.x, q.tr.y, q.bl.r, q.bl.g, q.bl.b, q.bl.a, q.tr.u, q.tr.v};
                quads.push_back(q);
            }
        }
    }
}

TmxTiledMap* TmxTiledMap::create(std::string_view assetPath) { return createAutoreleased<TmxTiledMap>(assetPath); }

bool TmxTiledMap::init(std::string_view assetPath) {
    auto parsed = TmxMap::load(assetPath);
    if (!parsed) return false;
    map_ = std::make_shared<const TmxMap>(std::move(*parsed));
    for (const TmxTileset& ts : map_->tilesets)
        if (!TextureCache::instance().addImage(ts.image)) {
            ENG_LOGE("tile map %.*s: tileset picture %s cannot be loaded", int(assetPath.size()), assetPath.data(),
                     ts.image.c_str());
            return false;
        }
    contentSize_ = Size(float(map_->width * map_->tileWidth), float(map_->height * map_->tileHeight));
    for (size_t i = 0; i < map_->layers.size(); ++i) {
        TmxLayerNode* layer = TmxLayerNode::create(map_, i);
        if (!layer) return false;
        addChild(layer, map_->layers[i].order);
        layers_.push_back(layer);
    }
    return true;
}

TmxLayerNode* TmxTiledMap::getLayer(std::string_view name) const {
    for (TmxLayerNode* l : layers_)
        if (l->getLayerName() == name) return l;
    return nullptr;
}

}  // namespace eng
