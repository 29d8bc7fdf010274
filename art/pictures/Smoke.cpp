// Smoke puffs and the flowing fire of the "smoke" atlas.
#include <cmath>

#include "Art.h"

namespace art {

// Paints four nested tongues that share the base line, largest and darkest first so the paler ones
// stay visible on top. phase counts in whole turns, so 0 and 1 give the same shape.
void drawFlame(Canvas& c, float cx, float base, float w, float h, float phase) {
    auto tongue = [&](float scale, Color col) {
        float sw = w * scale, sh = h * scale;
        // The lean scales with the tongue's own width, so the inner ones sway less. For a width of
        // 24 the outer tip moves at most 8.4 points.
        float lean = std::sin(phase * 6.2832f) * sw * 0.35f;
        Path f;
        f.moveTo(cx - sw / 2, base)
            .quadTo(cx - sw * 0.6f, base - sh * 0.5f, cx + lean, base - sh)
            .quadTo(cx + sw * 0.2f, base - sh * 0.55f, cx + sw * 0.3f + lean * 0.3f, base - sh * 0.6f)
            .quadTo(cx + sw * 0.65f, base - sh * 0.3f, cx + sw / 2, base)
            .close();
        c.fill(f, col);
    };
    glow(c, cx, base - h * 0.35f, h * 0.7f, pal::torch, 0.5f);
    tongue(1.f, rgb(0xd43d12));
    tongue(0.75f, rgb(0xff7a1a));
    tongue(0.5f, rgb(0xffc94a));
    tongue(0.25f, rgb(0xfff6c0));
}

void addSmoke() {
    for (int i = 0; i < 6; ++i)
        frame("smoke", "sm1_" + std::to_string(i + 1), 40, 40, [i](Canvas& c) {
            // t runs from 0 to 1 over the six frames; the puffs spread, rise, grow and fade with
            // it.
            float t = i / 5.f;
            for (int k = 0; k < 5; ++k) {
                // 1.2566 is a fifth of a turn, which spaces the five puffs evenly; adding t turns
                // the ring by one radian in all.
                float a = k * 1.2566f + t;
                float r = 6 + 7 * t;
                float x = 20 + std::cos(a) * r * 0.8f, y = 22 + std::sin(a) * r * 0.6f - t * 6;
                float rr = 7 + 3 * t - k * 0.4f;
                Path p;
                p.circle(x, y, rr);
                c.fill(p, radial({x - rr * 0.3f, y - rr * 0.3f}, rr * 1.2f, rgb(0xd8d0cc, 0.95f - 0.55f * t),
                                 rgb(0x6a6066, 0.85f - 0.5f * t)));
            }
        });
    for (int i = 0; i < 7; ++i)
        frame("smoke", "flow" + std::to_string(i + 1), 30, 45, [i](Canvas& c) {
            // Seven phases of i / 7 make one full sway, so flow7 leads back to flow1. The height
            // peaks just under 42, which keeps the tip inside the frame above base 44.
            drawFlame(c, 15, 44, 24, 36 + 6 * std::sin(i * 0.9f), i / 7.f);
            for (int k = 0; k < 2; ++k) {
                Path sp;
                // Sparks climb 5 points per frame, the second 17 above the first: in flow2 they
                // are at y 35 and 18.
                float y = std::fmod(40.f - i * 5 - k * 17, 40.f);
                sp.circle(9 + k * 11 + std::sin(i + k) * 2, y, 1.2f);
                c.fill(sp, rgb(0xffd27a));
            }
        });
}

}  // namespace art
