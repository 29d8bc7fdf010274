#include "engine/render/FrameDamage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/Texture.h"

namespace eng {

PixelBox PixelBox::united(const PixelBox& o) const {
    if (empty()) return o;
    if (o.empty()) return *this;
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

PixelBox PixelBox::intersected(const PixelBox& o) const {
    PixelBox b{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    return b.empty() ? PixelBox{} : b;
}

namespace {

float scaleX(const Viewport& v) { return v.designSize.width > 0 ? float(v.width) / v.designSize.width : 1.f; }
float scaleY(const Viewport& v) { return v.designSize.height > 0 ? float(v.height) / v.designSize.height : 1.f; }

// Pixels past the drawable never show.
PixelBox onDrawable(PixelBox b, const Viewport& v) { return b.intersected({0, 0, v.drawableWidth, v.drawableHeight}); }

bool sameQuad(const Quad& a, const Quad& b) { return std::memcmp(&a, &b, sizeof(Quad)) == 0; }

bool sameDraw(const FrameRecord& fa, const RecordedDraw& a, const FrameRecord& fb, const RecordedDraw& b) {
    return a.sameState(b) && a.count == b.count &&
           std::memcmp(&fa.quads[a.first], &fb.quads[b.first], a.count * sizeof(Quad)) == 0;
}

// Adds a box to at most `maxBoxes`: into one it lies close to (merging costs fewer pixels than
// a pass of its own would), else on its own while there is room, else into the one it grows least.
void addBox(std::vector<PixelBox>& boxes, PixelBox b, size_t maxBoxes) {
    if (b.empty()) return;
    // A pass of its own costs about what a square of this many pixels does.
    constexpr long kPassCost = 64 * 64;
    for (;;) {
        size_t best = boxes.size();
        long bestGrowth = 0;
        for (size_t i = 0; i < boxes.size(); ++i) {
            const long growth = boxes[i].united(b).area() - boxes[i].area();
            if (best == boxes.size() || growth < bestGrowth) best = i, bestGrowth = growth;
        }
        if (best == boxes.size() || (bestGrowth > b.area() + kPassCost && boxes.size() < maxBoxes)) {
            boxes.push_back(b);
            return;
        }
        // The grown box may now reach another: take it out and add the two as one.
        b = boxes[best].united(b);
        boxes.erase(boxes.begin() + long(best));
    }
}

}  // namespace

PixelBox pixelBoxOf(const Quad& q, const Viewport& v) {
    const float sx = scaleX(v), sy = scaleY(v);
    const float x0 = std::min({q.bl.x, q.br.x, q.tl.x, q.tr.x}), x1 = std::max({q.bl.x, q.br.x, q.tl.x, q.tr.x});
    const float y0 = std::min({q.bl.y, q.br.y, q.tl.y, q.tr.y}), y1 = std::max({q.bl.y, q.br.y, q.tl.y, q.tr.y});
    if (!(x0 <= x1 && y0 <= y1)) return {};  // not a number
    auto px = [](float f, bool up) {
        const float r = up ? std::ceil(f) + 1.f : std::floor(f) - 1.f;
        return int(std::clamp(r, -1e6f, 1e6f));
    };
    return onDrawable(
        {px(v.x + x0 * sx, false), px(v.y + y0 * sy, false), px(v.x + x1 * sx, true), px(v.y + y1 * sy, true)}, v);
}

PixelBox pixelBoxOf(const Rect& clip, const Viewport& v) {
    const float sx = scaleX(v), sy = scaleY(v);
    return onDrawable({v.x + int(std::floor(clip.getMinX() * sx)), v.y + int(std::floor(clip.getMinY() * sy)),
                       v.x + int(std::ceil(clip.getMaxX() * sx)), v.y + int(std::ceil(clip.getMaxY() * sy))},
                      v);
}

void FrameRecord::reset(const Viewport& v) {
    draws.clear();
    quads.clear();
    viewport = v;
}

void FrameRecord::add(Texture* texture, BlendFunc blend, const std::optional<Rect>& clip, bool opaqueTexels,
                      const Quad* q, size_t count) {
    RecordedDraw d;
    d.texture = texture;
    d.textureSerial = texture ? texture->serial() : 0;
    d.blend = blend;
    d.clip = clip;
    d.opaqueTexels = opaqueTexels;
    d.first = uint32_t(quads.size());
    d.count = uint32_t(count);
    quads.insert(quads.end(), q, q + count);
    for (size_t i = 0; i < count; ++i) d.box = d.box.united(pixelBoxOf(q[i], viewport));
    if (clip) d.box = d.box.intersected(pixelBoxOf(*clip, viewport));
    draws.push_back(d);
}

bool FrameRecord::sameSetting(const FrameRecord& o) const {
    const Viewport &a = viewport, &b = o.viewport;
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height &&
           a.drawableWidth == b.drawableWidth && a.drawableHeight == b.drawableHeight && a.designSize == b.designSize &&
           clearColor == o.clearColor && fillSaving == o.fillSaving;
}

std::vector<PixelBox> damageBetween(const FrameRecord& was, const FrameRecord& now, size_t maxBoxes) {
    std::vector<PixelBox> boxes;
    const size_t n = was.draws.size(), m = now.draws.size();
    // Draws alike at the start and at the end; what lies between changed.
    size_t head = 0;
    while (head < n && head < m && sameDraw(was, was.draws[head], now, now.draws[head])) ++head;
    size_t tail = 0;
    while (tail < n - head && tail < m - head && sameDraw(was, was.draws[n - 1 - tail], now, now.draws[m - 1 - tail]))
        ++tail;
    const size_t wasMiddle = n - head - tail, nowMiddle = m - head - tail;
    for (size_t k = 0; k < std::max(wasMiddle, nowMiddle); ++k) {
        const RecordedDraw* a = k < wasMiddle ? &was.draws[head + k] : nullptr;
        const RecordedDraw* b = k < nowMiddle ? &now.draws[head + k] : nullptr;
        if (a && b && wasMiddle == nowMiddle && a->sameState(*b)) {
            // The same kind of draw: only its quads that moved or changed, where they were and are.
            const PixelBox clip = a->clip ? pixelBoxOf(*a->clip, now.viewport) : PixelBox{0, 0, 1 << 30, 1 << 30};
            const uint32_t common = std::min(a->count, b->count);
            for (uint32_t i = 0; i < common; ++i) {
                const Quad &qa = was.quads[a->first + i], &qb = now.quads[b->first + i];
                if (sameQuad(qa, qb)) continue;
                addBox(boxes, pixelBoxOf(qa, was.viewport).intersected(clip), maxBoxes);
                addBox(boxes, pixelBoxOf(qb, now.viewport).intersected(clip), maxBoxes);
            }
            for (uint32_t i = common; i < a->count; ++i)
                addBox(boxes, pixelBoxOf(was.quads[a->first + i], was.viewport).intersected(clip), maxBoxes);
            for (uint32_t i = common; i < b->count; ++i)
                addBox(boxes, pixelBoxOf(now.quads[b->first + i], now.viewport).intersected(clip), maxBoxes);
            continue;
        }
        if (a) addBox(boxes, a->box, maxBoxes);
        if (b) addBox(boxes, b->box, maxBoxes);
    }
    return boxes;
}

}  // namespace eng
