#pragma once
// The draws of a frame as the back end was handed them, and where two such frames differ on
// screen. A frame like the one the back buffer holds need not be drawn at all; one that differs
// in a few places (fireworks over a still wall, a hero crossing a room) is drawn there only.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/render/Renderer.h"

namespace eng {

// Whole pixels of the drawable from its bottom-left; x1 and y1 lie past the last.
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    constexpr bool operator==(const PixelBox&) const = default;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    long area() const { return empty() ? 0 : long(x1 - x0) * long(y1 - y0); }
    bool intersects(const PixelBox& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    PixelBox united(const PixelBox& o) const;
    PixelBox intersected(const PixelBox& o) const;
};

// Every pixel a quad in design points may touch under `viewport`, a pixel more on each side
// for filtering and rounding.
PixelBox pixelBoxOf(const Quad& quad, const Viewport& viewport);
// The pixels a clip in design points lets through (as the back end's scissor has them).
PixelBox pixelBoxOf(const Rect& clip, const Viewport& viewport);

struct RecordedDraw {
    Texture* texture = nullptr;  // to draw with while its frame is drawn; never read after
    uint64_t textureSerial = 0;  // what compares frames: a texture made later has a new one
    BlendFunc blend;
    std::optional<Rect> clip;
    bool opaqueTexels = false;
    uint32_t first = 0, count = 0;  // its quads in the frame's
    PixelBox box;                   // what its quads may touch, inside its clip

    // All but the quads.
    bool sameState(const RecordedDraw& o) const {
        return textureSerial == o.textureSerial && blend == o.blend && clip == o.clip && opaqueTexels == o.opaqueTexels;
    }
};

struct FrameRecord {
    std::vector<RecordedDraw> draws;
    std::vector<Quad> quads;
    // What every pixel of the frame depends on besides its draws.
    Viewport viewport;
    Color4B clearColor;
    bool fillSaving = true;

    void reset(const Viewport& v);
    void add(Texture* texture, BlendFunc blend, const std::optional<Rect>& clip, bool opaqueTexels, const Quad* quads,
             size_t count);
    // The same viewport, clear colour and fill saving: one frame can be drawn over the other.
    bool sameSetting(const FrameRecord& o) const;
};

// The boxes below are made of square cells of this many pixels a side (within the bounds of
// all that changed).
constexpr int kDamageCell = 8;

// At most `maxBoxes` boxes that together hold every pixel where `now` may differ from `was`
// (both with the same setting); none when the frames are alike.
std::vector<PixelBox> damageBetween(const FrameRecord& was, const FrameRecord& now, size_t maxBoxes = 4);

}  // namespace eng
