// Where two frames differ: the boxes redrawn hold every pixel that changed, and little else.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/render/FrameDamage.h"

namespace {

using eng::FrameRecord;
using eng::PixelBox;
using eng::Quad;

// One design point to a pixel, 400 x 200.
eng::Viewport viewport() {
    // Drawable and design size are equal, so the scale is 1 and the numbers in the tests serve as
    // design points and pixels alike.
    eng::Viewport v;
    v.width = v.drawableWidth = 400;
    v.height = v.drawableHeight = 200;
    v.designSize = eng::Size(400, 200);
    return v;
}

Quad square(float x, float y, float side = 10) {
    Quad q;
    // Corners go row by row, not around the edge: the two at y, then the two at y + side.
    q.setPositions({x, y}, {x + side, y}, {x, y + side}, {x + side, y + side});
    return q;
}

// The defaults let a table entry name only its quads. Blend and clip are spelled out just where a
// case turns on them.
struct Draw {
    std::vector<Quad> quads;
    eng::BlendFunc blend = eng::BlendFunc::premultiplied();
    std::optional<eng::Rect> clip;
};

FrameRecord frame(const std::vector<Draw>& draws) {
    FrameRecord f;
    f.reset(viewport());
    for (const Draw& d : draws) f.add(nullptr, d.blend, d.clip, false, d.quads.data(), d.quads.size());
    return f;
}

// Boxes are half open: x0 and y0 belong to the box, x1 and y1 do not. A box from 50 to 64 covers
// pixels 50 to 63, so boxes that touch do not overlap.
bool covered(const std::vector<PixelBox>& boxes, int x, int y) {
    for (const PixelBox& b : boxes)
        if (x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1) return true;
    return false;
}

// Every pixel of `r` lies in a box.
bool holds(const std::vector<PixelBox>& boxes, PixelBox r) {
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x)
            if (!covered(boxes, x, y)) return false;
    return true;
}

// Pixels shared by two boxes count twice, so overlapping boxes use up the allowance faster.
long area(const std::vector<PixelBox>& boxes) {
    long a = 0;
    for (const PixelBox& b : boxes) a += b.area();
    return a;
}

TEST(FrameDamage, TheBoxesHoldWhatChangedAndLittleElse) {
    const Draw wall{{square(0, 0, 400)}};  // the still background under everything
    const Draw label{{square(300, 150), square(312, 150), square(324, 150)}};
    struct Case {
        std::string what;
        std::vector<Draw> was, now;
        std::vector<PixelBox> changed;    // pixels that must be redrawn
        long atMost;                      // pixels the boxes may hold in all, but for whole cells
        std::vector<PixelBox> untouched;  // pixels no box may reach
    };
    // A changed box spans the old and the new place together. The sprite moving from x = 50 to 54
    // is 10 wide, so 50..60 and 54..64 give 50..64, with y staying at 50..60.
    const std::vector<Case> cases = {
        {"alike", {wall, {{square(50, 50)}}, label}, {wall, {{square(50, 50)}}, label}, {}, 0},
        {"one sprite of three moved",
         {wall, {{square(20, 20), square(50, 50), square(200, 20)}}, label},
         {wall, {{square(20, 20), square(54, 50), square(200, 20)}}, label},
         {{50, 50, 64, 60}},
         16 * 12 * 2,
         {{20, 20, 30, 30}, {200, 20, 210, 30}, {300, 150, 334, 160}}},
        {"a particle system appears between two draws",
         {wall, {{square(20, 20)}}, label},
         {wall, {{square(20, 20)}}, {{square(100, 100), square(120, 90)}}, label},
         {{100, 90, 130, 110}},
         32 * 22 * 2,
         {{20, 20, 30, 30}, {300, 150, 334, 160}}},
        {"a draw ends: what it covered shows again",
         {wall, {{square(20, 20)}}, {{square(150, 60)}}, label},
         {wall, {{square(20, 20)}}, label},
         {{150, 60, 160, 70}},
         12 * 12 * 2},
        {"the same quads blended otherwise",
         {wall, {{square(80, 80)}}},
         {wall, {{square(80, 80)}, eng::BlendFunc::additive()}},
         {{80, 80, 90, 90}},
         12 * 12 * 2},
        {"a sprite moving under a clip changes only what the clip lets through",
         {wall, {{square(95, 40, 20)}, {}, eng::Rect(100, 0, 50, 200)}},
         {wall, {{square(97, 40, 20)}, {}, eng::Rect(100, 0, 50, 200)}},
         {{100, 40, 117, 60}},
         19 * 22,
         {{0, 0, 100, 200}}},
    };
    for (const Case& c : cases) {
        const std::vector<PixelBox> boxes = eng::damageBetween(frame(c.was), frame(c.now));
        for (const PixelBox& r : c.changed) EXPECT_TRUE(holds(boxes, r)) << c.what;
        // Boxes are whole cells: each side of the changed pixels may grow by one.
        const long cell = eng::kDamageCell;
        long slack = 0;
        // Growing a w x h box by one cell on each side gives (w + 2c)(h + 2c), which is 2c(w + h +
        // 2c) more than w x h. For the moved sprite, 14 x 10, that is 2c(24 + 2c). The "alike"
        // case has no changed boxes, so its slack stays 0 and no area at all is allowed.
        for (const PixelBox& r : c.changed) slack += 2 * cell * ((r.x1 - r.x0) + (r.y1 - r.y0) + 2 * cell);
        EXPECT_LE(area(boxes), c.atMost + slack) << c.what;
        for (const PixelBox& u : c.untouched)
            for (const PixelBox& b : boxes)
                EXPECT_FALSE(b.intersects(u))
                    << c.what << ": [" << b.x0 << "," << b.y0 << " " << b.x1 << "," << b.y1 << "]";
    }
}

TEST(FrameDamage, ScatteredChangesFitInTheBoxesAllowed) {
    std::vector<Quad> was, now;
    for (int i = 0; i < 40; ++i) {
        // The multipliers spread the squares over the frame, and the remainders keep them inside
        // it: x is at most 379, so even moved by 3 and 6 wide a square ends by 388 of 400.
        const float x = float((i * 97) % 380), y = float((i * 53) % 180);
        was.push_back(square(x, y, 6));
        now.push_back(square(x + 3, y + 2, 6));
    }
    // Forty squares move but only four boxes may come back, so changes far apart have to share a
    // box.
    const std::vector<PixelBox> boxes = eng::damageBetween(frame({{was}}), frame({{now}}), 4);
    EXPECT_LE(boxes.size(), 4u);
    for (size_t i = 0; i < was.size(); ++i) {
        // Both places matter: the old one must show again what lay behind the square, and the new
        // one must show the square.
        const PixelBox w = eng::pixelBoxOf(was[i], viewport()), n = eng::pixelBoxOf(now[i], viewport());
        EXPECT_TRUE(holds(boxes, w) && holds(boxes, n)) << "particle " << i;
    }
}

}  // namespace
