/*
 * Draws vector shapes into a float pixel buffer. Path methods flatten curves into point lists;
 * fill and stroke pass these to rasterise, which returns a box of coverage values, and composite
 * scales them by the top clip mask and blends the paint in. The buffer holds colour premultiplied
 * by alpha, while get, set and blend work with straight alpha. The transform is applied to points
 * when a shape is drawn, not when its path is built, so it has to be set before the drawing call.
 * Pair save with restore and pushClip with popClip, or later shapes inherit the state.
 */
#include "Canvas.h"

#include <algorithm>

namespace art {

namespace {
// A sub-row adds at most a fifth to a pixel, so the coverage along a horizontal edge moves in
// steps of 0.2.
constexpr int kSubRows = 5;  // sub-scanlines per pixel row; horizontal coverage is exact
constexpr float kPi = 3.14159265358979f;

float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Appends the points for t = 1/16 up to 1 and leaves out p0, which the contour already ends with.
// The points are taken by value because cubicTo passes the last element of the same vector, which
// push_back may reallocate.
void flattenCubic(std::vector<Pt>& out, Pt p0, Pt p1, Pt p2, Pt p3) {
    const int n = 16;
    for (int i = 1; i <= n; ++i) {
        float t = float(i) / n, u = 1 - t;
        float a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        out.push_back({a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y});
    }
}

// Shoelace sum: (0,0), (1,0), (1,1), (0,1) gives +1 and the reverse order -1. Only the sign
// matters to stroke.
float signedArea(const std::vector<Pt>& c) {
    float s = 0;
    for (size_t i = 0; i < c.size(); ++i) {
        const Pt& a = c[i];
        const Pt& b = c[(i + 1) % c.size()];
        s += a.x * b.y - b.x * a.y;
    }
    return s * 0.5f;
}
}  // namespace

Color rgb(uint32_t hex, float a) {
    return {((hex >> 16) & 255) / 255.f, ((hex >> 8) & 255) / 255.f, (hex & 255) / 255.f, a};
}
Color mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
Color shade(Color c, float k) {
    if (k <= 1) return {c.r * k, c.g * k, c.b * k, c.a};
    float t = clamp01(k - 1);
    return {c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, c.a};
}

// The product applies o first and this transform second. As translate, rotate and scale multiply
// on the right, the latest call acts on the points first, inside the transforms set before it.
Affine Affine::operator*(const Affine& o) const {
    return {a * o.a + b * o.d, a * o.b + b * o.e, a * o.c + b * o.f + c,
            d * o.a + e * o.d, d * o.b + e * o.e, d * o.c + e * o.f + f};
}

Path& Path::moveTo(float x, float y) {
    contours_.push_back({{x, y}});
    return *this;
}
Path& Path::lineTo(float x, float y) {
    if (contours_.empty()) return moveTo(x, y);
    contours_.back().push_back({x, y});
    return *this;
}
// Rewrites the quadratic as the same curve in cubic form, with control points two thirds of the
// way from each end to the given one. Ends at 0 and 6 with control 3 give 2 and 4.
Path& Path::quadTo(float cx, float cy, float x, float y) {
    if (contours_.empty()) return moveTo(x, y);
    Pt p0 = contours_.back().back();
    Pt c1{p0.x + 2.f / 3 * (cx - p0.x), p0.y + 2.f / 3 * (cy - p0.y)};
    Pt c2{x + 2.f / 3 * (cx - x), y + 2.f / 3 * (cy - y)};
    flattenCubic(contours_.back(), p0, c1, c2, {x, y});
    return *this;
}
Path& Path::cubicTo(float c1x, float c1y, float c2x, float c2y, float x, float y) {
    if (contours_.empty()) return moveTo(x, y);
    flattenCubic(contours_.back(), contours_.back().back(), {c1x, c1y}, {c2x, c2y}, {x, y});
    return *this;
}
Path& Path::close() { return *this; }  // every contour is closed when filled
Path& Path::rect(float x, float y, float w, float h) {
    return moveTo(x, y).lineTo(x + w, y).lineTo(x + w, y + h).lineTo(x, y + h);
}
Path& Path::roundRect(float x, float y, float w, float h, float r) {
    // Capping at half the shorter side keeps the corners from overlapping: a 10 by 4 box asked for
    // r = 5 gets 2.
    r = std::min(r, std::min(w, h) / 2);
    if (r <= 0) return rect(x, y, w, h);
    const float k = 0.5523f * r;
    moveTo(x + r, y).lineTo(x + w - r, y).cubicTo(x + w - r + k, y, x + w, y + r - k, x + w, y + r);
    lineTo(x + w, y + h - r).cubicTo(x + w, y + h - r + k, x + w - r + k, y + h, x + w - r, y + h);
    lineTo(x + r, y + h).cubicTo(x + r - k, y + h, x, y + h - r + k, x, y + h - r);
    lineTo(x, y + r).cubicTo(x, y + r - k, x + r - k, y, x + r, y);
    return *this;
}
Path& Path::ellipse(float cx, float cy, float rx, float ry) {
    // Three points per unit of the larger radius, at least 12: radius 2 gives 12, radius 10 gives
    // 30. The radius is in path units, so enlarging with scale adds no points.
    int n = std::max(12, int(std::max(rx, ry) * 3));
    contours_.emplace_back();
    for (int i = 0; i < n; ++i) {
        float t = 2 * kPi * i / n;
        contours_.back().push_back({cx + rx * std::cos(t), cy + ry * std::sin(t)});
    }
    return *this;
}
Path& Path::polygon(std::initializer_list<Pt> pts) {
    contours_.emplace_back(pts);
    return *this;
}
// Traces a half circle around the far end, then one around the near end that starts where the
// first left off in angle. The straight sides are the joins between the two caps, the last one
// made when the contour is closed for filling.
Path& Path::capsule(float x0, float y0, float x1, float y1, float r0, float r1) {
    float dx = x1 - x0, dy = y1 - y0;
    float len = std::sqrt(dx * dx + dy * dy);
    float ang = len > 1e-4f ? std::atan2(dy, dx) : 0.f;
    contours_.emplace_back();
    auto& c = contours_.back();
    const int n = 10;
    for (int i = 0; i <= n; ++i) {  // far cap
        float t = ang - kPi / 2 + kPi * i / n;
        c.push_back({x1 + r1 * std::cos(t), y1 + r1 * std::sin(t)});
    }
    for (int i = 0; i <= n; ++i) {  // near cap
        float t = ang + kPi / 2 + kPi * i / n;
        c.push_back({x0 + r0 * std::cos(t), y0 + r0 * std::sin(t)});
    }
    return *this;
}

Paint solid(Color c) {
    return [c](float, float) { return c; };
}
Paint linear(Pt p0, Color c0, Pt p1, Color c1) {
    float dx = p1.x - p0.x, dy = p1.y - p0.y, l2 = dx * dx + dy * dy;
    // With both ends in one place the division would be zero by zero; the floor makes the result
    // c0 everywhere.
    if (l2 < 1e-6f) l2 = 1e-6f;
    return [=](float x, float y) { return mix(c0, c1, clamp01(((x - p0.x) * dx + (y - p0.y) * dy) / l2)); };
}
Paint radial(Pt c, float r, Color inner, Color outer) {
    return [=](float x, float y) {
        float d = std::sqrt((x - c.x) * (x - c.x) + (y - c.y) * (y - c.y)) / std::max(r, 1e-3f);
        return mix(inner, outer, clamp01(d));
    };
}

Canvas::Canvas(int w, int h) : w_(w), h_(h), px_(size_t(w) * h * 4, 0.f) {}

void Canvas::save() { stack_.push_back(tm_); }
void Canvas::restore() {
    if (!stack_.empty()) {
        tm_ = stack_.back();
        stack_.pop_back();
    }
}
void Canvas::translate(float x, float y) { tm_ = tm_ * Affine{1, 0, x, 0, 1, y}; }
void Canvas::rotate(float deg) {
    float r = deg * kPi / 180, c = std::cos(r), s = std::sin(r);
    tm_ = tm_ * Affine{c, -s, 0, s, c, 0};
}
void Canvas::scale(float sx, float sy) { tm_ = tm_ * Affine{sx, 0, 0, 0, sy, 0}; }

// Fills cov with the 0 to 1 coverage of the transformed polygons, stored row by row for the box
// from x0, y0 up to but not including x1, y1, cut to the canvas. A shape that is empty or outside
// leaves an empty box, and cov must then not be indexed.
void Canvas::rasterise(const std::vector<std::vector<Pt>>& polys, std::vector<float>& cov, int& x0, int& y0, int& x1,
                       int& y1) const {
    struct Edge {
        float xa, ya, xb, yb;
        int dir;
    };
    std::vector<Edge> edges;
    float minx = 1e9f, miny = 1e9f, maxx = -1e9f, maxy = -1e9f;
    for (const auto& poly : polys) {
        if (poly.size() < 3) continue;
        for (size_t i = 0; i < poly.size(); ++i) {
            Pt a = tm_.apply(poly[i]), b = tm_.apply(poly[(i + 1) % poly.size()]);
            minx = std::min({minx, a.x}), maxx = std::max({maxx, a.x});
            miny = std::min({miny, a.y}), maxy = std::max({maxy, a.y});
            // A horizontal edge has no height for a sub-scanline to cross, and its slope would
            // divide by zero. Its ends have already widened the box.
            if (a.y == b.y) continue;
            if (a.y < b.y) edges.push_back({a.x, a.y, b.x, b.y, 1});
            else edges.push_back({b.x, b.y, a.x, a.y, -1});
        }
    }
    x0 = std::max(0, int(std::floor(minx)));
    y0 = std::max(0, int(std::floor(miny)));
    x1 = std::min(w_, int(std::ceil(maxx)) + 1);
    y1 = std::min(h_, int(std::ceil(maxy)) + 1);
    cov.assign(size_t(std::max(0, x1 - x0)) * std::max(0, y1 - y0), 0.f);
    if (x1 <= x0 || y1 <= y0) return;
    const int bw = x1 - x0;
    std::vector<std::pair<float, int>> xs;
    for (int py = y0; py < y1; ++py) {
        float* row = &cov[size_t(py - y0) * bw];
        for (int s = 0; s < kSubRows; ++s) {
            // Samples the middle of the sub-row: 0.1, 0.3, 0.5, 0.7 and 0.9 within the pixel row.
            float sy = py + (s + 0.5f) / kSubRows;
            xs.clear();
            // The lower end is left out, so where one edge ends and the next begins the crossing
            // counts once. Counting it twice would upset the winding for the rest of the row.
            for (const Edge& e : edges)
                if (sy >= e.ya && sy < e.yb) xs.push_back({e.xa + (sy - e.ya) * (e.xb - e.xa) / (e.yb - e.ya), e.dir});
            std::sort(xs.begin(), xs.end(), [](auto& l, auto& r) { return l.first < r.first; });
            int wind = 0;
            for (size_t i = 0; i + 1 < xs.size(); ++i) {
                wind += xs[i].second;
                // Zero means outside. An inner contour running against the outer one brings the
                // sum back to zero and so cuts a hole; one running the same way stays filled.
                if (wind == 0) continue;
                float xa = std::max(xs[i].first, float(x0)), xb = std::min(xs[i + 1].first, float(x1));
                if (xb <= xa) continue;
                // End pixels get the fraction the span covers, those between get the full share. A
                // span from 2.25 to 4.5 adds 0.15, 0.2 and 0.1 to pixels 2, 3 and 4.
                int ia = int(xa), ib = int(xb);
                const float k = 1.f / kSubRows;
                if (ia == ib) {
                    row[ia - x0] += (xb - xa) * k;
                } else {
                    row[ia - x0] += (ia + 1 - xa) * k;
                    for (int ix = ia + 1; ix < ib; ++ix) row[ix - x0] += k;
                    // A span cut at the right border has ib equal to x1, which is one past the end
                    // of the row.
                    if (ib < x1) row[ib - x0] += (xb - ib) * k;
                }
            }
        }
    }
    for (float& c : cov) c = clamp01(c);
}

void Canvas::composite(const std::vector<float>& cov, int x0, int y0, int x1, int y1, const Paint& paint) {
    const int bw = x1 - x0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            float c = cov[size_t(y - y0) * bw + (x - x0)];
            if (!clips_.empty()) c *= clips_.back()[size_t(y) * w_ + x];
            if (c <= 0) continue;
            blend(x, y, paint(x + 0.5f, y + 0.5f), c);
        }
}

void Canvas::fill(const Path& p, const Paint& paint) {
    std::vector<float> cov;
    int x0, y0, x1, y1;
    rasterise(p.contours(), cov, x0, y0, x1, y1);
    if (x1 > x0 && y1 > y0) composite(cov, x0, y0, x1, y1, paint);
}

void Canvas::stroke(const Path& p, float width, const Paint& paint, bool closed) {
    // The union of one counter-clockwise quad per segment and a disc per joint.
    float r = width / 2;
    std::vector<std::vector<Pt>> polys;
    // The pieces overlap, so they must all wind the same way; opposite ones would cancel under the
    // non-zero rule and leave holes.
    auto ccw = [&](std::vector<Pt> poly) {
        if (signedArea(poly) < 0) std::reverse(poly.begin(), poly.end());
        polys.push_back(std::move(poly));
    };
    // Stroke geometry is built in canvas space so the width is in pixels.
    for (const auto& c : p.contours()) {
        size_t n = c.size();
        // An open stroke lacks the segment from the last point to the first. For an empty contour
        // n - 1 wraps round, but the loop over n then never runs.
        size_t segs = closed ? n : n - 1;
        for (size_t i = 0; i < n; ++i) {
            Pt a = tm_.apply(c[i]);
            std::vector<Pt> disc;
            for (int k = 0; k < 12; ++k)
                disc.push_back({a.x + r * std::cos(2 * kPi * k / 12), a.y + r * std::sin(2 * kPi * k / 12)});
            ccw(disc);
            if (i >= segs) continue;
            Pt b = tm_.apply(c[(i + 1) % n]);
            float dx = b.x - a.x, dy = b.y - a.y, l = std::sqrt(dx * dx + dy * dy);
            if (l < 1e-4f) continue;
            float nx = -dy / l * r, ny = dx / l * r;
            ccw({{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}});
        }
    }
    // The points have been through the transform already and rasterise would apply it again, so
    // the identity stands in for that call.
    Affine keep = tm_;
    tm_ = Affine{};
    std::vector<float> cov;
    int x0, y0, x1, y1;
    rasterise(polys, cov, x0, y0, x1, y1);
    tm_ = keep;
    if (x1 > x0 && y1 > y0) composite(cov, x0, y0, x1, y1, paint);
}

void Canvas::part(const Path& p, Color base, Color ink, float outlineW, float rim) {
    // Half of a stroke lies inside the path, so twice the width leaves outlineW visible once the
    // fill covers the inner half. Stroking after the fill would eat into the part.
    if (outlineW > 0) stroke(p, outlineW * 2, ink);
    fill(p, base);
    if (rim > 0) {
        pushClip(p);
        // Dark rim: the part minus itself moved up-left; the light comes from the upper left.
        Affine keep = tm_;
        Color dark = shade(base, 0.68f);
        std::vector<float> cov, cov2;
        int x0, y0, x1, y1, a0, b0, a1, b1;
        rasterise(p.contours(), cov, x0, y0, x1, y1);
        // Multiplying on the left shifts in canvas pixels, however the part is turned or scaled.
        // With rim = 2, a square over 10 to 20 moves to 8 to 18, leaving its last two columns and
        // rows dark.
        tm_ = Affine{1, 0, -rim, 0, 1, -rim} * keep;
        rasterise(p.contours(), cov2, a0, b0, a1, b1);
        tm_ = keep;
        const int bw = x1 - x0, bw2 = a1 - a0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                float c = cov[size_t(y - y0) * bw + (x - x0)];
                float c2 = (x >= a0 && x < a1 && y >= b0 && y < b1) ? cov2[size_t(y - b0) * bw2 + (x - a0)] : 0.f;
                float k = clamp01(c - c2) * clips_.back()[size_t(y) * w_ + x];
                if (k > 0) blend(x, y, dark, k);
            }
        popClip();
    }
}

void Canvas::pushClip(const Path& p) {
    std::vector<float> mask(size_t(w_) * h_, 0.f), cov;
    int x0, y0, x1, y1;
    rasterise(p.contours(), cov, x0, y0, x1, y1);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) mask[size_t(y) * w_ + x] = cov[size_t(y - y0) * (x1 - x0) + (x - x0)];
    // Multiplying by the mask below means a nested clip can only narrow: two half-covered edges
    // give 0.25. Drawing then needs to consult the top mask alone.
    if (!clips_.empty())
        for (size_t i = 0; i < mask.size(); ++i) mask[i] *= clips_.back()[i];
    clips_.push_back(std::move(mask));
}
void Canvas::popClip() {
    if (!clips_.empty()) clips_.pop_back();
}

Color Canvas::get(int x, int y) const {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return {0, 0, 0, 0};
    const float* p = &px_[(size_t(y) * w_ + x) * 4];
    if (p[3] <= 0) return {0, 0, 0, 0};
    return {p[0] / p[3], p[1] / p[3], p[2] / p[3], p[3]};
}
void Canvas::set(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    float* p = &px_[(size_t(y) * w_ + x) * 4];
    p[0] = c.r * c.a, p[1] = c.g * c.a, p[2] = c.b * c.a, p[3] = c.a;
}
// Source over destination on premultiplied values: red at half coverage over opaque blue stores
// 0.5, 0, 0.5, 1. Clips are not consulted here; callers fold them into cov.
void Canvas::blend(int x, int y, Color c, float cov) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    float a = clamp01(c.a * cov);
    float* p = &px_[(size_t(y) * w_ + x) * 4];
    p[0] = c.r * a + p[0] * (1 - a);
    p[1] = c.g * a + p[1] * (1 - a);
    p[2] = c.b * a + p[2] * (1 - a);
    p[3] = a + p[3] * (1 - a);
}
void Canvas::fillAll(const Paint& paint) {
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            float c = clips_.empty() ? 1.f : clips_.back()[size_t(y) * w_ + x];
            if (c > 0) blend(x, y, paint(x + 0.5f, y + 0.5f), c);
        }
}

// Takes for each pixel the strongest alpha nearby, weighted by distance with a soft edge one pixel
// wide: at radius 2, distance 1.5 counts fully, 2 by half and 2.5 not at all. The result goes to a
// separate buffer first, since ink written straight away would itself be spread further.
void Canvas::outline(Color ink, float radius) {
    int r = int(std::ceil(radius));
    std::vector<float> dil(size_t(w_) * h_, 0.f);
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            float m = 0;
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx) {
                    int sx = x + dx, sy = y + dy;
                    if (sx < 0 || sy < 0 || sx >= w_ || sy >= h_) continue;
                    float d = std::sqrt(float(dx * dx + dy * dy));
                    float w = clamp01(radius + 0.5f - d);
                    m = std::max(m, px_[(size_t(sy) * w_ + sx) * 4 + 3] * w);
                }
            dil[size_t(y) * w_ + x] = m;
        }
    for (size_t i = 0; i < dil.size(); ++i) {
        float* p = &px_[i * 4];
        float a = clamp01(dil[i] * ink.a);
        // Existing pixels over the ink.
        float inv = 1 - p[3];
        p[0] += ink.r * a * inv;
        p[1] += ink.g * a * inv;
        p[2] += ink.b * a * inv;
        p[3] += a * inv;
    }
}

void Canvas::draw(const Canvas& src, float dx, float dy, float opacity) {
    int ox = int(std::lround(dx)), oy = int(std::lround(dy));
    for (int y = 0; y < src.h_; ++y)
        for (int x = 0; x < src.w_; ++x) {
            Color c = src.get(x, y);
            if (c.a <= 0) continue;
            float cov = 1;
            if (!clips_.empty()) {
                int tx = x + ox, ty = y + oy;
                // The mask is indexed before blend makes its own bounds check, so it needs this
                // one.
                if (tx < 0 || ty < 0 || tx >= w_ || ty >= h_) continue;
                cov = clips_.back()[size_t(ty) * w_ + tx];
            }
            blend(x + ox, y + oy, c, cov * opacity);
        }
}

void Canvas::multiplyAlpha(float k) {
    for (float& v : px_) v *= k;
}

std::vector<uint8_t> Canvas::rgba8() const {
    std::vector<uint8_t> out(size_t(w_) * h_ * 4);
    for (size_t i = 0; i < size_t(w_) * h_; ++i) {
        const float* p = &px_[i * 4];
        float a = clamp01(p[3]);
        uint8_t a8 = uint8_t(std::lround(a * 255));
        // An alpha that rounds to 0 becomes four zero bytes, which also keeps zero out of the
        // division below.
        if (a8 == 0) {
            out[i * 4] = out[i * 4 + 1] = out[i * 4 + 2] = out[i * 4 + 3] = 0;
            continue;
        }
        for (int k = 0; k < 3; ++k) out[i * 4 + k] = uint8_t(std::lround(clamp01(p[k] / a) * 255));
        out[i * 4 + 3] = a8;
    }
    return out;
}

// Depends on its arguments alone, so a picture comes out the same on each run. The 24 bits kept
// fit a float exactly, so the result stays below 1.
float hash01(uint32_t a, uint32_t b, uint32_t c) {
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return (h & 0xFFFFFF) / float(0x1000000);
}

// Blends the hashed values of the four surrounding lattice points. With cell 8 and period 32 there
// are 4 columns, so x = 0 and x = 32 both start from column 0 and the edges meet.
float tileNoise(float x, float y, int cell, int period, uint32_t seed) {
    int n = std::max(1, period / cell);
    float fx = x / cell, fy = y / cell;
    int ix = int(std::floor(fx)), iy = int(std::floor(fy));
    float tx = fx - ix, ty = fy - iy;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    auto at = [&](int i, int j) {
        // The remainder of a negative number is negative in C++; adding n maps -1 to 3 when n is
        // 4.
        i = ((i % n) + n) % n;
        j = ((j % n) + n) % n;
        return hash01(uint32_t(i), uint32_t(j), seed);
    };
    float a = at(ix, iy), b = at(ix + 1, iy), c = at(ix, iy + 1), d = at(ix + 1, iy + 1);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

}  // namespace art
