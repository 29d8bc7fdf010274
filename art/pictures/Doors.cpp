// Doors: prison doors with their lock, the skull doors that carry the hero between rooms, the
// level door, and the big level door of the "iface" atlas that opens at the end of a level.
#include <cmath>

#include "Art.h"

namespace art {

// Declared outside the unnamed namespace on purpose: inside it, this would name a separate
// function local to this file, not art::drawFlame.
void drawFlame(Canvas& c, float cx, float base, float w, float h, float phase);

namespace {
// Builds a doorway outline from the bottom left, over the top, to the bottom right. The curved
// part takes the upper w / 2 of the height, so h has to be larger than that for the sides to run
// downwards.
void arch(Path& p, float x, float y, float w, float h) {
    p.moveTo(x, y + h)
        .lineTo(x, y + w / 2)
        .quadTo(x, y, x + w / 2, y)
        .quadTo(x + w, y, x + w, y + w / 2)
        .lineTo(x + w, y + h);
}

// Paints a solid slab, not a hollow frame: callers fill the opening (x, y, w, h) over it
// afterwards. The slab is t wider on the left, right and top, but its bottom stays at y + h, level
// with the opening.
void stoneFrame(Canvas& c, float x, float y, float w, float h, float t) {
    Path outer;
    arch(outer, x - t, y - t, w + 2 * t, h + t);
    c.part(outer, pal::stone, pal::ink, 1.6f, 2.5f);
    // Voussoir joints.
    for (int i = 0; i <= 6; ++i) {
        // Seven joints 30 degrees apart, from the left springing point (i = 0) over the top (i =
        // 3) to the right one (i = 6). Their inner ends sit on a circle of radius w / 2, and the
        // opening painted later covers what reaches into it.
        float a = 3.14159f * i / 6;
        float cx = x + w / 2, cy = y + w / 2;
        Path j;
        j.moveTo(cx - std::cos(a) * w / 2, cy - std::sin(a) * w / 2)
            .lineTo(cx - std::cos(a) * (w / 2 + t), cy - std::sin(a) * (w / 2 + t));
        c.stroke(j, 1.f, pal::stoneDark, false);
    }
}

void prisonDoor(Canvas& c, bool open) {
    const float W = 60, H = 90;
    // The opening spans x 7 to 53; with 6 of stone on both sides the slab spans 1 to 59, leaving
    // one unit of the 60 wide frame for the outline.
    stoneFrame(c, 7, 8, W - 14, H - 8, 6);
    Path inside;
    arch(inside, 7, 8, W - 14, H - 8);
    c.fill(inside, rgb(0x120a10));
    if (open) {
        // Bars swung aside: seen edge-on at the left.
        Path bars;
        bars.rect(7, 20, 6, H - 20);
        c.part(bars, pal::steelDark, pal::ink, 1.2f, 1.f);
        glow(c, W / 2, H * 0.6f, 22, pal::torch, 0.25f);
        // Leaves before pushClip, so the clip stack stays balanced on both paths.
        return;
    }
    // The upright bars start at y = 0, above the arch, and rely on this clip to end at its curve.
    c.pushClip(inside);
    for (int i = 0; i < 5; ++i) {
        Path bar;
        // Left edges at 11, 20, 29, 38 and 47; the last bar ends at 50.5, short of the opening's
        // right side at 53.
        bar.rect(11.f + i * 9, 0, 3.5f, H);
        c.part(bar, pal::steel, pal::ink, 1.2f, 1.f);
    }
    for (int k = 0; k < 2; ++k) {
        Path cross;
        cross.rect(7, 34.f + k * 30, W - 14, 4);
        c.part(cross, pal::steelDark, pal::ink, 1.2f, 1.f);
    }
    c.popClip();
}

// Stage runs from 0 (shut, no swirls, dark eye sockets) to 3 (full glow). It is divided by 3 for
// the colour mix, so a further stage would need that divisor changed too.
void skullDoor(Canvas& c, int stage) {
    const float W = 70, H = 90;
    stoneFrame(c, 9, 10, W - 18, H - 10, 7);
    Path inside;
    arch(inside, 9, 10, W - 18, H - 10);
    // Opening: the doorway glows deeper with every frame.
    c.fill(inside, radial({W / 2, H * 0.6f}, 40, mix(rgb(0x2a1030), rgb(0x9a4aff), stage / 3.f), rgb(0x120a14)));
    if (stage > 0) {
        c.pushClip(inside);
        for (int i = 0; i < 3; ++i) {
            Path swirl;
            // At stage 3 the largest ellipse is 26 by 32, as wide as the opening itself, hence the
            // clip around the loop.
            swirl.ellipse(W / 2, H * 0.6f, 6.f + i * 7 + stage * 2, 8.f + i * 9 + stage * 2);
            c.stroke(swirl, 1.2f, rgb(0xd8b0ff, 0.25f + 0.15f * stage));
        }
        c.popClip();
    }
    // The skull above the arch.
    Path sk;
    // Drawn after the clip is popped, because the skull sits across the top of the arch, from
    // about y = 0 to 17, while the opening starts at 10.
    sk.moveTo(W / 2 - 9, 12)
        .quadTo(W / 2 - 10, 0, W / 2, 0.5f)
        .quadTo(W / 2 + 10, 0, W / 2 + 9, 12)
        .lineTo(W / 2 + 5, 17)
        .lineTo(W / 2 - 5, 17);
    c.part(sk, pal::bone, pal::ink, 1.4f, 2.f);
    Path eyes;
    eyes.circle(W / 2 - 4, 8, 2.6f);
    eyes.circle(W / 2 + 4, 8, 2.6f);
    c.fill(eyes, rgb(0x1a0810));
    if (stage > 0) {
        glow(c, W / 2 - 4, 8, 3, rgb(0xc080ff), 1.f);
        glow(c, W / 2 + 4, 8, 3, rgb(0xc080ff), 1.f);
    }
}

// The big wooden level door with iron bands; `open` from 0 (shut) to 1 (wide open).
void levelDoor(Canvas& c, float x, float y, float w, float h, float open, bool torches) {
    // Stone thickness and torch sizes all follow from the door's width, so the same code serves
    // the 58 wide small door and the 120 wide big one.
    float t = w * 0.12f;
    stoneFrame(c, x, y, w, h, t);
    Path inside;
    arch(inside, x, y, w, h);
    c.fill(inside, radial({x + w / 2, y + h * 0.6f}, h * 0.7f, mix(rgb(0x1a0c08), rgb(0xfff0b0), open), rgb(0x1a0c08)));
    c.pushClip(inside);
    // Two leaves that narrow as they swing inwards.
    for (int side = 0; side < 2; ++side) {
        // Shut, the leaves are half the width each and meet in the middle. Wide open they keep 15
        // percent of that: for w = 120 they go from 60 to 9.
        float lw = w / 2 * (1 - open * 0.85f);
        // Each leaf stays fixed to its own side of the doorway, so the gap grows from the centre.
        float lx = side ? x + w - lw : x;
        Path leaf;
        leaf.rect(lx, y, lw, h);
        c.part(leaf, side ? pal::wood : shade(pal::wood, 0.9f), pal::ink, 1.2f, 2.f);
        for (int k = 1; k < 4; ++k) {
            Path plank;
            plank.moveTo(lx + lw * k / 4, y).lineTo(lx + lw * k / 4, y + h);
            c.stroke(plank, 1.f, pal::woodDark, false);
        }
        for (int k = 0; k < 2; ++k) {
            Path band;
            band.rect(lx, y + h * (0.35f + 0.35f * k), lw, h * 0.05f);
            c.part(band, pal::steelDark, pal::ink, 1.f, 1.f);
        }
        // The handles sit a fifth of a leaf away from the meeting edge. They vanish from half open
        // on, when the leaves are seen too narrow for them.
        if (open < 0.5f) {
            Path ring;
            ring.circle(side ? lx + lw * 0.2f : lx + lw * 0.8f, y + h * 0.6f, w * 0.05f);
            c.stroke(ring, 1.6f, pal::gold);
        }
    }
    c.popClip();
    if (torches) {
        for (int side = 0; side < 2; ++side) {
            float tx = side ? x + w + t * 1.6f : x - t * 1.6f;
            Path holder;
            holder.roundRect(tx - 2, y + h * 0.35f, 4, h * 0.12f, 1);
            c.part(holder, pal::woodDark, pal::ink, 1.f, 0.5f);
            // Side and opening both enter the phase, so the two flames differ from each other and
            // change from one door frame to the next.
            drawFlame(c, tx, y + h * 0.36f, t * 1.1f, t * 2.2f, 0.2f + side * 0.4f + open);
        }
    }
}
}  // namespace

// The way in for other sources, since levelDoor itself is local to this one.
void drawLevelDoor(Canvas& c, float x, float y, float w, float h, float open, bool torches) {
    levelDoor(c, x, y, w, h, open, torches);
}

void addDoors() {
    frame("doors", "PristonDoorClose", 60, 90, [](Canvas& c) { prisonDoor(c, false); });
    frame("doors", "PristonDoorOpen", 60, 90, [](Canvas& c) { prisonDoor(c, true); });
    frame("doors", "lock", 24, 24, [](Canvas& c) {
        Path shackle;
        shackle.moveTo(7, 11).lineTo(7, 7).quadTo(7, 2, 12, 2).quadTo(17, 2, 17, 7).lineTo(17, 11);
        // The wide ink stroke goes first and the narrower steel one over it, which leaves a rim of
        // one unit on each side. The body then hides the shackle's ends.
        c.stroke(shackle, 4.f, pal::ink, false);
        c.stroke(shackle, 2.f, pal::steel, false);
        Path body;
        body.roundRect(3, 10, 18, 13, 3);
        c.part(body, pal::gold, pal::ink, 1.4f, 2.f);
        Path hole;
        hole.circle(12, 15, 2);
        hole.rect(11.2f, 15, 1.6f, 5);
        c.fill(hole, pal::ink);
    });
    // Names count from 1 and stages from 0, so SkullDoor1 is the shut door. Capturing i by value
    // gives each registered drawing its own stage.
    for (int i = 0; i < 4; ++i)
        frame("doors", "SkullDoor" + std::to_string(i + 1), 70, 90, [i](Canvas& c) { skullDoor(c, i); });
    frame("doors", "levdoor1", 90, 90, [](Canvas& c) { levelDoor(c, 16, 12, 58, 78, 0, true); });
    frame("doors", "levdoor5", 90, 90, [](Canvas& c) { levelDoor(c, 16, 12, 58, 78, 1, true); });
    for (int i = 0; i < 5; ++i) {
        // Five steps from 0 to 1: 0, 0.25, 0.5, 0.75 and 1. The same drawing is registered both as
        // an atlas frame and as a loose picture.
        Draw d = [i](Canvas& c) { levelDoor(c, 40, 30, 120, 230, i / 4.f, true); };
        frame("iface", "levdoor_b" + std::to_string(i + 1), 200, 260, d);
        loose("iface/levdoor_b" + std::to_string(i + 1) + ".png", 200, 260, d);
    }
}

}  // namespace art
