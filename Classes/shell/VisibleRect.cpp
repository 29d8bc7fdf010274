/*
 * Works out the named points from one cached rectangle, which is filled from the design size in
 * Utils on first use, so callers need no set-up call. A macro writes the point accessors, and each
 * goes through the same lazy fill.
 */
#include "shell/VisibleRect.h"

#include "shell/Utils.h"

using eng::Rect;
using eng::Vec2;

Rect VisibleRect::s_visibleRect;

void VisibleRect::lazyInit() {
    // Zero width and height mean not filled yet. Once filled, the rectangle no longer follows
    // changes to the design size.
    if (s_visibleRect.size.width == 0 && s_visibleRect.size.height == 0)
        s_visibleRect = Rect(0, 0, Utils::sharedUtils()->designWidth, Utils::sharedUtils()->designHeight);
}

Rect VisibleRect::getVisibleRect() {
    lazyInit();
    return s_visibleRect;
}

// X and Y are expressions over x, y, w and h; the void casts quiet warnings where a point leaves
// some unused.
#define VR_POINT(fn, X, Y)                                                       \
    Vec2 VisibleRect::fn() {                                                     \
        lazyInit();                                                              \
        const float x = s_visibleRect.origin.x, y = s_visibleRect.origin.y;      \
        const float w = s_visibleRect.size.width, h = s_visibleRect.size.height; \
        (void)x;                                                                 \
        (void)y;                                                                 \
        (void)w;                                                                 \
        (void)h;                                                                 \
        return Vec2(X, Y);                                                       \
    }
VR_POINT(left, x, y + h / 2)
VR_POINT(right, x + w, y + h / 2)
VR_POINT(top, x + w / 2, y + h)
VR_POINT(bottom, x + w / 2, y)
VR_POINT(center, x + w / 2, y + h / 2)
VR_POINT(leftTop, x, y + h)
VR_POINT(rightTop, x + w, y + h)
VR_POINT(leftBottom, x, y)
VR_POINT(rightBottom, x + w, y)
#undef VR_POINT
