#pragma once
// The design area as a rectangle (origin 0, 0, size 1136 x 640) and its named points.

#include "engine/core/Geometry.h"

class VisibleRect {
public:
    static eng::Rect getVisibleRect();
    static eng::Vec2 left();
    static eng::Vec2 right();
    static eng::Vec2 top();
    static eng::Vec2 bottom();
    static eng::Vec2 center();
    static eng::Vec2 leftTop();
    static eng::Vec2 rightTop();
    static eng::Vec2 leftBottom();
    static eng::Vec2 rightBottom();

private:
    static void lazyInit();
    static eng::Rect s_visibleRect;
};
