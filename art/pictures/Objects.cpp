// Hazards and machinery of the "objects" atlas: drops, stones, waterfalls, weights, bullets.
#include <cmath>

#include "Art.h"

namespace art {

namespace {
void add(const std::string& n, int w, int h, Draw d) { frame("objects", n, w, h, std::move(d)); }

// r is the radius of the round belly and stretch lengthens only the point above it: the tip lies
// at cy - r * (1.6 + stretch), the bottom at cy + r.
void drop(Canvas& c, float cx, float cy, float r, float stretch) {
    Path d;
    d.moveTo(cx, cy - r * (1.6f + stretch))
        .quadTo(cx + r * 1.1f, cy - r * 0.2f, cx + r, cy + r * 0.2f)
        .quadTo(cx + r, cy + r, cx, cy + r)
        .quadTo(cx - r, cy + r, cx - r, cy + r * 0.2f)
        .quadTo(cx - r * 1.1f, cy - r * 0.2f, cx, cy - r * (1.6f + stretch));
    c.part(d, rgb(0x7cc4ff, 0.95f), rgb(0x10304a), 1.2f, 1.2f);
    Path s;
    s.ellipse(cx - r * 0.35f, cy - r * 0.1f, r * 0.25f, r * 0.4f);
    c.fill(s, rgb(0xffffff, 0.8f));
}

// Stones hang from the ceiling until they fall; each kind its own shape and colour.
struct StoneKind {
    Color c;
    // Chooses the outline through hash01, so the same kind gets the same shape whenever it is
    // drawn.
    uint32_t seed;
    // Number of corners of the unbroken stone; fragments replace it with 5.
    int points;
};
const StoneKind kStones[5] = {
    {rgb(0x8a8290), 1, 7}, {rgb(0x9a7a5a), 2, 6}, {rgb(0x6a7a8a), 3, 8}, {rgb(0x7a6a9a), 4, 7}, {rgb(0x8a5a4a), 5, 9}};

Path stonePath(const StoneKind& k, float cx, float cy, float rx, float ry) {
    Path p;
    for (int i = 0; i < k.points; ++i) {
        float a = 6.2832f * i / k.points + 0.3f;
        // The corner angles only increase, so the outline can't cross itself, and the radius is
        // cut by at most a fifth as long as hash01 stays within 0 to 1. The given rx and ry are
        // then outer limits: 17 and 15 around (20, 18) stay inside the 40 by 36 frame.
        float r = 0.8f + 0.2f * hash01(k.seed, i);
        float x = cx + std::cos(a) * rx * r, y = cy + std::sin(a) * ry * r;
        if (i == 0) p.moveTo(x, y);
        else p.lineTo(x, y);
    }
    return p;
}

void stone(Canvas& c, const StoneKind& k, int broken) {
    const float cx = 20, cy = 18;
    // broken is 0 for the whole stone, 1 for the first break and 2 for the later one.
    if (broken == 0) {
        Path p = stonePath(k, cx, cy, 17, 15);
        c.part(p, k.c, pal::ink, 1.6f, 3.f);
        Path crack;
        crack.moveTo(cx - 6, cy - 8).lineTo(cx - 2, cy - 2).lineTo(cx - 5, cy + 4);
        c.stroke(crack, 1.f, shade(k.c, 0.5f), false);
        Path hl;
        hl.ellipse(cx - 6, cy - 7, 4, 2);
        c.fill(hl, rgb(0xffffff, 0.35f));
        return;
    }
    // Broken: fragments flying apart.
    float spread = broken == 1 ? 4.f : 9.f;
    for (int i = 0; i < 4; ++i) {
        // Quarter turns starting near 45 degrees send the four pieces out along the diagonals. The
        // vertical spread is flattened to 0.7, and in the second stage the pieces also drop by 5
        // points.
        float a = 0.8f + i * 1.57f;
        float fx = cx + std::cos(a) * spread, fy = cy + std::sin(a) * spread * 0.7f + (broken == 2 ? 5 : 0);
        StoneKind f = k;
        // Ten seeds are set aside for each kind, so pieces of one stone differ from each other and
        // from those of other kinds: kind 1 uses 10 to 13, kind 2 uses 20 to 23.
        f.seed = k.seed * 10 + i;
        f.points = 5;
        // The pieces shrink as they fly, from 7 by 6 in the first stage to 6 by 5 in the second.
        Path p = stonePath(f, fx, fy, 8.f - broken, 7.f - broken);
        c.part(p, shade(k.c, 0.95f - i * 0.05f), pal::ink, 1.4f, 1.5f);
    }
    puff(c, cx, cy + 8, 10, broken == 1 ? 0.3f : 0.7f, k.seed);
}

// A gargoyle's head set in the wall, water pouring from its open mouth; the variants differ in
// stone and in the shape of the head.
void spout(Canvas& c, int kind) {
    const Color st = kind % 2 ? rgb(0x8a8478) : rgb(0x77727e);
    Path plate;
    plate.roundRect(4, 1, 37, 14, 3);
    c.part(plate, shade(st, 0.8f), pal::ink, 1.4f, 1.5f);
    for (int side = -1; side <= 1; side += 2) {  // ears or horns
        Path ear;
        // Kinds 3 and 4 have the tips 4 points higher, which turns the ears into horns.
        float tipY = kind >= 3 ? -1.f : 3.f;
        ear.polygon({{22.5f + side * 6, 8}, {22.5f + side * 14, tipY}, {22.5f + side * 12, 12}});
        c.part(ear, shade(st, 0.9f), pal::ink, 1.2f, 1.f);
    }
    Path head;
    head.moveTo(12, 10)
        .quadTo(12, 2, 22.5f, 2)
        .quadTo(33, 2, 33, 10)
        .quadTo(33, 17, 28, 20)
        .lineTo(17, 20)
        .quadTo(12, 17, 12, 10);
    c.part(head, st, pal::ink, 1.5f, 2.5f);
    Path brow;
    brow.moveTo(15, 8).quadTo(22.5f, 5 + kind * 0.5f, 30, 8);
    c.stroke(brow, 1.6f, shade(st, 0.5f), false);
    Path eyes;
    eyes.ellipse(18.5f, 10, 2, 1.6f);
    eyes.ellipse(26.5f, 10, 2, 1.6f);
    c.fill(eyes, rgb(0x140c10));
    glow(c, 18.5f, 10, 2.5f, rgb(0x7ad8ff), 0.6f);
    glow(c, 26.5f, 10, 2.5f, rgb(0x7ad8ff), 0.6f);
    Path snout;
    // The snout grows by up to 2 points with the remainder of kind, and the mouth below follows by
    // half a point per step, so the opening stays at its lower end.
    snout.roundRect(16.5f, 13, 12, 9 + (kind % 3), 4);
    c.part(snout, shade(st, 1.08f), pal::ink, 1.3f, 1.5f);
    Path mouth;
    mouth.ellipse(22.5f, 21 + (kind % 3) * 0.5f, 4.5f, 3.2f);
    c.fill(mouth, rgb(0x140c10));
    Path teeth;
    teeth.polygon({{19, 18.5f}, {20, 20.5f}, {21, 18.5f}});
    teeth.polygon({{24, 18.5f}, {25, 20.5f}, {26, 18.5f}});
    c.fill(teeth, pal::bone);
    Path water;  // the first gush of water over the lower lip
    // Painted over the mouth and run down to y = 30, the bottom edge of the frame, so the stream
    // isn't cut short above whatever hangs below it.
    water.moveTo(19, 22).quadTo(22.5f, 24, 26, 22).lineTo(25.5f, 30).lineTo(19.5f, 30);
    c.fill(water, rgb(0x5ab0f0, 0.9f));
    Path hl;
    hl.moveTo(21, 23.5f).lineTo(21, 29);
    c.stroke(hl, 1.f, rgb(0xe0f4ff, 0.8f), false);
}

// Rows of segments are 25 points apart, so a segment is 26 high and its streaks repeat every 25.
void waterSegment(Canvas& c, int phase, bool wide) {
    // x0 centres the column in the 30 wide frame: 6 for the narrow stream, 2 for the wide one.
    float w = wide ? 26 : 18, x0 = (30 - w) / 2;
    Path col;
    col.rect(x0, 0, w, 26);
    c.fill(col, linear({x0, 0}, rgb(0x2a78c8, 0.85f), {x0 + w, 0}, rgb(0x5ab0f0, 0.85f)));
    Path clip;
    clip.rect(0, 0, 30, 26);
    c.pushClip(clip);
    for (int i = 0; i < 5; ++i) {
        // The column of a streak depends on i and the width but not on phase, so from frame to
        // frame streaks move straight down and never jump sideways.
        float x = x0 + 2 + hash01(i, wide) * (w - 4);
        // A phase moves the streaks by 6.25, a quarter of the 25 point period, so phase 4 looks
        // like phase 0 and leads smoothly back to 1. For i = 1 and phase 3, 9 + 18.75 = 27.75
        // wraps to 2.75.
        float y = std::fmod(i * 9.f + phase * 6.25f, 25.f);
        // The second copy, one period higher, closes the seam: a streak at y = 20 runs past the
        // bottom to 28, and its copy from -5 to 3 supplies the rest at the top.
        for (float yy : {y - 25, y}) {
            Path s;
            s.moveTo(x, yy).lineTo(x, yy + 8);
            c.stroke(s, 1.4f, rgb(0xe0f4ff, 0.8f), false);
        }
    }
    c.popClip();
    Path edge;
    edge.moveTo(x0, 0).lineTo(x0, 26);
    edge.moveTo(x0 + w, 0).lineTo(x0 + w, 26);
    c.stroke(edge, 1.2f, rgb(0xc8ecff, 0.9f), false);
}

void weight(Canvas& c, int kind) {
    // Iron weights: a ring to hang by and a heavy body of a different shape each.
    Color iron = kind % 2 ? rgb(0x5a5e6a) : rgb(0x4e4a56);
    Path ring;
    ring.circle(20, 5, 4);
    c.stroke(ring, 2.5f, pal::ink);
    c.stroke(ring, 1.2f, pal::steel);
    Path body;
    // Kind 4 takes the default shape. A new shape must leave room for the label, 12 to 28 across
    // and 20 to 28 down; the diamond, for one, is still about 12.5 points wide to either side of
    // the middle at those heights.
    switch (kind) {
        case 0: body.moveTo(10, 10).lineTo(30, 10).lineTo(37, 39).lineTo(3, 39); break;
        case 1: body.roundRect(3, 10, 34, 29, 4); break;
        case 2: body.circle(20, 25, 14); break;
        case 3: body.moveTo(20, 9).lineTo(37, 24).lineTo(20, 39).lineTo(3, 24); break;
        default: body.moveTo(6, 10).lineTo(34, 10).lineTo(34, 30).quadTo(20, 42, 6, 30); break;
    }
    c.part(body, iron, pal::ink, 1.6f, 3.f);
    Path label;
    label.roundRect(12, 20, 16, 8, 2);
    c.fill(label, shade(iron, 0.75f));
    Path t;  // "t" for tons, embossed
    t.rect(19, 21.5f, 2, 5);
    t.rect(17, 22.5f, 6, 1.6f);
    c.fill(t, shade(iron, 1.25f));
    Path hl;
    hl.ellipse(12, 15, 4, 2);
    c.fill(hl, rgb(0xffffff, 0.3f));
}
}  // namespace

void addObjects() {
    // A drop swells on the ceiling, falls, and splashes (11 frames).
    for (int i = 0; i < 11; ++i)
        add("sprinkle" + std::to_string(i + 1), 16, 24, [i](Canvas& c) {
            if (i < 4) {
                // The drop grows while its point stays near the ceiling: from i = 0 to 3 the tip
                // only moves from 0.8 to about 1.8, while the bottom goes from 6 to 15.9.
                drop(c, 8, 4 + i * 2.5f, 2 + i * 0.8f, i * 0.2f);
            } else if (i < 7) {
                // Free fall keeps size and shape fixed and lowers the drop by 2 points a frame.
                drop(c, 8, 12 + (i - 4) * 2, 4.5f, 0.8f);
            } else {
                // The last four frames run from t = 0 to exactly 1.
                float t = (i - 7) / 3.f;
                for (int k = -2; k <= 2; ++k) {
                    Path s;
                    // The beads start as a V, the outer ones 6 points above the middle one; the V
                    // flattens as they spread, rise, shrink and fade.
                    s.circle(8 + k * (2 + 4 * t), 20 - std::fabs(float(k)) * (3 - t * 2) - t * 4, 1.8f - t * 0.8f);
                    c.fill(s, rgb(0x9cd4ff, 1 - t * 0.6f));
                }
                Path pool;
                pool.ellipse(8, 22, 6 - t * 2, 1.5f);
                c.fill(pool, rgb(0x7cc4ff, 0.8f - t * 0.5f));
            }
        });
    for (int k = 0; k < 5; ++k) {
        std::string n = "broke_t" + std::to_string(k + 1) + "_";
        // A copy of the table entry, which the lambdas then copy in turn. The whole stone's name
        // ends in the underscore; the broken stages add 1 or 2 to it.
        const StoneKind sk = kStones[k];
        add(n, 40, 36, [sk](Canvas& c) { stone(c, sk, 0); });
        add(n + "1", 40, 36, [sk](Canvas& c) { stone(c, sk, 1); });
        add(n + "2", 40, 36, [sk](Canvas& c) { stone(c, sk, 2); });
    }
    add("wfbase", 45, 30, [](Canvas& c) { spout(c, 0); });
    for (int i = 1; i <= 4; ++i) add("wfbase" + std::to_string(i), 45, 30, [i](Canvas& c) { spout(c, i); });
    for (int i = 1; i <= 4; ++i) add("wfe" + std::to_string(i), 30, 26, [i](Canvas& c) { waterSegment(c, i, false); });
    for (int i = 1; i <= 4; ++i) add("wfe2_" + std::to_string(i), 30, 26, [i](Canvas& c) { waterSegment(c, i, true); });
    add("weight", 40, 40, [](Canvas& c) { weight(c, 0); });
    for (int i = 1; i <= 4; ++i) add("weight" + std::to_string(i), 40, 40, [i](Canvas& c) { weight(c, i); });
    // Links are placed 20 points apart: one frame is a link seen face-on and half of the next
    // one edge-on, so a column of them reads as one chain.
    add("chain", 10, 20, [](Canvas& c) {
        Path edgeOn;
        // The two stubs, 4 points at the top and 4 at the bottom, join across the border of two
        // frames into one edge-on link of 8 points. They are painted first, so the face-on link,
        // from 2.5 to 17.5, lies over their ends.
        edgeOn.moveTo(5, 0).lineTo(5, 4);
        edgeOn.moveTo(5, 16).lineTo(5, 20);
        c.stroke(edgeOn, 3.4f, pal::ink, false);
        c.stroke(edgeOn, 1.8f, pal::steelDark, false);
        Path l;
        l.roundRect(2, 2.5f, 6, 15, 3);
        c.stroke(l, 3.f, pal::ink);
        c.stroke(l, 1.6f, pal::steel);
        Path hl;
        hl.moveTo(3, 6).lineTo(3, 10);
        c.stroke(hl, 0.8f, rgb(0xffffff, 0.7f), false);
    });
    add("bullet", 14, 14, [](Canvas& c) {
        glow(c, 7, 7, 7, pal::torch, 0.6f);
        Path b;
        b.circle(7, 7, 4.5f);
        c.part(b, rgb(0x3a3a44), pal::ink, 1.2f, 1.5f);
        Path hl;
        hl.circle(5.5f, 5.5f, 1.4f);
        c.fill(hl, rgb(0xffffff, 0.8f));
    });
    add("bullet1", 14, 14, [](Canvas& c) {
        glow(c, 7, 7, 7, rgb(0xb6ff7a), 0.9f);
        Path b;
        b.circle(7, 7, 4);
        // The bright centre sits a point up and left of the ball's middle, which makes it look
        // round; with no ink outline it melts into the glow.
        c.fill(b, radial({6, 6}, 4.5f, rgb(0xf4ffd0), rgb(0x6ad02a)));
    });
    add("black", 45, 45, [](Canvas& c) { c.fillAll(solid(rgb(0x000000))); });
}

}  // namespace art
