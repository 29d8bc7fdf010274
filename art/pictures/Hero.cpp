// The hero: a small kin in a green pointed hood. 44 x 62: standing on a floor its centre is the
// tile centre + 8, and the kicking foot reaches the sprite's front edge at the centre's height.
#include <cmath>

#include "Humanoid.h"

namespace art {

namespace {
constexpr int kW = 44, kH = 62;

void hero(const std::string& name, Pose p) {
    frame("hero", name, kW, kH, [p](Canvas& c) { drawFigure(c, Kin::Hero, p); });
}

void knife(Canvas& c, float angle) {
    c.save();
    c.translate(14, 14);
    c.rotate(angle);
    Path blade;
    blade.moveTo(-1, -2.2f).lineTo(9, -2.2f).quadTo(13.5f, -1, 14, 0.5f).lineTo(-1, 2.2f);
    c.part(blade, pal::steel, pal::ink, 1.2f, 1.f);
    Path edge;
    edge.moveTo(0, -1).lineTo(10, -1);
    c.stroke(edge, 0.8f, rgb(0xffffff, 0.8f), false);
    Path guard;
    guard.roundRect(-3, -4.5f, 2.4f, 9, 1);
    c.part(guard, pal::gold, pal::ink, 1.f, 0.6f);
    Path grip;
    grip.roundRect(-10, -1.8f, 7.5f, 3.6f, 1.5f);
    c.part(grip, pal::wood, pal::ink, 1.1f, 0.8f);
    c.restore();
}
}  // namespace

void addHero() {
    hero("s1", standPose(0));
    Pose s2 = standPose(1);
    s2.eyesClosed = 1;
    hero("s2", s2);
    Pose ss = standPose(0.5f);  // a look over the shoulder, arms spread to keep balance
    ss.frontUpper = 60, ss.frontFore = 80, ss.backUpper = -50, ss.backFore = -70, ss.mouthOpen = 0.4f;
    hero("ss1", ss);
    // g1..g4 are the whole walk cycle the game plays; g5..g12 a finer cycle of eight.
    for (int i = 0; i < 4; ++i) hero("g" + std::to_string(i + 1), walkPose(i / 4.f));
    for (int i = 0; i < 8; ++i) hero("g" + std::to_string(i + 5), walkPose(i / 8.f + 1 / 16.f));
    hero("gu1", climbPose(0));
    hero("gu2", climbPose(1));
    for (int i = 0; i < 3; ++i) hero("j" + std::to_string(i + 1), jumpPose(i));
    for (int i = 0; i < 3; ++i) hero("kc" + std::to_string(i + 1), kickPose(i));
    hero("kcj1", jumpKickPose());
    hero("gf1", doorPose(0));
    hero("gf2", doorPose(1));
    frame("hero", "fist", 24, 24, [](Canvas& c) {
        for (int i = 0; i < 3; ++i) {
            Path l;
            l.moveTo(1, 7 + i * 5).lineTo(7, 7 + i * 5);
            c.stroke(l, 1.4f, rgb(0xffffff, 0.8f), false);
        }
        Path f;
        f.roundRect(8, 5, 13, 14, 4);
        c.part(f, pal::skin, pal::ink, 1.4f, 1.8f);
        for (int i = 0; i < 3; ++i) {
            Path k;
            k.moveTo(17, 8 + i * 3.5f).lineTo(20.5f, 8 + i * 3.5f);
            c.stroke(k, 0.9f, pal::ink, false);
        }
    });
    for (int i = 0; i < 8; ++i)
        frame("hero", "knife_g" + std::to_string(i + 1), 28, 28, [i](Canvas& c) {
            if (i % 2 == 0) {  // a faint whirl behind the spinning blade
                Path w;
                w.ellipse(14, 14, 12, 12);
                c.stroke(w, 1.2f, rgb(0xffffff, 0.25f));
            }
            knife(c, i * 45.f);
        });
}

}  // namespace art
