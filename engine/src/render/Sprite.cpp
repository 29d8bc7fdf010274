/*
 * Turns a rectangle of a texture into a tinted quad and hands it to the renderer, sprite by sprite
 * or gathered by a batch node. The sprite makers all end in setSpriteFrame, which copies the
 * frame's texture, rectangle, turn and offset into the sprite, and buildQuad later works from
 * those copies. A sprite outside a batch submits its quad from draw. Once batch_ is set, draw does
 * nothing and SpriteBatchNode::visit gathers the quads through collect, so batch_ has to change
 * together with the parent link. A batch sends one texture with all its quads, which is why
 * sprites of another picture are refused.
 */
#include "engine/render/Sprite.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace eng {

// A failed load deletes the half-made sprite and gives null. Otherwise the sprite is autoreleased,
// so a caller that keeps it needs a reference of its own; the other makers work the same way.
Sprite* Sprite::create(std::string_view file) {
    auto* s = new Sprite();
    if (!s->initWithFile(file)) {
        delete s;
        return nullptr;
    }
    s->autorelease();
    return s;
}

Sprite* Sprite::createWithSpriteFrameName(std::string_view name) {
    auto* s = new Sprite();
    if (!s->initWithSpriteFrameName(name)) {
        delete s;
        return nullptr;
    }
    s->autorelease();
    return s;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    auto* s = new Sprite();
    if (!s->initWithSpriteFrame(frame)) {
        delete s;
        return nullptr;
    }
    s->autorelease();
    return s;
}

Sprite* Sprite::createWithTexture(Texture* texture) {
    auto* s = new Sprite();
    if (!s->initWithTexture(texture)) {
        delete s;
        return nullptr;
    }
    s->autorelease();
    return s;
}

bool Sprite::init() {
    anchor_ = Vec2(0.5f, 0.5f);
    return true;
}

bool Sprite::initWithFile(std::string_view file) {
    Texture* t = TextureCache::instance().addImage(file);
    if (!t) {
        ENG_LOGE("Sprite: picture %.*s cannot be loaded", int(file.size()), file.data());
        return false;
    }
    return initWithTexture(t);
}

bool Sprite::initWithSpriteFrameName(std::string_view name) {
    SpriteFrame* f = SpriteFrameCache::instance().getSpriteFrameByName(name);
    if (!f) {
        ENG_LOGE("Sprite: no sprite frame named %.*s", int(name.size()), name.data());
        return false;
    }
    return initWithSpriteFrame(f);
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return false;
    init();
    setSpriteFrame(frame);
    return true;
}

// Wraps the texture in an unturned, untrimmed frame covering all of it, so whole pictures and
// atlas frames share one path.
bool Sprite::initWithTexture(Texture* texture) {
    if (!texture) return false;
    return initWithSpriteFrame(SpriteFrame::create(texture));
}

// The batch check comes before any field changes, so a refused frame leaves the sprite exactly as
// it was. A null frame is ignored.
void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    if (batch_ && frame->getTexture() != texture_.get()) {
        ENG_LOGE("Sprite: a frame of another picture cannot be shown inside a batch node; kept the old one");
        return;
    }
    frame_ = frame;
    texture_ = frame->getTexture();
    offset_ = frame->getOffset();
    setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
}

void Sprite::setSpriteFrame(std::string_view name) {
    SpriteFrame* f = SpriteFrameCache::instance().getSpriteFrameByName(name);
    if (!f) {
        ENG_LOGE("Sprite: no sprite frame named %.*s", int(name.size()), name.data());
        return;
    }
    setSpriteFrame(f);
}

// Compares by value, so two frame objects cut from the same place count as the same frame.
bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    return frame && frame->getTexture() == texture_.get() && frame->getRect() == rect_ &&
           frame->isRotated() == rotated_ && frame->getOffset() == offset_;
}

// Swaps the picture and nothing else: rect_, rotated_ and offset_ still describe the old layout,
// so a picture laid out differently needs setTextureRect as well.
void Sprite::setTexture(Texture* texture) {
    if (batch_ && texture != texture_.get()) {
        ENG_LOGE("Sprite: the picture of a sprite in a batch node cannot change");
        return;
    }
    texture_ = texture;
}

// The rectangle's size is the upright one even when the frame is stored turned. The content size
// is that of the untrimmed picture, so trimming does not move the anchor or the children.
void Sprite::setTextureRect(const Rect& rect, bool rotated, Size untrimmedSize) {
    rect_ = rect;
    rotated_ = rotated;
    setContentSize(untrimmedSize);
}

void Sprite::addChild(Node* child, int zOrder, int tag) {
    if (batch_) {
        auto* s = dynamic_cast<Sprite*>(child);
        if (!s || s->getTexture() != texture_.get()) {
            ENG_LOGE("Sprite: a child of a sprite in a batch node must be a sprite of the same picture; refused");
            return;
        }
        Node::addChild(child, zOrder, tag);
        // Set after the child is linked; setBatchNode also reaches the sprites already below it.
        s->setBatchNode(batch_);
        return;
    }
    Node::addChild(child, zOrder, tag);
}

void Sprite::removeChild(Node* child, bool cleanup) {
    // The parent is tested before Node::removeChild undoes the link. With batch_ cleared the
    // sprite draws itself again wherever it goes next.
    if (auto* s = dynamic_cast<Sprite*>(child); s && batch_ && s->getParent() == this) s->setBatchNode(nullptr);
    Node::removeChild(child, cleanup);
}

void Sprite::removeAllChildren(bool cleanup) {
    if (batch_)
        for (Node* c : children_)
            if (auto* s = dynamic_cast<Sprite*>(c)) s->setBatchNode(nullptr);
    Node::removeAllChildren(cleanup);
}

// Passes the batch down the subtree, since a grandchild left with the old value would be drawn
// twice or not at all.
void Sprite::setBatchNode(SpriteBatchNode* batch) {
    batch_ = batch;
    for (Node* c : children_)
        if (auto* s = dynamic_cast<Sprite*>(c)) s->setBatchNode(batch);
}

void Sprite::buildQuad(const Affine& t, float parentOpacity, Quad& q) const {
    Size content = contentSize_;
    float w = rect_.size.width, h = rect_.size.height;
    // Where the stored pixels sit in the untrimmed picture, y up.
    float x0 = (content.width - w) * 0.5f + offset_.x;
    float y0 = (content.height - h) * 0.5f + offset_.y;
    // A 100 by 80 picture trimmed to 60 by 40 with offset (5, -10) starts at x0 = 20 + 5 = 25 and
    // y0 = 20 - 10 = 10. Flipped in x it starts at 100 - 25 - 60 = 15, so the trimmed margins are
    // mirrored too.
    if (flipX_) x0 = content.width - x0 - w;
    if (flipY_) y0 = content.height - y0 - h;
    float x1 = x0 + w, y1 = y0 + h;
    q.setPositions(t.apply({x0, y0}), t.apply({x1, y0}), t.apply({x0, y1}), t.apply({x1, y1}));

    // Without a texture the divisors stay 1, which avoids dividing by zero below.
    float tw = 1.f, th = 1.f;
    if (texture_) {
        tw = float(texture_->getPixelsWide());
        th = float(texture_->getPixelsHigh());
    }
    // Corners of the picture (left, right, top, bottom as seen) mapped to texture coordinates.
    Quad::Corners uv;
    if (!rotated_) {
        float l = rect_.origin.x / tw, r = (rect_.origin.x + w) / tw;
        float top = rect_.origin.y / th, bot = (rect_.origin.y + h) / th;
        uv = {{l, top}, {r, top}, {l, bot}, {r, bot}};
    } else {
        // Stored turned clockwise: h wide and w high in the texture.
        float l = rect_.origin.x / tw, r = (rect_.origin.x + h) / tw;
        float top = rect_.origin.y / th, bot = (rect_.origin.y + w) / th;
        // A 60 by 40 frame at (0, 0) fills 40 by 60 texels here. Its top edge as seen runs down
        // the right side of that block, from (40, 0) to (40, 60).
        uv = {{r, top}, {r, bot}, {l, top}, {l, bot}};
    }
    if (flipX_) uv.flipX();
    if (flipY_) uv.flipY();
    q.setTexCoords(uv);

    // Opacity 128 under a parent opacity of 0.5 gives about 0.25. The colour is premultiplied once
    // and copied, as the four corners share it.
    float alpha = float(opacity_) / 255.f * parentOpacity;
    setPremultipliedColor(q.bl, color_, alpha);
    q.br.r = q.tl.r = q.tr.r = q.bl.r;
    q.br.g = q.tl.g = q.tr.g = q.bl.g;
    q.br.b = q.tl.b = q.tr.b = q.bl.b;
    q.br.a = q.tl.a = q.tr.a = q.bl.a;
}

namespace {
// The point of a quad at (s, t) of its width and height, from its bottom-left corner, with the
// texture coordinates and colour there.
Vertex along(const Quad& q, float s, float t) {
    // Plain interpolation is exact because buildQuad makes an affine image of a rectangle. The
    // colour comes from one corner, since all four are equal.
    Vertex v = q.bl;
    v.x = q.bl.x + (q.br.x - q.bl.x) * s + (q.tl.x - q.bl.x) * t;
    v.y = q.bl.y + (q.br.y - q.bl.y) * s + (q.tl.y - q.bl.y) * t;
    v.u = q.bl.u + (q.br.u - q.bl.u) * s + (q.tl.u - q.bl.u) * t;
    v.v = q.bl.v + (q.br.v - q.bl.v) * s + (q.tl.v - q.bl.v) * t;
    return v;
}
Quad part(const Quad& q, float s0, float t0, float s1, float t1) {
    return Quad{along(q, s0, t0), along(q, s1, t0), along(q, s0, t1), along(q, s1, t1)};
}
}  // namespace

void Sprite::draw(Renderer& renderer, const Affine& transform, float opacity) {
    if (!texture_ || batch_) return;
    Quad q;
    buildQuad(transform, opacity, q);
    // A whole picture with an empty middle (the HUD's frame around the room) is drawn as the
    // four bands around it: the same pixels, without blending a third of a screen of nothing.
    const Rect& hole = texture_->getClearInterior();
    const float tw = float(texture_->getPixelsWide()), th = float(texture_->getPixelsHigh());
    // The hole is measured in texels of the whole upright picture, so a turned, flipped or partial
    // sprite takes the single quad at the end.
    if (hole.size.width > 0 && !rotated_ && !flipX_ && !flipY_ && rect_.origin == Vec2() &&
        rect_.size == Size(tw, th)) {
        // With a 400 by 200 picture and a hole over columns 100 to 300 and rows 40 to 120, s runs
        // from 0.25 to 0.75 and t from 1 - 120/200 = 0.4 to 1 - 40/200 = 0.8.
        const float s0 = hole.getMinX() / tw, s1 = hole.getMaxX() / tw;
        const float t0 = 1.f - hole.getMaxY() / th, t1 = 1.f - hole.getMinY() / th;  // t runs up
        // Where the picture is opaque (outside its see-through texels, one texel further so that
        // filtering never reaches them) it needs no blending; the ring between that and the hole does.
        const Rect& see = texture_->getSeeThroughBounds();
        const float x0 = std::max(0.f, see.getMinX() - 1), x1 = std::min(tw, see.getMaxX() + 1);
        const float y0 = std::max(0.f, see.getMinY() - 1), y1 = std::min(th, see.getMaxY() + 1);
        // Blending can be left out only at full alpha. The widened see-through box must also
        // enclose the hole, or the ring's quads would turn inside out.
        if (Renderer::isFillSaving() && q.bl.a == 255 && see.size.width > 0 && x0 <= hole.getMinX() &&
            x1 >= hole.getMaxX() && y0 <= hole.getMinY() && y1 >= hole.getMaxY()) {
            const float a0 = x0 / tw, a1 = x1 / tw, b0 = 1.f - y1 / th, b1 = 1.f - y0 / th;
            // Bottom, top, left and right, as in the ring and the bands below. The parts meet
            // without overlapping, so no pixel is blended twice.
            const Quad opaque[4] = {part(q, 0, 0, 1, b0), part(q, 0, b1, 1, 1), part(q, 0, b0, a0, b1),
                                    part(q, a1, b0, 1, b1)};
            const Quad ring[4] = {part(q, a0, b0, a1, t0), part(q, a0, t1, a1, b1), part(q, a0, t0, s0, t1),
                                  part(q, s1, t0, a1, t1)};
            // The opaque flag differs between these two calls, so the renderer flushes between
            // them: an extra draw in exchange for less blending.
            renderer.drawQuads(texture_.get(), blend_, opaque, 4, true);
            renderer.drawQuads(texture_.get(), blend_, ring, 4);
            return;
        }
        const Quad bands[4] = {part(q, 0, 0, 1, t0), part(q, 0, t1, 1, 1), part(q, 0, t0, s0, t1),
                               part(q, s1, t0, 1, t1)};
        renderer.drawQuads(texture_.get(), blend_, bands, 4);
        return;
    }
    renderer.drawQuads(texture_.get(), blend_, &q, 1);
}

// ---- SpriteBatchNode ----

SpriteBatchNode* SpriteBatchNode::create(std::string_view file, size_t capacity) {
    Texture* t = TextureCache::instance().addImage(file);
    if (!t) {
        ENG_LOGE("SpriteBatchNode: picture %.*s cannot be loaded", int(file.size()), file.data());
        return nullptr;
    }
    return createWithTexture(t, capacity);
}

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture* texture, size_t capacity) {
    return createAutoreleased<SpriteBatchNode>(texture, capacity);
}

bool SpriteBatchNode::init(Texture* texture, size_t capacity) {
    if (!texture) return false;
    texture_ = texture;
    // The capacity is a hint for the first allocation, held between 1 and one draw's worth; the
    // vector still grows past it.
    quads_.reserve(std::max<size_t>(1, std::min<size_t>(capacity, Renderer::kMaxQuadsPerDraw)));
    return true;
}

// Sprites held elsewhere can outlive the batch, and with batch_ still set their draw would stay
// silent.
SpriteBatchNode::~SpriteBatchNode() {
    for (Node* c : children_)
        if (auto* s = dynamic_cast<Sprite*>(c)) s->setBatchNode(nullptr);
}

void SpriteBatchNode::addChild(Node* child, int zOrder, int tag) {
    auto* s = dynamic_cast<Sprite*>(child);
    if (!s) {
        ENG_LOGE("SpriteBatchNode: only sprites can join a batch node; refused");
        return;
    }
    if (s->getTexture() != texture_.get()) {
        ENG_LOGE("SpriteBatchNode: a sprite of another picture cannot join this batch node; refused");
        return;
    }
    // A direct child of this batch passes on to Node::addChild. One nested under another sprite
    // has a different parent and must be removed from it first.
    if (s->getBatchNode() && s->getParent() != this) {
        ENG_LOGE("SpriteBatchNode: the sprite is already drawn by another batch node; refused");
        return;
    }
    Node::addChild(child, zOrder, tag);
    s->setBatchNode(this);
}

void SpriteBatchNode::removeChild(Node* child, bool cleanup) {
    if (auto* s = dynamic_cast<Sprite*>(child); s && s->getParent() == this) s->setBatchNode(nullptr);
    Node::removeChild(child, cleanup);
}

void SpriteBatchNode::removeAllChildren(bool cleanup) {
    for (Node* c : children_)
        if (auto* s = dynamic_cast<Sprite*>(c)) s->setBatchNode(nullptr);
    Node::removeAllChildren(cleanup);
}

// Walks depth first and appends quads in painting order: children with negative z, the sprite
// itself, then the other children. An invisible node hides its whole subtree.
void SpriteBatchNode::collect(Node* node, const Affine& parentTransform, float parentOpacity) {
    if (!node->isVisible()) return;
    auto* s = dynamic_cast<Sprite*>(node);
    if (!s) return;  // only sprites get in; see addChild
    Affine t = parentTransform * node->getNodeToParentTransform();
    // What the children inherit. The sprite's own quad gets parentOpacity instead, because
    // buildQuad multiplies its opacity in; passing childOpacity there would count it twice.
    float childOpacity =
        node->isCascadeOpacityEnabled() ? parentOpacity * (float(node->getOpacity()) / 255.f) : parentOpacity;
    const auto& kids = node->getChildren();
    size_t i = 0;
    // This split relies on the children being in ascending z order.
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) collect(kids[i], t, childOpacity);
    // The slot is taken after the recursion above, which may have grown the vector, and filled
    // before the next growth could move it.
    quads_.emplace_back();
    s->buildQuad(t, parentOpacity, quads_.back());
    for (; i < kids.size(); ++i) collect(kids[i], t, childOpacity);
}

// Rebuilds the quads on each visit and sends them in one drawQuads call. The children's own draw
// is not used, and clear keeps the vector's storage for the next frame.
void SpriteBatchNode::visit(Renderer& renderer, const Affine& parentTransform, float parentOpacity) {
    if (!visible_) return;
    Affine t = parentTransform * getNodeToParentTransform();
    float childOpacity = cascadeOpacity_ ? parentOpacity * (float(opacity_) / 255.f) : parentOpacity;
    quads_.clear();
    for (Node* c : children_) collect(c, t, childOpacity);
    renderer.drawQuads(texture_.get(), blend_, quads_.data(), quads_.size());
}

}  // namespace eng
