#pragma once
// What the scene graph needs from a drawing back end. The GLES2 back end draws; the null back end
// runs the same visit and counts, for headless play and tests.

#include <cstdint>

#include "engine/core/Geometry.h"

namespace eng {

// Where the design area lands in the drawable, in pixels, and at which scale.
struct Viewport {
    int x = 0, y = 0, width = 0, height = 0;  // the whole scaled design area, may exceed the drawable
    int drawableWidth = 0, drawableHeight = 0;
    float scale = 1.f;
    Size designSize;
};

class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void beginFrame(const Viewport& viewport) = 0;
    virtual void endFrame() = 0;
    // A solid rectangle in node space.
    virtual void fillRect(const Affine& transform, const Rect& rect, const Color4B& color) = 0;
};

class NullRenderer : public Renderer {
public:
    void beginFrame(const Viewport&) override { ++frames; }
    void endFrame() override {}
    void fillRect(const Affine&, const Rect&, const Color4B&) override { ++rects; }

    uint64_t frames = 0;
    uint64_t rects = 0;
};

}  // namespace eng
