#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/Texture.h"

namespace eng {

namespace {
// The point of a quad at (s, t) of its width and height from its bottom-left corner; its corners
// exactly as they are.
Vertex at(const Quad& q, float s, float t) {
    if (s == 0.f && t == 0.f) return q.bl;
    if (s == 1.f && t == 0.f) return q.br;
    if (s == 0.f && t == 1.f) return q.tl;
    if (s == 1.f && t == 1.f) return q.tr;
    // Quads are parallelograms: the top-right corner follows from the other three.
    auto mix = [&](float bl, float br, float tl, float) { return bl + (br - bl) * s + (tl - bl) * t; };
    auto channel = [&](uint8_t bl, uint8_t br, uint8_t tl, uint8_t tr) {
        return bl == br && bl == tl && bl == tr ? bl : uint8_t(std::lround(mix(bl, br, tl, tr)));
    };
    Vertex v;
    v.x = mix(q.bl.x, q.br.x, q.tl.x, q.tr.x);
    v.y = mix(q.bl.y, q.br.y, q.tl.y, q.tr.y);
    v.u = mix(q.bl.u, q.br.u, q.tl.u, q.tr.u);
    v.v = mix(q.bl.v, q.br.v, q.tl.v, q.tr.v);
    v.r = channel(q.bl.r, q.br.r, q.tl.r, q.tr.r);
    v.g = channel(q.bl.g, q.br.g, q.tl.g, q.tr.g);
    v.b = channel(q.bl.b, q.br.b, q.tl.b, q.tr.b);
    v.a = channel(q.bl.a, q.br.a, q.tl.a, q.tr.a);
    return v;
}

// The quad of a picture kept in pieces, cut where its pieces meet, each part's texture
// coordinates moved to where the piece is kept; the part over the clear interior samples the
// clear texel. A quad's texels must run along its sides (a turned frame's run across them).
void mapOntoPieces(const Texture& tex, const Quad& q, std::vector<Quad>& out) {
    const float w = float(tex.getPixelsWide()), h = float(tex.getPixelsHigh());
    const float sw = float(tex.getStoredWide()), sh = float(tex.getStoredHigh());
    // Texels of the whole picture at the corners.
    const float x0 = q.bl.u * w, xs = q.br.u * w, xt = q.tl.u * w;
    const float y0 = q.bl.v * h, ys = q.br.v * h, yt = q.tl.v * h;
    bool turned;
    if (xt == x0 && ys == y0) turned = false;      // x along s, y along t
    else if (xs == x0 && yt == y0) turned = true;  // x along t, y along s
    else {
        static bool said = false;
        if (!said) ENG_LOGE("a picture kept in pieces cannot be drawn askew; left out");
        said = true;
        return;
    }
    const float xEnd = turned ? xt : xs, yEnd = turned ? ys : yt;
    if (xEnd == x0 || yEnd == y0) return;
    // Where along the quad's side a texel column or row lies, its own ends exactly.
    auto along = [](float at, float from, float to) {
        return at == from ? 0.f : at == to ? 1.f : (at - from) / (to - from);
    };
    auto cut = [&](const Rect& r, bool clear, Vec2 stored) {
        const float ax = std::max(std::min(x0, xEnd), r.getMinX()), bx = std::min(std::max(x0, xEnd), r.getMaxX());
        const float ay = std::max(std::min(y0, yEnd), r.getMinY()), by = std::min(std::max(y0, yEnd), r.getMaxY());
        if (bx <= ax || by <= ay) return;
        float pa = along(ax, x0, xEnd), pb = along(bx, x0, xEnd);  // along the side x runs on
        float qa = along(ay, y0, yEnd), qb = along(by, y0, yEnd);
        if (pa > pb) std::swap(pa, pb);
        if (qa > qb) std::swap(qa, qb);
        const float s0 = turned ? qa : pa, s1 = turned ? qb : pb, t0 = turned ? pa : qa, t1 = turned ? pb : qb;
        Quad part{at(q, s0, t0), at(q, s1, t0), at(q, s0, t1), at(q, s1, t1)};
        for (Vertex* v : {&part.bl, &part.br, &part.tl, &part.tr}) {
            if (clear) {
                v->u = stored.x / sw;
                v->v = stored.y / sh;
            } else {
                v->u = (v->u * w - r.getMinX() + stored.x) / sw;
                v->v = (v->v * h - r.getMinY() + stored.y) / sh;
            }
        }
        out.push_back(part);
    };
    for (const Texture::Piece& p : tex.getPieces()) cut(p.source, false, p.stored);
    cut(tex.getClearInterior(), true, tex.getClearTexel());
}
}  // namespace

bool Renderer::fillSaving_ = [] {
    const char* e = std::getenv("TUMBLEKIN_FILL_SAVING");
    return !(e && std::strcmp(e, "0") == 0);
}();

void Renderer::beginFrame(const Viewport& viewport) {
    viewport_ = viewport;
    current_ = {};
    pending_.clear();
    pendingTexture_ = nullptr;
    clip_.reset();
}

void Renderer::setClip(const std::optional<Rect>& clip) {
    if (clip.has_value() == clip_.has_value() && (!clip || *clip == *clip_)) return;
    flush();
    clip_ = clip;
}

void Renderer::endFrame() {
    flush();
    last_ = current_;
    if (statsDisplay_) {
        drawStats();
        flush();
    }
}

void Renderer::fillRect(const Affine& t, const Rect& r, const Color4B& color) {
    Quad q;
    Vec2 p[4] = {t.apply({r.getMinX(), r.getMinY()}), t.apply({r.getMaxX(), r.getMinY()}),
                 t.apply({r.getMinX(), r.getMaxY()}), t.apply({r.getMaxX(), r.getMaxY()})};
    Vertex* v[4] = {&q.bl, &q.br, &q.tl, &q.tr};
    for (int i = 0; i < 4; ++i) {
        v[i]->x = p[i].x;
        v[i]->y = p[i].y;
        setPremultipliedColor(*v[i], Color3B{color.r, color.g, color.b}, float(color.a) / 255.f);
    }
    drawQuads(nullptr, BlendFunc::premultiplied(), &q, 1);
}

void Renderer::drawQuads(Texture* texture, BlendFunc blend, const Quad* quads, size_t count, bool opaqueTexels) {
    if (texture && texture->isStoredInPieces() && count > 0) {
        pieced_.clear();
        for (size_t i = 0; i < count; ++i) mapOntoPieces(*texture, quads[i], pieced_);
        quads = pieced_.data();
        count = pieced_.size();
    }
    if (count == 0) return;
    if (!pending_.empty() &&
        (texture != pendingTexture_ || !(blend == pendingBlend_) || opaqueTexels != pendingOpaque_))
        flush();
    pendingTexture_ = texture;
    pendingBlend_ = blend;
    pendingOpaque_ = opaqueTexels;
    while (count > 0) {
        size_t room = kMaxQuadsPerDraw - pending_.size();
        size_t n = std::min(room, count);
        pending_.insert(pending_.end(), quads, quads + n);
        quads += n;
        count -= n;
        if (pending_.size() >= kMaxQuadsPerDraw) flush();
    }
}

void Renderer::flush() {
    if (pending_.empty()) return;
    submitOpaque_ = pendingOpaque_;
    submit(pendingTexture_, pendingBlend_, pending_.data(), pending_.size());
    ++current_.drawCalls;
    current_.quads += uint32_t(pending_.size());
    pending_.clear();
}

namespace {
// 3 x 5 digits, one row per 3 bits, top row first.
// clang-format off
constexpr uint16_t kDigits[10] = {
    0b111101101101111, 0b010110010010111, 0b111001111100111, 0b111001111001111, 0b101101111001001,
    0b111100111001111, 0b111100111101111, 0b111001001001001, 0b111101111101111, 0b111101111001111,
};
// clang-format on
}  // namespace

void Renderer::drawStats() {
    // Bottom-left corner of what is on screen, in design points.
    float s = viewport_.scale > 0.f ? viewport_.scale : 1.f;
    float left = std::max(0.f, float(-viewport_.x) / s);
    float bottom = std::max(0.f, float(-viewport_.y) / s);
    const float dot = 3.f / s * std::max(1.f, s);  // three design points, at least three pixels
    char lines[2][32];
    double fps = measuredFrameTime_ > 0 ? 1.0 / measuredFrameTime_ : 0.0;
    std::snprintf(lines[0], sizeof lines[0], "%u", unsigned(last_.drawCalls));
    std::snprintf(lines[1], sizeof lines[1], "%.0f", std::min(fps, 9999.0));
    FrameStats keep = current_;
    for (int line = 0; line < 2; ++line) {
        float y0 = bottom + 4 * dot + float(line) * 7 * dot;
        float x = left + 4 * dot;
        Affine id;
        fillRect(id, Rect(x - dot, y0 - dot, float(std::strlen(lines[line])) * 4 * dot + dot, 7 * dot),
                 Color4B{0, 0, 0, 160});
        for (const char* c = lines[line]; *c; ++c, x += 4 * dot) {
            if (*c < '0' || *c > '9') continue;
            uint16_t bits = kDigits[*c - '0'];
            for (int row = 0; row < 5; ++row)
                for (int col = 0; col < 3; ++col)
                    if (bits & (1u << (14 - (row * 3 + col))))
                        fillRect(id, Rect(x + float(col) * dot, y0 + float(4 - row) * dot, dot, dot),
                                 Color4B{255, 255, 0, 255});
        }
    }
    current_ = keep;
}

}  // namespace eng
