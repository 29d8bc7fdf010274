#pragma once
// What the scene graph needs from a drawing back end. Nodes hand over quads already transformed
// to design points; the renderer merges consecutive quads of one texture and blend state into one
// draw call. The GLES2 back end draws; the null back end runs the same batching and counts, so
// headless play, tests and benchmarks read the same figures.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/Geometry.h"

namespace eng {

class Texture;

// Where the design area lands in the drawable, in pixels, and at which scale.
struct Viewport {
    int x = 0, y = 0, width = 0, height = 0;  // the whole scaled design area, may exceed the drawable
    int drawableWidth = 0, drawableHeight = 0;
    float scale = 1.f;
    Size designSize;
};

// Colours are premultiplied by their alpha; texture coordinates run from the picture's top-left.
struct Vertex {
    float x = 0.f, y = 0.f;
    uint8_t r = 255, g = 255, b = 255, a = 255;
    float u = 0.f, v = 0.f;
};

struct Quad {
    Vertex bl, br, tl, tr;

    // Texture coordinates of the corners as the picture is seen, turned by the flips a sprite or
    // a tile carries before they go to the quad.
    struct Corners {
        struct UV {
            float u, v;
        };
        UV tl, tr, bl, br;
        void flipX() {
            std::swap(tl, tr);
            std::swap(bl, br);
        }
        void flipY() {
            std::swap(tl, bl);
            std::swap(tr, br);
        }
        // Across the top-left to bottom-right axis.
        void flipDiagonal() { std::swap(tr, bl); }
    };

    void setPositions(Vec2 bottomLeft, Vec2 bottomRight, Vec2 topLeft, Vec2 topRight) {
        bl.x = bottomLeft.x, bl.y = bottomLeft.y, br.x = bottomRight.x, br.y = bottomRight.y;
        tl.x = topLeft.x, tl.y = topLeft.y, tr.x = topRight.x, tr.y = topRight.y;
    }
    void setTexCoords(const Corners& c) {
        tl.u = c.tl.u, tl.v = c.tl.v, tr.u = c.tr.u, tr.v = c.tr.v;
        bl.u = c.bl.u, bl.v = c.bl.v, br.u = c.br.u, br.v = c.br.v;
    }
};

// GL blend factors. Pictures are premultiplied when loaded, so normal drawing is (ONE, ONE_MINUS_SRC_ALPHA).
struct BlendFunc {
    uint32_t src = 1;
    uint32_t dst = 0x0303;
    constexpr bool operator==(const BlendFunc&) const = default;
    static constexpr BlendFunc premultiplied() { return {1, 0x0303}; }
    static constexpr BlendFunc additive() { return {1, 1}; }
};

// The colour of a vertex from a node's tint and its effective opacity (0..1).
inline void setPremultipliedColor(Vertex& v, Color3B c, float alpha) {
    alpha = std::clamp(alpha, 0.f, 1.f);
    v.r = uint8_t(std::lround(float(c.r) * alpha));
    v.g = uint8_t(std::lround(float(c.g) * alpha));
    v.b = uint8_t(std::lround(float(c.b) * alpha));
    v.a = uint8_t(std::lround(255.f * alpha));
}

struct FrameStats {
    uint32_t drawCalls = 0;
    uint32_t quads = 0;
};

class Renderer {
public:
    // One draw call holds at most this many quads (16-bit indices).
    static constexpr size_t kMaxQuadsPerDraw = 16383;

    virtual ~Renderer() = default;
    virtual void beginFrame(const Viewport& viewport);
    virtual void endFrame();

    // Asks the back end to get every pipeline state the game draws with ready (the driver compiles
    // a shader variant for each the first time it is used), a few at the start of the next frame
    // while nothing of them shows; call it in every frame that may take the time (a still
    // splash, a level's intro). Once all are ready it does nothing (and returns true) until the
    // context is lost.
    virtual bool warmPipelines() { return true; }

    // Hands a texture to the back end now rather than at its first draw (a GPU copy for GLES2;
    // nothing for the null back end).
    virtual void prepareTexture(Texture* texture) {}

    // A solid rectangle in node space.
    virtual void fillRect(const Affine& transform, const Rect& rect, const Color4B& color);
    // Quads in design points. A null texture draws flat colour. `opaqueTexels`: every texel the
    // quads show is fully opaque (as whole opaque tiles are), so at full opacity they need no blending.
    void drawQuads(Texture* texture, BlendFunc blend, const Quad* quads, size_t count, bool opaqueTexels = false);
    // Ends the batch being gathered (the next quads start a new draw call).
    void flush();

    // Draws after this are limited to `clip` (design points, screen axes); nothing for no limit.
    // Only a saving: callers clip where what lies outside is covered anyway.
    void setClip(const std::optional<Rect>& clip);
    const std::optional<Rect>& getClip() const { return clip_; }

    // The ways of shading fewer pixels for the same picture (nearest texels for quads lying 1:1
    // on whole pixels, a shader without the colour multiply for untinted quads, clipping, culling
    // what is covered, leaving out layers nothing of which shows, drawing a frame only where it
    // differs from the one the back buffer holds). On unless switched off, which
    // the benchmarks do to compare (and TUMBLEKIN_FILL_SAVING=0 in the environment, to compare pictures).
    static void setFillSaving(bool on) { fillSaving_ = on; }
    static bool isFillSaving() { return fillSaving_; }

    // Counts of the last finished frame, and of the frame being drawn.
    const FrameStats& getFrameStats() const { return last_; }
    const FrameStats& getCurrentStats() const { return current_; }
    const Viewport& getViewport() const { return viewport_; }

    // Frames per second and draw calls in the bottom-left corner; not counted in the stats.
    void setStatsDisplay(bool on) { statsDisplay_ = on; }
    bool isStatsDisplayed() const { return statsDisplay_; }
    // Seconds the last frames took, for the fps figure (the app measures; tests leave it).
    void setMeasuredFrameTime(double seconds) { measuredFrameTime_ = seconds; }

protected:
    // One draw call of `count` quads of one texture and blend state.
    virtual void submit(Texture* texture, BlendFunc blend, const Quad* quads, size_t count) = 0;

    std::optional<Rect> clip_;
    bool submitOpaque_ = false;  // what drawQuads was told of the batch being submitted

private:
    static bool fillSaving_;
    void drawStats();

    Viewport viewport_;
    std::vector<Quad> pending_;
    std::vector<Quad> pieced_;  // quads of a picture kept in pieces, moved onto them
    Texture* pendingTexture_ = nullptr;
    BlendFunc pendingBlend_;
    bool pendingOpaque_ = false;
    FrameStats current_, last_;
    bool statsDisplay_ = false;
    double measuredFrameTime_ = 1.0 / 60.0;
};

class NullRenderer : public Renderer {
public:
    void beginFrame(const Viewport& v) override {
        ++frames;
        Renderer::beginFrame(v);
    }
    void fillRect(const Affine& t, const Rect& r, const Color4B& c) override {
        ++rects;
        Renderer::fillRect(t, r, c);
    }

    uint64_t frames = 0;
    uint64_t rects = 0;

protected:
    void submit(Texture*, BlendFunc, const Quad*, size_t) override {}
};

}  // namespace eng
