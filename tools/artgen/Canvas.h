#pragma once
// A small anti-aliased vector rasteriser for the art sources: filled paths with non-zero winding,
// strokes, gradients, clipping, transforms, and an outline pass for character silhouettes.
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace art {

struct Color {
    float r = 0, g = 0, b = 0, a = 1;  // straight alpha, 0..1
};
Color rgb(uint32_t hex, float a = 1.f);  // 0xRRGGBB
Color mix(Color a, Color b, float t);
Color shade(Color c, float k);  // k < 1 darker, > 1 lighter (towards white)

struct Pt {
    float x = 0, y = 0;
};

// Row-major affine transform: x' = a x + b y + c, y' = d x + e y + f.
struct Affine {
    float a = 1, b = 0, c = 0, d = 0, e = 1, f = 0;
    Pt apply(Pt p) const { return {a * p.x + b * p.y + c, d * p.x + e * p.y + f}; }
    Affine operator*(const Affine& o) const;
};

class Path {
public:
    Path& moveTo(float x, float y);
    Path& lineTo(float x, float y);
    Path& quadTo(float cx, float cy, float x, float y);
    Path& cubicTo(float c1x, float c1y, float c2x, float c2y, float x, float y);
    Path& close();
    Path& rect(float x, float y, float w, float h);
    Path& roundRect(float x, float y, float w, float h, float r);
    Path& ellipse(float cx, float cy, float rx, float ry);
    Path& circle(float cx, float cy, float r) { return ellipse(cx, cy, r, r); }
    Path& polygon(std::initializer_list<Pt> pts);
    // A limb: a segment with round ends, radius r0 at the start and r1 at the end.
    Path& capsule(float x0, float y0, float x1, float y1, float r0, float r1);
    const std::vector<std::vector<Pt>>& contours() const { return contours_; }

private:
    std::vector<std::vector<Pt>> contours_;
};

using Paint = std::function<Color(float x, float y)>;
Paint solid(Color c);
Paint linear(Pt p0, Color c0, Pt p1, Color c1);
Paint radial(Pt centre, float radius, Color inner, Color outer);

class Canvas {
public:
    Canvas(int w, int h);
    int width() const { return w_; }
    int height() const { return h_; }

    // Transforms apply to path points (not to paints, which are in canvas pixels).
    void save();
    void restore();
    void translate(float x, float y);
    void rotate(float degrees);
    void scale(float sx, float sy);
    Pt map(Pt p) const { return tm_.apply(p); }

    void fill(const Path& p, const Paint& paint);
    void fill(const Path& p, Color c) { fill(p, solid(c)); }
    void stroke(const Path& p, float width, const Paint& paint, bool closed = true);
    void stroke(const Path& p, float width, Color c, bool closed = true) { stroke(p, width, solid(c), closed); }
    // Fill with an outline of `ink` around it, then a darker rim on the lower right inside it:
    // the house style of every character part.
    void part(const Path& p, Color base, Color ink, float outline = 1.6f, float rim = 2.f);

    // Clip to a path (intersected with the current clip) until popClip.
    void pushClip(const Path& p);
    void popClip();

    // Pixel access (straight alpha) and whole-canvas operations.
    Color get(int x, int y) const;
    void set(int x, int y, Color c);
    void blend(int x, int y, Color c, float cov);
    void fillAll(const Paint& paint);
    // Draw `ink` behind everything opaque, dilated by `radius` pixels.
    void outline(Color ink, float radius);
    void draw(const Canvas& src, float dx, float dy, float opacity = 1.f);  // integer offset blit
    void multiplyAlpha(float k);
    std::vector<uint8_t> rgba8() const;

private:
    void rasterise(const std::vector<std::vector<Pt>>& polys, std::vector<float>& cov, int& x0, int& y0, int& x1,
                   int& y1) const;
    void composite(const std::vector<float>& cov, int x0, int y0, int x1, int y1, const Paint& paint);

    int w_, h_;
    std::vector<float> px_;  // premultiplied rgba
    Affine tm_;
    std::vector<Affine> stack_;
    std::vector<std::vector<float>> clips_;
};

// Smooth value noise that repeats every `period` pixels on both axes (period a multiple of cell).
float tileNoise(float x, float y, int cell, int period, uint32_t seed);
float hash01(uint32_t a, uint32_t b = 0, uint32_t c = 0);

}  // namespace art
