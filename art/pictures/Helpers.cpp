/*
 * Small effects built from filled paths around a centre point, with nothing kept between calls.
 */
#include <cmath>

#include "Art.h"

namespace art {

void puff(Canvas& c, float cx, float cy, float r, float t, uint32_t seed) {
    // A ring of soft lumps that grows and thins out as t goes from 0 to 1.
    const int n = 7;
    // The cloud widens from 0.35 r to r while its opacity falls from 1 to 0.25, so it is still
    // faintly visible at t = 1.
    float spread = r * (0.35f + 0.65f * t), alpha = 1.f - 0.75f * t * t;
    for (int i = 0; i < n; ++i) {
        // The jitter depends on seed and i but not on t, so a lump keeps its direction through all
        // frames of one cloud.
        float a = 6.2832f * (i + hash01(seed, i) * 0.6f) / n;
        float rr = r * (0.38f + 0.25f * hash01(seed, i, 7)) * (1.f - 0.35f * t);
        float x = cx + std::cos(a) * spread, y = cy + std::sin(a) * spread * 0.7f;
        Path p;
        p.circle(x, y, rr);
        c.fill(p, radial({x - rr * 0.3f, y - rr * 0.4f}, rr * 1.2f, rgb(0xf1ece4, alpha), rgb(0x9c948f, alpha * 0.9f)));
    }
}

void sparkle(Canvas& c, float cx, float cy, float r, Color col) {
    Path p;
    p.polygon({{cx, cy - r},
               {cx + r * 0.22f, cy - r * 0.22f},
               {cx + r, cy},
               {cx + r * 0.22f, cy + r * 0.22f},
               {cx, cy + r},
               {cx - r * 0.22f, cy + r * 0.22f},
               {cx - r, cy},
               {cx - r * 0.22f, cy - r * 0.22f}});
    c.fill(p, col);
}

void glow(Canvas& c, float cx, float cy, float r, Color col, float strength) {
    Path p;
    p.circle(cx, cy, r);
    // Fading to the same colour at zero alpha, not to another colour, keeps the hue even up to the
    // rim.
    Color outer = col;
    outer.a = 0;
    col.a *= strength;
    c.fill(p, radial({cx, cy}, r, col, outer));
}

void starBurst(Canvas& c, float cx, float cy, float r0, float r1, int points, Color fillc) {
    Path p;
    p.moveTo(cx + r1, cy);
    for (int i = 1; i < points * 2; ++i) {
        // Even corners lie on r1 and odd ones on r0; five points give ten corners 36 degrees
        // apart.
        float a = 3.14159265f * i / points, r = (i % 2) ? r0 : r1;
        p.lineTo(cx + std::cos(a) * r, cy + std::sin(a) * r);
    }
    c.fill(p, fillc);
}

}  // namespace art
