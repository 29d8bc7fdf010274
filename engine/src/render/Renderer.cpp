#include "engine/render/Renderer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace eng {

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
