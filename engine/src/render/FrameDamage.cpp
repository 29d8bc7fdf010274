/*
 * Works out which pixels differ between two recorded frames, as a few boxes. A FrameRecord is
 * reset with a viewport and then takes the frame's draws in order, each with a copy of its quads
 * and a pixel box. damageBetween() skips the draws that match at the start and end of both
 * records, marks the pixels of the others in a coarse grid, and has the grid cut into boxes. It
 * does not compare viewports, clear colours or the like: sameSetting() does, and should be asked
 * first.
 */
#include "engine/render/FrameDamage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/Texture.h"

namespace eng {

// An empty box adds nothing; without these tests its zeros would pull the result towards the
// origin.
PixelBox PixelBox::united(const PixelBox& o) const {
    if (empty()) return o;
    if (o.empty()) return *this;
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

PixelBox PixelBox::intersected(const PixelBox& o) const {
    // Boxes that do not meet give crossed edges: 0 to 10 with 20 to 30 gives 20 to 10. That is
    // returned as the default box.
    PixelBox b{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    return b.empty() ? PixelBox{} : b;
}

namespace {

// Pixels per design unit; a design size of zero gives 1 instead of a division by zero.
float scaleX(const Viewport& v) { return v.designSize.width > 0 ? float(v.width) / v.designSize.width : 1.f; }
float scaleY(const Viewport& v) { return v.designSize.height > 0 ? float(v.height) / v.designSize.height : 1.f; }

// Pixels past the drawable never show.
PixelBox onDrawable(PixelBox b, const Viewport& v) { return b.intersected({0, 0, v.drawableWidth, v.drawableHeight}); }

// A comparison of bytes: 0.0 and -0.0 count as different, which at worst redraws a little more.
bool sameQuad(const Quad& a, const Quad& b) { return std::memcmp(&a, &b, sizeof(Quad)) == 0; }

bool sameDraw(const FrameRecord& fa, const RecordedDraw& a, const FrameRecord& fb, const RecordedDraw& b) {
    // The counts are compared first, so the byte comparison cannot run past the shorter draw.
    return a.sameState(b) && a.count == b.count &&
           std::memcmp(&fa.quads[a.first], &fb.quads[b.first], a.count * sizeof(Quad)) == 0;
}

// The changed pixels, marked in cells of a coarse grid, and split into a few boxes around them.
class ChangedCells {
public:
    static constexpr int kCell = kDamageCell;

    ChangedCells(int width, int height)
        : width_(std::max(0, width)),
          height_(std::max(0, height)),
          cols_((width_ + kCell - 1) / kCell),
          rows_((height_ + kCell - 1) / kCell),
          marks_(size_t(cols_) * size_t(rows_)) {}

    // Most of the drawable changed: it is drawn whole, and what else changed need not be marked.
    bool full() const { return markedCells_ * 5 > long(marks_.size()) * 4; }

    void mark(const PixelBox& b) {
        // Once full, neither the marks nor bounds_ grow any more, which is why boxes() then
        // answers with the whole drawable.
        if (b.empty() || full()) return;
        // The far edges round up to whole cells and are exclusive. With cells of 16 pixels, for
        // instance, x from 10 to 33 would mark cells 0, 1 and 2.
        const int cx1 = std::min(cols_, (b.x1 + kCell - 1) / kCell), cy1 = std::min(rows_, (b.y1 + kCell - 1) / kCell);
        for (int y = std::max(0, b.y0 / kCell); y < cy1; ++y)
            for (int x = std::max(0, b.x0 / kCell); x < cx1; ++x) {
                uint8_t& m = marks_[size_t(y) * size_t(cols_) + size_t(x)];
                // A cell counts once, however many boxes touch it.
                markedCells_ += !m;
                m = 1;
            }
        any_ = true;
        bounds_ = bounds_.united(b);
    }

    // At most `maxBoxes` boxes holding every marked cell: the bounds of them all, split again
    // and again where a cut leaves the most unmarked cells out, while a cut saves more than a
    // pass of its own costs.
    std::vector<PixelBox> boxes(size_t maxBoxes) const {
        std::vector<Cells> parts;
        if (!any_ || maxBoxes == 0) return {};
        if (full()) return {PixelBox{0, 0, width_, height_}};
        parts.push_back(shrunk({0, 0, cols_, rows_}));
        std::vector<bool> done(1, false);
        while (parts.size() < maxBoxes) {
            size_t worst = parts.size();
            long worstWaste = 0;
            for (size_t i = 0; i < parts.size(); ++i) {
                // The unmarked cells the part would redraw for nothing. A part without any is
                // never picked, and the loop ends when no part is left to pick.
                const long waste = parts[i].area() - marked(parts[i]);
                if (!done[i] && waste > worstWaste) worst = i, worstWaste = waste;
            }
            if (worst == parts.size()) break;
            Cells first, second;
            // A pass costs about what this many cells of fill do.
            constexpr long kPassCells = 16;
            // With a part of 100 cells, a cut into 40 and 45 costs 101 with the extra pass and is
            // refused, while 40 and 40 costs 96 and is made.
            if (!bestCut(parts[worst], first, second) ||
                first.area() + second.area() + kPassCells >= parts[worst].area()) {
                // Without this the same part would be picked again for ever; others may still be
                // worth cutting.
                done[worst] = true;
                continue;
            }
            // The first half takes the part's place and the second goes to the end, so parts and
            // done keep matching indexes.
            parts[worst] = first;
            done[worst] = false;
            parts.push_back(second);
            done.push_back(false);
        }
        // Cells reach past what changed; clipping to bounds_ brings the outermost edges back to
        // the pixel.
        std::vector<PixelBox> out;
        for (const Cells& c : parts)
            out.push_back(PixelBox{c.x0 * kCell, c.y0 * kCell, c.x1 * kCell, c.y1 * kCell}.intersected(bounds_));
        return out;
    }

private:
    // A rectangle in cells, with x1 and y1 exclusive.
    struct Cells {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        long area() const { return x1 > x0 && y1 > y0 ? long(x1 - x0) * long(y1 - y0) : 0; }
    };

    bool at(int x, int y) const { return marks_[size_t(y) * size_t(cols_) + size_t(x)] != 0; }

    long marked(const Cells& c) const {
        long n = 0;
        for (int y = c.y0; y < c.y1; ++y)
            for (int x = c.x0; x < c.x1; ++x) n += at(x, y);
        return n;
    }

    // The bounds of the marked cells inside `c` (empty when there are none).
    Cells shrunk(const Cells& c) const {
        // Starts inside out, so the first marked cell sets all four edges; with none the area
        // stays 0.
        Cells b{c.x1, c.y1, c.x0, c.y0};
        for (int y = c.y0; y < c.y1; ++y)
            for (int x = c.x0; x < c.x1; ++x)
                if (at(x, y)) b = {std::min(b.x0, x), std::min(b.y0, y), std::max(b.x1, x + 1), std::max(b.y1, y + 1)};
        return b.area() > 0 ? b : Cells{};
    }

    // The cut across or along `c` whose two sides, each shrunk to its marked cells, hold the
    // fewest cells. False when no cut leaves both sides something.
    bool bestCut(const Cells& c, Cells& first, Cells& second) const {
        long best = -1;
        for (bool across : {true, false}) {
            // Along the cut's axis, the marked extent of each line of cells (across: each column).
            const int from = across ? c.x0 : c.y0, to = across ? c.x1 : c.y1;
            const int lo0 = across ? c.y0 : c.x0, hi0 = across ? c.y1 : c.x1;
            const size_t n = size_t(to - from);
            // Each line starts with its ends crossed, so one without marked cells keeps lo >= hi
            // and grow() skips it.
            std::vector<int> lo(n, hi0), hi(n, lo0);
            for (int y = c.y0; y < c.y1; ++y)
                for (int x = c.x0; x < c.x1; ++x)
                    if (at(x, y)) {
                        const size_t i = size_t(across ? x - from : y - from);
                        const int v = across ? y : x;
                        lo[i] = std::min(lo[i], v);
                        hi[i] = std::max(hi[i], v + 1);
                    }
            // The bounds of the lines before each cut, and of those from it on.
            std::vector<Cells> before(n + 1), after(n + 1);
            auto grow = [&](Cells& b, size_t i) {
                if (lo[i] >= hi[i]) return;
                const int line = from + int(i);
                // The first line replaces the empty box, whose zeros would otherwise be joined in
                // as a corner.
                if (b.area() == 0 && b.x1 <= b.x0) b = {line, lo[i], line + 1, hi[i]};
                else b = {std::min(b.x0, line), std::min(b.y0, lo[i]), std::max(b.x1, line + 1), std::max(b.y1, hi[i])};
            };
            for (size_t i = 0; i < n; ++i) {
                before[i + 1] = before[i];
                grow(before[i + 1], i);
            }
            for (size_t i = n; i-- > 0;) {
                after[i] = after[i + 1];
                grow(after[i], i);
            }
            // Both sides get at least one line. Of equal cuts the first wins: with only columns 0
            // and 9 marked in a single row, each cut costs 2 and the one after column 0 is kept.
            for (size_t cut = 1; cut < n; ++cut) {
                Cells a = before[cut], b = after[cut];
                if (a.area() == 0 || b.area() == 0) continue;
                if (!across) a = {a.y0, a.x0, a.y1, a.x1}, b = {b.y0, b.x0, b.y1, b.x1};  // lines were rows
                const long cost = a.area() + b.area();
                if (best < 0 || cost < best) best = cost, first = a, second = b;
            }
        }
        return best >= 0;
    }

    // Declared in this order because members are initialised in it: the cell counts use the sizes,
    // and marks_ uses the cell counts.
    int width_, height_, cols_, rows_;
    std::vector<uint8_t> marks_;
    bool any_ = false;
    long markedCells_ = 0;
    PixelBox bounds_;  // of everything marked, to the pixel
};

}  // namespace

PixelBox pixelBoxOf(const Quad& q, const Viewport& v) {
    const float sx = scaleX(v), sy = scaleY(v);
    const float x0 = std::min({q.bl.x, q.br.x, q.tl.x, q.tr.x}), x1 = std::max({q.bl.x, q.br.x, q.tl.x, q.tr.x});
    const float y0 = std::min({q.bl.y, q.br.y, q.tl.y, q.tr.y}), y1 = std::max({q.bl.y, q.br.y, q.tl.y, q.tr.y});
    if (!(x0 <= x1 && y0 <= y1)) return {};  // not a number
    auto px = [](float f, bool up) {
        // Rounded outward with one pixel to spare: 10.2 to 20.7 becomes 9 to 22.
        const float r = up ? std::ceil(f) + 1.f : std::floor(f) - 1.f;
        // Clamped while still a float, since converting one outside int's range is undefined.
        return int(std::clamp(r, -1e6f, 1e6f));
    };
    return onDrawable(
        {px(v.x + x0 * sx, false), px(v.y + y0 * sy, false), px(v.x + x1 * sx, true), px(v.y + y1 * sy, true)}, v);
}

// Rounds outward too, but without the spare pixel a quad gets.
PixelBox pixelBoxOf(const Rect& clip, const Viewport& v) {
    const float sx = scaleX(v), sy = scaleY(v);
    return onDrawable({v.x + int(std::floor(clip.getMinX() * sx)), v.y + int(std::floor(clip.getMinY() * sy)),
                       v.x + int(std::ceil(clip.getMaxX() * sx)), v.y + int(std::ceil(clip.getMaxY() * sy))},
                      v);
}

// Must come before add(), which works out pixel boxes with this viewport. The vectors keep their
// memory for the next frame, and the clear colour and fillSaving are left as they were.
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
    // An index, not a pointer, because quads may move in memory as it grows.
    d.first = uint32_t(quads.size());
    d.count = uint32_t(count);
    quads.insert(quads.end(), q, q + count);
    // The bounds of every corner, then their pixels once.
    if (count > 0) {
        // A copy whose corners are replaced below, so that the whole run needs one conversion to
        // pixels. A draw without quads keeps its default box.
        Quad bounds = q[0];
        float x0 = q[0].bl.x, x1 = x0, y0 = q[0].bl.y, y1 = y0;
        for (size_t i = 0; i < count; ++i)
            for (const Vertex* v : {&q[i].bl, &q[i].br, &q[i].tl, &q[i].tr}) {
                x0 = std::min(x0, v->x), x1 = std::max(x1, v->x);
                y0 = std::min(y0, v->y), y1 = std::max(y1, v->y);
            }
        bounds.setPositions({x0, y0}, {x1, y0}, {x0, y1}, {x1, y1});
        d.box = pixelBoxOf(bounds, viewport);
    }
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
    ChangedCells changed(now.viewport.drawableWidth, now.viewport.drawableHeight);
    const size_t n = was.draws.size(), m = now.draws.size();
    // Draws alike at the start and at the end; what lies between changed.
    size_t head = 0;
    while (head < n && head < m && sameDraw(was, was.draws[head], now, now.draws[head])) ++head;
    // Limited to what the head left over, so no draw is matched twice: going from A to A A, the
    // head takes one A, the tail none, and one new draw remains.
    size_t tail = 0;
    while (tail < n - head && tail < m - head && sameDraw(was, was.draws[n - 1 - tail], now, now.draws[m - 1 - tail]))
        ++tail;
    const size_t wasMiddle = n - head - tail, nowMiddle = m - head - tail;
    for (size_t k = 0; k < std::max(wasMiddle, nowMiddle) && !changed.full(); ++k) {
        const RecordedDraw* a = k < wasMiddle ? &was.draws[head + k] : nullptr;
        const RecordedDraw* b = k < nowMiddle ? &now.draws[head + k] : nullptr;
        // Draws are paired by position only when both middles are equally long. Otherwise one was
        // added or removed, pairs may not belong together, and whole boxes are marked below.
        if (a && b && wasMiddle == nowMiddle && a->sameState(*b)) {
            // The same kind of draw: only its quads that moved or changed, where they were and are.
            const PixelBox clip = a->clip ? pixelBoxOf(*a->clip, now.viewport) : PixelBox{0, 0, 1 << 30, 1 << 30};
            // A draw may have gained or lost quads; those beyond the common count are marked in
            // the two loops after this one.
            const uint32_t common = std::min(a->count, b->count);
            for (uint32_t i = 0; i < common && !changed.full(); ++i) {
                const Quad &qa = was.quads[a->first + i], &qb = now.quads[b->first + i];
                if (sameQuad(qa, qb)) continue;
                // The old place needs redrawing to uncover what lay beneath, the new one to show
                // the quad.
                changed.mark(pixelBoxOf(qa, was.viewport).intersected(clip));
                changed.mark(pixelBoxOf(qb, now.viewport).intersected(clip));
            }
            for (uint32_t i = common; i < a->count; ++i)
                changed.mark(pixelBoxOf(was.quads[a->first + i], was.viewport).intersected(clip));
            for (uint32_t i = common; i < b->count; ++i)
                changed.mark(pixelBoxOf(now.quads[b->first + i], now.viewport).intersected(clip));
            continue;
        }
        // Either may be missing when the middles differ in length; the draw that is there marks
        // its whole box.
        if (a) changed.mark(a->box);
        if (b) changed.mark(b->box);
    }
    // Empty when nothing visible changed.
    return changed.boxes(maxBoxes);
}

}  // namespace eng
