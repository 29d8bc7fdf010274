// The monsters of the "enimes" atlas. Sizes are chosen so that a monster standing on the floor is
// taller than the kick's height (31 points) and reaches the hero's body (20 points up).
#include <cmath>

#include "Art.h"

namespace art {

namespace {
using Body = std::function<void(Canvas&, float t)>;

// Fixes the atlas name, so callers below give only the frame name, its size in points and a
// drawing closure. The closure is moved on, and the closures in this file capture by value, so
// they don't depend on loop variables that have gone by the time they run.
void add(const std::string& name, int w, int h, Draw d) { frame("enimes", name, w, h, std::move(d)); }

// Birth: the creature rises out of a heap of dust; t from 0 to 1.
Draw emerge(int w, int h, Body body, float t, uint32_t seed) {
    // The creature is painted whole on its own canvas first and then laid down once with a single
    // opacity. Fading its parts one by one would let the overlapping shapes show through each
    // other.
    return [=](Canvas& c) {
        Canvas src(w, h);
        body(src, 0);
        Path above;
        // The clip leaves out the bottom 3 points, so the part still below that line is cut off as
        // if under the floor.
        above.rect(0, 0, float(w), h - 3.f);
        c.pushClip(above);
        // The shift shrinks from 0.8 of the height to nothing, and opacity grows from 0.4 to 1.
        // With h = 40 and t = 1/3 the creature sits round(21.33) = 21 points low at opacity 0.6;
        // at t = 1 it stands in its normal place, fully opaque. Rounding keeps the shift in whole
        // points.
        c.draw(src, 0, std::round((1 - t) * h * 0.8f), 0.4f + 0.6f * t);
        c.popClip();
        // Drawn after popClip, so the dust spills over the cut edge and hides it; its width
        // follows the frame's width.
        puff(c, w / 2.f, h - 5.f, w * 0.32f, 0.3f + 0.5f * (1 - t), seed);
    };
}

// Death: a white flash and a burst of dust that swallows the creature; t from 0 to 1.
Draw burst(int w, int h, Body body, float t, uint32_t seed) {
    return [=](Canvas& c) {
        // The creature is visible only in the early part, sinking slightly as it fades. With five
        // frames t is 0, 0.25, 0.5, 0.75 and 1, so it shows in the first three and the last two
        // are flash, dust and bits alone.
        if (t < 0.7f) {
            Canvas src(w, h);
            body(src, 0);
            c.draw(src, 0, t * 4, 1 - t);
        }
        // Half the smaller side is the scale for the whole effect, so one function suits square,
        // wide and tall frames. A 44 by 32 bat gives m = 16, and the flash's larger radius grows
        // from 9.6 to 16.
        float m = std::min(w, h) / 2.f;
        starBurst(c, w / 2.f, h / 2.f, m * 0.35f * (1 + t), m * (0.6f + 0.4f * t), 9, rgb(0xfff0b0, 0.9f * (1 - t)));
        puff(c, w / 2.f, h / 2.f + 2, m * 0.9f, t, seed);
        for (int i = 0; i < 5; ++i) {  // flying bits
            // 1.2566 is a fifth of a full turn, so the five bits are evenly spread. The seed is
            // added as radians and only turns the ring, giving creatures with different seeds
            // different directions.
            float a = i * 1.2566f + seed;
            float r = m * (0.3f + 0.8f * t);
            sparkle(c, w / 2.f + std::cos(a) * r, h / 2.f + std::sin(a) * r, 2.5f * (1 - t * 0.5f), pal::gold);
        }
    };
}

// ---- skull: hops on its jaw, faces left ----
void skull(Canvas& c, float t) {
    // The absolute value makes two hops per cycle: at t = 0, 0.25, 0.5 and 0.75 the hop is 0, 4, 0
    // and 4 points.
    float hop = std::fabs(std::sin(t * 6.2832f)) * 4, jaw = 0.5f + 0.5f * std::sin(t * 12.566f);
    float y = 4 - hop + 2;
    Path shadow;
    // The shadow stays on the floor at 38 and narrows as the skull rises, from a radius of 11 to
    // 7; this is what makes the hop read as height.
    shadow.ellipse(20, 38, 11 - hop, 2);
    c.fill(shadow, rgb(0, 0.3f));
    // Features sit left of the middle: the unmirrored skull looks left.
    Path j;
    // The jaw goes down before the cranium, which then laps over its upper edge and hides the
    // joint. The other features hang on y, so the head moves as one piece.
    j.roundRect(7, y + 22 + jaw * 3, 18, 8, 3);
    c.part(j, shade(pal::bone, 0.9f), pal::ink, 1.5f, 1.5f);
    for (int i = 0; i < 4; ++i) {
        Path tooth;
        tooth.rect(9.f + i * 3.6f, y + 21 + jaw * 3, 2.6f, 3);
        c.fill(tooth, rgb(0xffffff));
    }
    Path cr;
    cr.moveTo(6, y + 16)
        .quadTo(4, y, 20, y)
        .quadTo(36, y, 34, y + 16)
        .quadTo(33, y + 24, 26, y + 25)
        .lineTo(12, y + 25)
        .quadTo(6, y + 24, 6, y + 16);
    c.part(cr, pal::bone, pal::ink, 1.6f, 2.5f);
    Path eye;
    eye.ellipse(11, y + 14, 4.4f, 4.8f);
    eye.ellipse(21.5f, y + 14, 3.4f, 4.4f);
    c.fill(eye, rgb(0x2a0c10));
    glow(c, 10, y + 14, 4, rgb(0xff4020), 0.9f);
    glow(c, 20.5f, y + 14, 3.5f, rgb(0xff4020), 0.9f);
    Path nose;
    nose.polygon({{15, y + 19}, {17, y + 22.5f}, {13, y + 22.5f}});
    c.fill(nose, rgb(0x2a0c10));
    Path crack;
    crack.moveTo(27, y + 3).lineTo(25, y + 7).lineTo(28, y + 9);
    c.stroke(crack, 0.9f, shade(pal::bone, 0.5f), false);
    Path shine;
    shine.ellipse(14, y + 5, 4, 1.8f);
    c.fill(shine, rgb(0xffffff, 0.8f));
}

// ---- bat: faces left, six wing beats ----
void bat(Canvas& c, float t) {
    float flap = std::sin(t * 6.2832f);
    // Height of the wing tips, with y growing downwards: flap 1 lifts them to 3, flap -1 drops
    // them to 29, and 16 is level with the middle of the body.
    float tip = 16 - flap * 13;
    Color wing = rgb(0x5a3a6e), body = rgb(0x3e2a4c);
    // One outline serves both wings, mirrored by the sign of side; tips land at x = 1 and x = 43,
    // just inside the 44 wide frame. Both start at the body's middle, and the body painted
    // afterwards covers the roots.
    for (int side = -1; side <= 1; side += 2) {
        Path w;
        float bx = 22, ex = 22 + side * 21;
        w.moveTo(bx, 13)
            .quadTo(bx + side * 8, tip - 6, ex, tip)
            .quadTo(bx + side * 15, tip + 3, bx + side * 13, tip + 6)
            .quadTo(bx + side * 9, tip + 3, bx + side * 7, 19)
            .quadTo(bx + side * 4, 17, bx, 18);
        c.part(w, side < 0 ? wing : shade(wing, 0.85f), pal::ink, 1.3f, 1.5f);
    }
    Path b;
    b.ellipse(22, 16, 6.5f, 7.5f);
    c.part(b, body, pal::ink, 1.5f, 1.5f);
    Path ears;
    ears.polygon({{17, 11}, {18, 4}, {21, 10}});
    ears.polygon({{23, 10}, {26, 4}, {27, 11}});
    c.part(ears, body, pal::ink, 1.1f, 0.f);
    Path eyes;
    eyes.circle(19.5f, 14, 1.6f);
    eyes.circle(24, 14, 1.3f);
    c.fill(eyes, rgb(0xfff05a));
    Path fang;
    fang.polygon({{19, 19}, {20, 22}, {21, 19}});
    c.fill(fang, rgb(0xffffff));
}

// ---- frog: faces right; t picks crouch, leap, stretch, land ----
void frog(Canvas& c, float t) {
    // Cuts the cycle into four held poses instead of a smooth motion; the remainder brings t = 1
    // back to the crouch. The birth and death effects pass 0 and so show the crouching frog.
    int stage = int(t * 4) % 4;
    // Height above the floor for stages 0 to 3 is 0, 6, 10 and 3. It is subtracted from the body
    // line, on which the other parts hang, and from the shadow's radius, which must stay positive:
    // at the top of the leap it is 14 - 10 = 4.
    float lift = stage == 1 ? 6.f : stage == 2 ? 10.f : stage == 3 ? 3.f : 0.f;
    float stretch = stage == 2 ? 1.f : stage == 1 ? 0.5f : 0.f;
    Color g = rgb(0x5fae3a), belly = rgb(0xd6e88a);
    float by = 26 - lift;
    Path shadow;
    shadow.ellipse(22, 38, 14 - lift, 2);
    c.fill(shadow, rgb(0, 0.3f));
    // Back leg.
    Path leg;
    // In the air the leg trails straight out behind. The landing stage has lift but no stretch, so
    // it already uses the folded leg of the crouch.
    if (stretch > 0)
        leg.moveTo(14, by + 2)
            .quadTo(6, by + 8, 2, by + 12 + stretch * 2)
            .lineTo(8, by + 12)
            .quadTo(13, by + 8, 20, by + 5);
    else leg.moveTo(8, by + 10).quadTo(4, by, 16, by - 2).quadTo(22, by + 6, 16, by + 11).lineTo(6, by + 12);
    c.part(leg, shade(g, 0.85f), pal::ink, 1.4f, 1.5f);
    Path body;
    body.moveTo(8, by + 6)
        .quadTo(8, by - 12, 26, by - 12)
        .quadTo(38, by - 12, 40, by - 2)
        .quadTo(40, by + 8, 26, by + 9)
        .quadTo(10, by + 10, 8, by + 6);
    c.part(body, g, pal::ink, 1.6f, 2.5f);
    Path bel;
    bel.ellipse(30, by + 3, 8, 4.5f);
    c.fill(bel, belly);
    Path front;
    // The front leg reaches forward with stretch, and its foot hangs a little further below the
    // body the higher the frog is.
    front.capsule(32, by + 4, 36 + stretch * 4, by + 11 + lift * 0.2f, 2.6f, 2.2f);
    c.part(front, g, pal::ink, 1.3f, 1.f);
    Path eye;
    eye.circle(30, by - 12, 5);
    c.part(eye, g, pal::ink, 1.4f, 1.f);
    Path iris;
    iris.circle(31, by - 12.5f, 3.2f);
    c.fill(iris, rgb(0xfff07a));
    Path pupil;
    pupil.ellipse(31.8f, by - 12.5f, 1.1f, 2.4f);
    c.fill(pupil, pal::ink);
    Path mouth;
    mouth.moveTo(33, by - 3).quadTo(37, by - 1, 40, by - 3.5f);
    c.stroke(mouth, 1.f, pal::ink, false);
    for (int i = 0; i < 3; ++i) {
        Path spot;
        spot.circle(16.f + i * 5, by - 6 + (i % 2) * 3, 1.6f);
        c.fill(spot, shade(g, 0.7f));
    }
}

// ---- scorpion: faces right; tail raised, strike with t in the attack ----
void scorpion(Canvas& c, float walk, float strike, Color shell) {
    float by = 30;
    Path shadow;
    shadow.ellipse(26, 38.5f, 20, 2);
    c.fill(shadow, rgb(0, 0.3f));
    for (int i = 0; i < 4; ++i) {  // legs
        // Neighbouring legs are 1.6 radians apart, about a quarter of a cycle, so they don't step
        // together. The hip point stays put and only the knee and foot swing, by up to 2.5 points.
        float ph = std::sin(walk * 6.2832f + i * 1.6f) * 2.5f;
        Path l;
        l.moveTo(18.f + i * 6, by).lineTo(15.f + i * 6 + ph, by + 4).lineTo(14.f + i * 6 + ph, by + 8.5f);
        // An open line has no outline of its own: a wide ink stroke under a narrower coloured one
        // leaves a dark rim on both sides.
        c.stroke(l, 2.4f, pal::ink, false);
        c.stroke(l, 1.2f, shade(shell, 0.7f), false);
    }
    // Tail: four segments arching over the back, the sting swinging forward when striking.
    float a0 = -100 - strike * 70;
    Pt p{12, by - 3};
    // Angles are in degrees with y pointing down, so 220 heads left and up, away from the body.
    float ang = 180 + 40;
    std::vector<Pt> segs{p};
    for (int i = 0; i < 4; ++i) {
        // The first segment keeps its angle, so the tail's root doesn't move; the others bend on
        // by 38 degrees each, or 50 at full strike. At rest the angles are 220, 258, 296 and 334
        // and the tip ends near (14.4, 7.8); at strike 1 they are 220, 270, 320 and 370 and the
        // tip comes forward and down to about (18.4, 13.3).
        ang += (i == 0 ? 0 : 38 + strike * 12);
        float r = ang * 3.14159f / 180;
        p = {p.x + std::cos(r) * 6.5f, p.y + std::sin(r) * 6.5f};
        segs.push_back(p);
    }
    (void)a0;
    // Five points make four capsules, painted from root to tip so that later ones lie on top. The
    // radii shrink along the way, from 4.2 at the root to 2.3 at the tip, and meet almost evenly
    // at the joints: 3.8 against 3.7.
    for (size_t i = 0; i + 1 < segs.size(); ++i) {
        Path s;
        s.capsule(segs[i].x, segs[i].y, segs[i + 1].x, segs[i + 1].y, 4.2f - i * 0.5f, 3.8f - i * 0.5f);
        c.part(s, shade(shell, 1.f - i * 0.04f), pal::ink, 1.3f, 1.3f);
    }
    Pt tip = segs.back();
    Path sting;
    sting.polygon({{tip.x - 2.5f, tip.y - 1}, {tip.x + 2.5f, tip.y - 1}, {tip.x + 5 + strike * 3, tip.y + 6}});
    c.part(sting, rgb(0xd43d12), pal::ink, 1.2f, 0.8f);
    Path body;
    // Painted after the legs and tail so that the shell covers the places where they join it.
    body.ellipse(28, by - 2, 15, 6.5f);
    c.part(body, shell, pal::ink, 1.6f, 2.f);
    for (int i = 0; i < 3; ++i) {
        Path band;
        band.moveTo(20.f + i * 6, by - 8).quadTo(21.f + i * 6, by - 2, 20.f + i * 6, by + 4);
        c.stroke(band, 0.9f, shade(shell, 0.6f), false);
    }
    // Claws.
    float reach = strike * 4;
    Path arm;
    arm.capsule(38, by - 1, 44 + reach, by - 5, 2.4f, 2.2f);
    c.part(arm, shell, pal::ink, 1.2f, 1.f);
    Path claw;
    claw.moveTo(43 + reach, by - 9)
        .quadTo(52 + reach, by - 9, 50 + reach, by - 4)
        .lineTo(46 + reach, by - 5)
        .lineTo(50 + reach, by - 2)
        .quadTo(46 + reach, by + 1, 42 + reach, by - 4);
    c.part(claw, shade(shell, 1.1f), pal::ink, 1.3f, 1.f);
    Path eyes;
    eyes.circle(38, by - 7, 1.3f);
    eyes.circle(35.5f, by - 7.5f, 1.1f);
    c.fill(eyes, rgb(0xff3a20));
}

// ---- skeleton: 40 x 62 like the hero; faces right ----
void skeleton(Canvas& c, float walk, float throwT) {
    // Swing of the stride, from -1 to 1. The far leg uses it with a minus and the near leg with a
    // plus, so they are always on opposite sides of the hip; at s = 0 they hang together.
    float s = std::sin(walk * 6.2832f);
    // Shaft and both knobs go into one path, so they are filled and outlined as a single bone.
    // Calls that share an end point form a joint there.
    auto bonePath = [&](float x0, float y0, float x1, float y1) {
        Path p;
        p.capsule(x0, y0, x1, y1, 1.8f, 1.8f);
        p.circle(x0, y0, 2.3f);
        p.circle(x1, y1, 2.3f);
        c.part(p, pal::bone, pal::ink, 1.2f, 0.8f);
    };
    // Leg lengths are counted from the hip: the foot ends at 39 + 23 = 62, exactly the height of
    // the frame, so moving the hip down would cut the feet off.
    const float hipY = 39, cx = 20;
    // Painting order gives the depth: far leg and far arm first, then spine, ribs, pelvis and rag,
    // then the near leg, the head, and the throwing arm last of all.
    bonePath(cx - 1, hipY, cx - 1 - s * 5, hipY + 11);
    bonePath(cx - 1 - s * 5, hipY + 11, cx - 2 - s * 7, hipY + 21);
    bonePath(cx, 27, cx - 4 - s * 3, 35);  // the far arm
    bonePath(cx - 4 - s * 3, 35, cx - 3 - s * 5, 43);
    // Spine and ribs.
    Path spine;
    spine.moveTo(cx, 24).lineTo(cx, hipY);
    c.stroke(spine, 4.5f, pal::ink, false);
    c.stroke(spine, 2.5f, pal::bone, false);
    for (int i = 0; i < 3; ++i) {
        Path rib;
        rib.moveTo(cx - 6, 27.f + i * 3.5f).quadTo(cx, 25.f + i * 3.5f, cx + 6, 27.f + i * 3.5f);
        c.stroke(rib, 3.f, pal::ink, false);
        c.stroke(rib, 1.5f, pal::bone, false);
    }
    Path pelvis;
    pelvis.roundRect(cx - 6, hipY - 2, 12, 5, 2.5f);
    c.part(pelvis, pal::bone, pal::ink, 1.2f, 1.f);
    Path rag;  // what is left of its clothes
    rag.moveTo(cx - 7, hipY - 3)
        .lineTo(cx + 7, hipY - 3)
        .lineTo(cx + 6, hipY + 6)
        .lineTo(cx + 3, hipY + 3)
        .lineTo(cx + 1, hipY + 8)
        .lineTo(cx - 2, hipY + 4)
        .lineTo(cx - 5, hipY + 7);
    c.part(rag, rgb(0x5a3a6a), pal::ink, 1.2f, 1.5f);
    bonePath(cx + 1, hipY, cx + 1 + s * 5, hipY + 11);
    bonePath(cx + 1 + s * 5, hipY + 11, cx + 2 + s * 7, hipY + 21);
    Path foot;
    foot.roundRect(cx + s * 7 - 1, hipY + 20, 7, 3, 1.5f);
    c.part(foot, pal::bone, pal::ink, 1.f, 0.f);
    // Skull.
    Path head;
    head.moveTo(cx - 8, 14)
        .quadTo(cx - 9, 2, cx + 1, 2)
        .quadTo(cx + 11, 2, cx + 10, 13)
        .lineTo(cx + 8, 20)
        .lineTo(cx - 3, 20)
        .lineTo(cx - 6, 18);
    c.part(head, pal::bone, pal::ink, 1.5f, 2.f);
    Path helm;  // a dented, rusty helmet
    helm.moveTo(cx - 9, 9).quadTo(cx - 8, -1, cx + 1, -0.5f).quadTo(cx + 10, -1, cx + 11, 8).lineTo(cx - 9, 9);
    c.part(helm, rgb(0x8a6a4a), pal::ink, 1.3f, 1.5f);
    Path spike;
    spike.polygon({{cx - 1, 0}, {cx + 1, -4}, {cx + 3, 0}});
    c.fill(spike, rgb(0x8a6a4a));
    Path sock;
    sock.ellipse(cx + 4.5f, 12, 2.8f, 3.f);
    c.fill(sock, rgb(0x2a0c10));
    glow(c, cx + 4.5f, 12, 3, rgb(0x7ad8ff), 1.f);
    Path teeth;
    teeth.moveTo(cx + 1, 17.5f).lineTo(cx + 8, 17.5f);
    c.stroke(teeth, 0.8f, pal::ink, false);
    // The throwing arm: from behind the back over the head to the front; the bone leaves the
    // hand at the end of the swing.
    auto at = [](Pt from, float deg, float len) {
        // Zero degrees points straight down and positive angles turn towards the right, the way
        // the skeleton faces: from (21, 27), 90 degrees and length 8.5 give (29.5, 27).
        float r = deg * 3.14159265f / 180;
        return Pt{from.x + std::sin(r) * len, from.y + std::cos(r) * len};
    };
    // A throwT of exactly 0 means no throw: the arm then hangs slightly forward and swings between
    // 5 and 35 degrees with the walk. The first attack frame therefore shows this resting pose.
    float upper = throwT > 0 ? -150 + throwT * 230 : 20 + s * 15;
    Pt sh{cx + 1, 27}, el = at(sh, upper, 8.5f), hand = at(el, upper + (throwT > 0 ? 25 : 10), 8);
    bonePath(sh.x, sh.y, el.x, el.y);
    bonePath(el.x, el.y, hand.x, hand.y);
    // The bone is in the hand only while 0 < throwT < 0.7. The attack frames use quarters, so it
    // is seen at 0.25 and 0.5 and the hand is empty at 0.75 and 1.
    if (throwT > 0 && throwT < 0.7f) {
        Path b;
        b.capsule(hand.x - 5, hand.y - 2, hand.x + 5, hand.y + 2, 1.5f, 1.5f);
        b.circle(hand.x - 6, hand.y - 3.5f, 2);
        b.circle(hand.x - 6, hand.y - 0.5f, 2);
        b.circle(hand.x + 6, hand.y + 0.5f, 2);
        b.circle(hand.x + 6, hand.y + 3.5f, 2);
        c.part(b, pal::bone, pal::ink, 1.1f, 0.8f);
    }
}

// Fading in out of a swirl of dust where it will fly (bats are not born from the ground).
Draw materialise(int w, int h, Body body, float t, uint32_t seed) {
    return [=](Canvas& c) {
        puff(c, w / 2.f, h / 2.f, std::min(w, h) * 0.45f, 0.2f + 0.6f * t, seed);
        Canvas src(w, h);
        // A phase of 0.25 is the top of the bat's wing beat, so it appears with its wings fully
        // raised.
        body(src, 0.25f);
        c.draw(src, 0, 0, 0.25f + 0.75f * t);
        sparkle(c, w * 0.2f, h * 0.3f, 3, rgb(0xffffff, 1 - t * 0.5f));
        sparkle(c, w * 0.8f, h * (0.7f - 0.3f * t), 2.5f, rgb(0xffffff, 1 - t * 0.5f));
    };
}

// The skeleton falls apart into a heap of bones; t from 0 to 1.
void boneHeap(Canvas& c, float t) {
    if (t < 0.3f) {
        // The size must match the frame's 40 by 62, since the standing skeleton is drawn here
        // whole and then laid down lower.
        Canvas src(40, 62);
        skeleton(src, 0, 0);
        c.draw(src, 0, t * 30, 1.f);  // sagging down
        puff(c, 20, 50, 12, 0.3f, 53);
        return;
    }
    float k = (t - 0.3f) / 0.7f;  // 0 heap formed .. 1 heap settling and fading
    // Squaring k keeps the bones solid at first and fades them late: opacity is 0.85 at k = 0.5
    // and 0.4 at k = 1, so the heap is still there in the last frame.
    float a = 1 - 0.6f * k * k;
    for (int i = 0; i < 6; ++i) {
        // The remainder stacks the six bones in three levels, at 57, 54.5 and 52, while x moves
        // steadily to the right.
        float x = 9 + i * 4.5f, y = 57 - (i % 3) * 2.5f;
        // Moving and turning the canvas adds up, so the state is saved and restored around each
        // bone; without that the next one would start from the place and angle of the last.
        c.save();
        c.translate(x, y);
        c.rotate(-50 + i * 37.f);
        Path b;
        b.capsule(-6, 0, 6, 0, 1.4f, 1.4f);
        b.circle(-6.5f, -1.6f, 1.9f);
        b.circle(-6.5f, 1.6f, 1.9f);
        b.circle(6.5f, -1.6f, 1.9f);
        b.circle(6.5f, 1.6f, 1.9f);
        // The fade has to go into both fill and outline, so the palette colours are rebuilt with a
        // as their opacity.
        c.part(b, Color{pal::bone.r, pal::bone.g, pal::bone.b, a}, Color{pal::ink.r, pal::ink.g, pal::ink.b, a}, 1.1f,
               0.8f);
        c.restore();
    }
    Path skullTop;  // the skull rolled on top
    // The skull rolls 5 points to the right as the heap settles; its eye is placed from sx and
    // moves with it.
    float sx = 22 + k * 5, sy = 49;
    skullTop.circle(sx, sy, 6.5f);
    c.part(skullTop, Color{pal::bone.r, pal::bone.g, pal::bone.b, a}, Color{pal::ink.r, pal::ink.g, pal::ink.b, a},
           1.3f, 1.5f);
    Path eye;
    eye.circle(sx + 2.5f, sy - 0.5f, 1.8f);
    c.fill(eye, rgb(0x2a0c10, a));
    if (k < 0.5f) puff(c, 20, 52, 14, 0.5f + k, 54);
}

void bone(Canvas& c, float angle) {
    c.save();
    // The bone is drawn around the origin, moved to the middle of the 24 by 24 frame. Its knobs
    // reach about 10.8 points from there, so it fits at any angle, outline included.
    c.translate(12, 12);
    c.rotate(angle);
    Path p;
    p.capsule(-7, 0, 7, 0, 1.8f, 1.8f);
    p.circle(-8, -2, 2.5f);
    p.circle(-8, 2, 2.5f);
    p.circle(8, -2, 2.5f);
    p.circle(8, 2, 2.5f);
    c.part(p, pal::bone, pal::ink, 1.2f, 1.f);
    c.restore();
}

// ---- ghost: 32 x 46, shown at 1.5 times; faces right ----
void ghost(Canvas& c, float t) {
    float wob = std::sin(t * 6.2832f);
    Path body;
    body.moveTo(4, 20).quadTo(4, 3, 16, 3).quadTo(28, 3, 28, 20).lineTo(28, 36);
    for (int i = 0; i < 4; ++i) {
        // Four scallops of 6 points run from the right edge to the left, ending at x = 22, 16, 10
        // and 4, so the last one meets the left side. Odd and even ones bulge in opposite
        // directions with wob, which makes the hem ripple.
        float x = 28 - (i + 1) * 6;
        body.quadTo(x + 3, 44 + wob * (i % 2 ? 2 : -2), x, 38);
    }
    body.lineTo(4, 36);
    Color sheet = rgb(0xdfe8ff, 0.92f);
    // The glow comes before the sheet so that it forms a halo behind the body.
    glow(c, 16, 22, 20, rgb(0x9ab8ff), 0.35f);
    c.part(body, sheet, rgb(0x2a2a4a), 1.5f, 3.f);
    Path eyes;
    eyes.ellipse(17, 17, 2.6f, 3.6f);
    eyes.ellipse(24, 17, 2.2f, 3.4f);
    c.fill(eyes, rgb(0x1a1a3a));
    Path mouth;
    // wob stays between -1 and 1, so the mouth's half height runs from 2 to 4 and never closes.
    mouth.ellipse(21, 27, 2.5f, 3 + wob);
    c.fill(mouth, rgb(0x1a1a3a));
    Path arm;
    arm.moveTo(26, 22).quadTo(32, 24 + wob * 2, 30, 29);
    c.stroke(arm, 2.5f, sheet, false);
}
}  // namespace

void addMonsters() {
    // Looping cycles divide by the number of frames, so the last one is a step short of the first
    // and the loop has no doubled picture.
    for (int i = 0; i < 4; ++i) add("skull" + std::to_string(i + 1), 40, 40, [i](Canvas& c) { skull(c, i / 4.f); });
    // Births use (i + 1) / n: the first frame already shows something of the creature and the last
    // is t = 1, the whole one.
    for (int i = 0; i < 7; ++i) add("skullb" + std::to_string(i + 1), 40, 40, emerge(40, 40, skull, (i + 1) / 7.f, 11));
    // Deaths divide by one less than the count, so they run from exactly 0 to exactly 1. These
    // names count from 0, while the other series here count from 1.
    for (int i = 0; i < 5; ++i) add("boom_skull" + std::to_string(i), 40, 40, burst(40, 40, skull, i / 4.f, 12));

    for (int i = 0; i < 6; ++i) add("bat1_" + std::to_string(i + 1), 44, 32, [i](Canvas& c) { bat(c, i / 6.f); });
    for (int i = 0; i < 4; ++i) add("bat1_d" + std::to_string(i + 1), 44, 32, burst(44, 32, bat, i / 3.f, 21));
    for (int i = 0; i < 3; ++i)
        add("bat1_b" + std::to_string(i + 1), 44, 32, materialise(44, 32, bat, (i + 1) / 3.f, 22));

    for (int i = 0; i < 3; ++i) add("frog1_b" + std::to_string(i + 1), 44, 40, emerge(44, 40, frog, (i + 1) / 3.f, 31));
    for (int i = 0; i < 4; ++i)
        add("frog1_g" + std::to_string(i + 1), 44, 40, [i](Canvas& c) { frog(c, i / 4.f + 0.01f); });
    for (int i = 0; i < 4; ++i) add("frog1_d" + std::to_string(i + 1), 44, 40, burst(44, 40, frog, i / 3.f, 32));

    const Color shells[2] = {rgb(0xc8862e), rgb(0x6a4a9a)};
    for (int k = 0; k < 2; ++k) {
        std::string p = "scorp" + std::to_string(k + 1) + "_";
        Color sh = shells[k];
        // The effects call a body with a canvas and t only, so the lambda fixes the shell colour
        // and a strike of 0. The colour is copied because sh ends with this turn of the loop.
        Body walk = [sh](Canvas& c, float t) { scorpion(c, t, 0, sh); };
        for (int i = 0; i < 3; ++i)
            add(p + "b" + std::to_string(i + 1), 52, 40, emerge(52, 40, walk, (i + 1) / 3.f, 41 + k));
        for (int i = 0; i < 3; ++i)
            add(p + std::to_string(i + 1), 52, 40, [=](Canvas& c) { scorpion(c, i / 3.f, 0, sh); });
        for (int i = 0; i < 5; ++i) add(p + "d" + std::to_string(i + 1), 52, 40, burst(52, 40, walk, i / 4.f, 43 + k));
        // The legs stand still during the attack; the strike goes 1/3, 2/3, 1, so the first frame
        // already differs from the resting pose.
        for (int i = 0; i < 3; ++i)
            add(p + "a" + std::to_string(i + 1), 52, 40, [=](Canvas& c) { scorpion(c, 0, (i + 1) / 3.f, sh); });
    }

    Body skel = [](Canvas& c, float t) { skeleton(c, t, 0); };
    for (int i = 0; i < 4; ++i)
        add("skeleton" + std::to_string(i + 1), 40, 62, [i](Canvas& c) { skeleton(c, i / 4.f, 0); });
    for (int i = 0; i < 3; ++i)
        add("skeletonb" + std::to_string(i + 1), 40, 62, emerge(40, 62, skel, (i + 1) / 3.f, 51));
    // The first frame gets t = 0.1, a skeleton sunk by 3 points instead of a plain standing one.
    // The others get about 0.33, 0.67 and 1, beyond the 0.3 limit, and so show the heap.
    for (int i = 0; i < 4; ++i)
        add("skeletond" + std::to_string(i + 1), 40, 62,
            [i](Canvas& c) { boneHeap(c, i / 3.f * 0.999f + (i == 0 ? 0.1f : 0.f)); });
    for (int i = 0; i < 5; ++i)
        add("skeletona" + std::to_string(i + 1), 40, 62, [i](Canvas& c) { skeleton(c, 0, i / 4.f); });
    // Seven steps of 360 / 7 degrees make one full turn without repeating the starting angle.
    for (int i = 0; i < 7; ++i)
        add("bone_g" + std::to_string(i + 1), 24, 24, [i](Canvas& c) { bone(c, i * 360.f / 7); });

    for (int i = 0; i < 3; ++i) add("ghost" + std::to_string(i + 1), 32, 46, [i](Canvas& c) { ghost(c, i / 3.f); });
    for (int i = 0; i < 2; ++i)
        add("ghostb" + std::to_string(i + 1), 32, 46, [i](Canvas& c) {
            Canvas src(32, 46);
            ghost(src, 0);
            // The ghost is painted whole on its own canvas and laid down at opacity 0.35, then
            // 0.7, so its sheet, face and arm fade as one.
            c.draw(src, 0, 0, 0.35f + 0.35f * i);
            sparkle(c, 8, 10, 3, rgb(0xffffff));
            sparkle(c, 26, 30 - i * 10, 2.5f, rgb(0xffffff));
        });
    for (int i = 0; i < 3; ++i) add("ghostd" + std::to_string(i + 1), 32, 46, burst(32, 46, ghost, i / 2.f, 61));
}

}  // namespace art
