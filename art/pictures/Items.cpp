// Pick-ups of the "items" atlas, 34 x 34 (coins 26 x 26): the animated ones glint in turn.
#include <cmath>

#include "Art.h"

namespace art {

// Paints the pick-ups from layered vector shapes and registers their animation frames under
// numbered names. Most painters take a corner and a scale and work in a local box of about 34
// units between save and restore, so the caller's transform survives; the coin and the clover take
// a centre and a radius instead. addItems binds each painter to its place and colour, sends
// several of them through glinting for the moving sparkle, and hands the result to add. Later
// shapes cover earlier ones, so the order of calls inside a painter is part of the picture.
void drawKey(Canvas& c, float x, float y, float s);
void drawHelmet(Canvas& c, float x, float y, float s, Color metal);
void drawBoots(Canvas& c, float x, float y, float s, Color leather);
void drawArmor(Canvas& c, float x, float y, float s, Color metal);
void drawKnifeIcon(Canvas& c, float x, float y, float s);
void drawCoin(Canvas& c, float cx, float cy, float r, float turn);
void drawPotion(Canvas& c, float x, float y, float s, Color liquid);
void drawClover(Canvas& c, float cx, float cy, float r);

void drawKey(Canvas& c, float x, float y, float s) {
    c.save();
    c.translate(x, y);
    c.scale(s, s);
    Path ring;
    ring.circle(10, 10, 7.5f);
    Path hole;
    hole.circle(10, 10, 3.5f);
    Path shaft;
    // The shaft starts at x = 15, inside the ring's right edge at 17.5. The ring is painted after
    // it and hides that overlap, so the two read as one piece.
    shaft.roundRect(15, 8, 16, 4.5f, 1.5f);
    shaft.rect(24, 12, 3, 5);
    shaft.rect(28.5f, 12, 2.5f, 4);
    c.part(shaft, pal::gold, pal::ink, 1.5f, 1.5f);
    c.part(ring, pal::gold, pal::ink, 1.5f, 2.f);
    // The hole is painted, not cut out: an ink disc of radius 3.5 under a brown one of 2.4 leaves
    // a dark rim 1.1 wide, and the background does not show through.
    c.fill(hole, pal::ink);
    Path inner;
    inner.circle(10, 10, 2.4f);
    c.fill(inner, rgb(0x4a2a10));
    Path shine;
    shine.ellipse(7, 6, 2.5f, 1.3f);
    c.fill(shine, rgb(0xffffff, 0.8f));
    c.restore();
}

void drawHelmet(Canvas& c, float x, float y, float s, Color metal) {
    c.save();
    c.translate(x, y);
    c.scale(s, s);
    Path dome;
    // One outline runs over the dome and back around the face opening, a notch from x = 7 to 27
    // whose top is at y = 16. The crest reaches down to 17, just past that edge, and the brim
    // covers the dome's lower ends.
    dome.moveTo(3, 22)
        .quadTo(2, 3, 17, 3)
        .quadTo(32, 3, 31, 22)
        .lineTo(27, 22)
        .lineTo(27, 16)
        .lineTo(7, 16)
        .lineTo(7, 22);
    c.part(dome, metal, pal::ink, 1.6f, 2.5f);
    Path crest;
    crest.roundRect(15, 1, 4, 16, 2);
    c.part(crest, pal::gold, pal::ink, 1.2f, 1.f);
    Path brim;
    brim.roundRect(1, 21, 32, 5, 2.5f);
    c.part(brim, shade(metal, 0.85f), pal::ink, 1.4f, 1.f);
    Path shine;
    shine.ellipse(10, 8, 3.5f, 2);
    c.fill(shine, rgb(0xffffff, 0.75f));
    c.restore();
}

void drawBoots(Canvas& c, float x, float y, float s, Color leather) {
    c.save();
    c.translate(x, y);
    c.scale(s, s);
    for (int k = 0; k < 2; ++k) {
        // The second boot stands 11 units to the right and overlaps the first, which spans x = 3
        // to 21. The first is therefore the darker, farther one and has to be painted first.
        float dx = k ? 11 : 0;
        Path b;
        b.moveTo(4 + dx, 3)
            .lineTo(13 + dx, 3)
            .lineTo(13 + dx, 20)
            .quadTo(21 + dx, 20, 21 + dx, 26)
            .lineTo(3 + dx, 26)
            .lineTo(4 + dx, 3);
        c.part(b, k ? leather : shade(leather, 0.85f), pal::ink, 1.5f, 1.8f);
        Path cuff;
        cuff.roundRect(3 + dx, 2, 11, 4, 1.5f);
        c.part(cuff, pal::gold, pal::ink, 1.1f, 0.8f);
        Path wing;  // the swift boots' little wing
        wing.moveTo(4 + dx, 9).quadTo(-2 + dx, 6, 0 + dx, 12).quadTo(2 + dx, 12, 4 + dx, 13);
        c.part(wing, rgb(0xffffff), pal::ink, 1.f, 0.6f);
    }
    c.restore();
}

void drawArmor(Canvas& c, float x, float y, float s, Color metal) {
    c.save();
    c.translate(x, y);
    c.scale(s, s);
    Path body;
    body.moveTo(5, 5)
        .lineTo(11, 3)
        .quadTo(17, 7, 23, 3)
        .lineTo(29, 5)
        .lineTo(31, 13)
        .lineTo(27, 14)
        .lineTo(27, 30)
        .quadTo(17, 33, 7, 30)
        .lineTo(7, 14)
        .lineTo(3, 13);
    c.part(body, metal, pal::ink, 1.6f, 2.5f);
    Path plate;
    // The seam starts at y = 9, and the gem, painted later over 9.5 to 14.5, sits on its upper
    // end.
    plate.moveTo(17, 9).lineTo(17, 30);
    c.stroke(plate, 1.f, shade(metal, 0.6f), false);
    for (int i = 0; i < 3; ++i) {
        Path band;
        // The control point is 2 lower than the ends, so a band sags by 1 in the middle: the first
        // goes from 18 down to 19 and back, and the next two follow 4 and 8 lower.
        band.moveTo(8, 18.f + i * 4).quadTo(17, 20.f + i * 4, 26, 18.f + i * 4);
        c.stroke(band, 0.9f, shade(metal, 0.65f), false);
    }
    Path gem;
    gem.circle(17, 12, 2.5f);
    c.part(gem, rgb(0xd43d3d), pal::ink, 1.f, 0.8f);
    Path shine;
    shine.ellipse(11, 9, 2.5f, 1.5f);
    c.fill(shine, rgb(0xffffff, 0.7f));
    c.restore();
}

void drawKnifeIcon(Canvas& c, float x, float y, float s) {
    c.save();
    c.translate(x, y);
    c.scale(s, s);
    // Moving to the middle of the box before turning makes the knife pivot there. It is drawn
    // lying flat from x = -13 to 17; at 45 degrees the tip ends about 12 units from the centre on
    // both axes, which keeps it inside the 34-unit box.
    c.translate(17, 17);
    c.rotate(-45);
    Path blade;
    blade.moveTo(-2, -3).lineTo(10, -3).quadTo(16, -1.5f, 17, 0.5f).lineTo(-2, 3);
    c.part(blade, pal::steel, pal::ink, 1.4f, 1.5f);
    Path edge;
    edge.moveTo(0, -1.4f).lineTo(11, -1.4f);
    c.stroke(edge, 0.9f, rgb(0xffffff, 0.8f), false);
    Path guard;
    guard.roundRect(-4, -6, 3, 12, 1.2f);
    c.part(guard, pal::gold, pal::ink, 1.2f, 0.8f);
    Path grip;
    grip.roundRect(-13, -2.2f, 9.5f, 4.4f, 2);
    c.part(grip, pal::wood, pal::ink, 1.2f, 1.f);
    c.restore();
}

void drawCoin(Canvas& c, float cx, float cy, float r, float turn) {
    // The turn, in radians, only narrows the coin: full width at 0, and at a quarter turn the
    // floor of 0.12 keeps a sliver visible instead of a zero-width ellipse. Using the absolute
    // cosine makes the back look like the front.
    float sx = std::max(0.12f, std::fabs(std::cos(turn)));
    Path edge;
    // The rim is 1.2 wider than the face and slides right as the coin turns. Face on, it shows
    // equally on both sides; at sx = 0.12 it has moved 1.32, so it shows as thickness on the right
    // alone.
    edge.ellipse(cx + (1 - sx) * 1.5f, cy, r * sx + 1.2f, r);
    c.part(edge, pal::goldDark, pal::ink, 1.3f, 0.f);
    Path face;
    face.ellipse(cx, cy, r * sx, r);
    c.part(face, pal::gold, pal::ink, 0.f, 1.8f);
    // A narrow coin has no room for the inner ring and crown. Of the seven frames, i = 3 and 4
    // have a width of about 0.22 and stay plain, while i = 2 at about 0.62 still shows them.
    if (sx > 0.4f) {
        Path inner;
        inner.ellipse(cx, cy, r * sx * 0.68f, r * 0.68f);
        c.stroke(inner, 1.f, pal::goldDark);
        Path mark;  // a little crown
        float w = r * sx * 0.45f;
        mark.polygon({{cx - w, cy + r * 0.25f},
                      {cx - w, cy - r * 0.2f},
                      {cx - w * 0.5f, cy},
                      {cx, cy - r * 0.32f},
                      {cx + w * 0.5f, cy},
                      {cx + w, cy - r * 0.2f},
                      {cx + w, cy + r * 0.25f}});
        c.fill(mark, pal::goldDark);
    }
    Path shine;
    shine.ellipse(cx - r * sx * 0.35f, cy - r * 0.45f, r * sx * 0.3f, r * 0.18f);
    c.fill(shine, rgb(0xffffff, 0.85f));
}

void drawPotion(Canvas& c, float x, float y, float s, Color liquid) {
    c.save();
    c.translate(x, y);
    c.scale(s, s);
    Path flask;
    flask.moveTo(13, 3)
        .lineTo(21, 3)
        .lineTo(21, 11)
        .quadTo(30, 15, 30, 23)
        .quadTo(30, 32, 17, 32)
        .quadTo(4, 32, 4, 23)
        .quadTo(4, 15, 13, 11);
    // The glass is translucent and goes first; the liquid is painted over it, inside its outline,
    // and the cork then closes the neck.
    c.part(flask, rgb(0xcfe6f0, 0.6f), pal::ink, 1.6f, 0.f);
    Path liq;
    liq.moveTo(6, 21).quadTo(17, 18, 28, 21).quadTo(29, 30, 17, 30.5f).quadTo(5, 30, 6, 21);
    c.part(liq, liquid, pal::ink, 0.f, 2.f);
    Path cork;
    cork.roundRect(12, 0.5f, 10, 5, 1.5f);
    c.part(cork, pal::wood, pal::ink, 1.2f, 1.f);
    Path bub;
    bub.circle(12, 25, 1.6f);
    bub.circle(19, 23, 1.1f);
    c.fill(bub, rgb(0xffffff, 0.7f));
    Path shine;
    shine.ellipse(10, 17, 1.6f, 3.5f);
    c.fill(shine, rgb(0xffffff, 0.7f));
    c.restore();
}

void drawClover(Canvas& c, float cx, float cy, float r) {
    Path stem;
    stem.moveTo(cx, cy).quadTo(cx + 3, cy + r * 0.8f, cx + 6, cy + r * 1.1f);
    // The same curve is stroked wide in ink and then narrow in green, which leaves an ink outline
    // 0.7 wide on either side.
    c.stroke(stem, 3.f, pal::ink, false);
    c.stroke(stem, 1.6f, rgb(0x2f8a2a), false);
    for (int i = 0; i < 4; ++i) {
        c.save();
        c.translate(cx, cy);
        // Each heart-shaped leaf is drawn pointing up and turned to 45, 135, 225 or 315 degrees,
        // so the leaves lie on the diagonals. The save and restore inside the loop keep the turns
        // from adding up.
        c.rotate(i * 90.f + 45);
        Path leaf;
        leaf.moveTo(0, 0)
            .cubicTo(-r * 0.9f, -r * 0.4f, -r * 0.6f, -r * 1.1f, 0, -r * 0.75f)
            .cubicTo(r * 0.6f, -r * 1.1f, r * 0.9f, -r * 0.4f, 0, 0);
        c.part(leaf, rgb(0x4fc244), pal::ink, 1.3f, 1.5f);
        c.restore();
    }
}

namespace {
void add(const std::string& n, Draw d, int w = 34, int h = 34) { frame("items", n, w, h, std::move(d)); }

// Frame i of n: the picture with a glint moving across it.
Draw glinting(Draw base, int i, int n) {
    // The returned function is called after this one has ended, so it holds copies of base, i and
    // n.
    return [=](Canvas& c) {
        base(c);
        // A single frame would divide by zero here, so it puts its glint in the middle of the
        // path.
        float t = n > 1 ? float(i) / (n - 1) : 0.5f;
        // Odd frames stay plain in longer animations, which makes the glint blink as it travels.
        // With n = 6 it shows at i = 0, 2 and 4, at x = 6, 14.8 and 23.6.
        if (i % 2 == 0 || n <= 2)
            sparkle(c, 6 + 22 * t, 6 + 8 * std::sin(t * 3.1f), 3.5f + (i % 3), rgb(0xffffff, 0.95f));
    };
}

// A lost brother: a small kin with a big head in an orange hood, waving for help. Drawn for its
// size (the hero's figure shrunk would be muddy at 34 points).
void brotherFrame(Canvas& c, int i) {
    const Color hood = rgb(0xe8842a), tunic = rgb(0x8a5ab0), ink = pal::ink;
    // The step of 0.785 is about an eighth of a circle, so eight frames make one full wave and the
    // last leads back to the first. The figure hops by one point at i = 1 and 5.
    float wave = std::sin(i * 0.785f), hop = (i % 4 == 1) ? -1.f : 0.f;
    c.save();
    c.translate(0, hop);
    Path shadow;
    shadow.ellipse(17, 32.5f, 8, 1.5f);
    c.fill(shadow, rgb(0, 0.3f));
    for (int k = 0; k < 2; ++k) {  // legs
        Path l;
        l.roundRect(12.5f + k * 5, 25, 4, 7, 1.5f);
        c.part(l, rgb(0x6b4a2e), ink, 1.1f, 0.8f);
        Path boot;
        boot.roundRect(12.f + k * 5, 30, 5.5f, 3, 1.4f);
        c.part(boot, rgb(0x7a3f1c), ink, 1.f, 0.f);
    }
    Path body;
    body.moveTo(11, 19).quadTo(17, 17, 23, 19).lineTo(24, 27).quadTo(17, 29, 10, 27);
    c.part(body, tunic, ink, 1.3f, 1.5f);
    Path arm;  // the waving arm, up beside the head
    // The hand is placed at the arm's end point, so both must use the same ax and ay. Over the
    // wave ax runs from 24.5 to 29.5, and the hand rises by up to 1 at either extreme.
    float ax = 27 + wave * 2.5f, ay = 7 - std::fabs(wave);
    arm.capsule(22, 20, ax, ay, 1.9f, 1.7f);
    c.part(arm, tunic, ink, 1.1f, 0.8f);
    Path hand;
    hand.circle(ax, ay, 2.2f);
    c.part(hand, pal::skin, ink, 1.f, 0.f);
    Path other;
    other.capsule(12, 20, 9, 25, 1.8f, 1.6f);
    c.part(other, tunic, ink, 1.1f, 0.8f);
    Path head;
    head.circle(16.5f, 11.5f, 8);
    c.part(head, pal::skin, ink, 1.4f, 1.6f);
    Path hd;
    hd.moveTo(8, 13).quadTo(7, 2, 16.5f, 2.5f).quadTo(25, 2.5f, 24.5f, 9).lineTo(17, 7.5f).quadTo(12, 8, 11.5f, 15);
    c.part(hd, hood, ink, 1.3f, 1.2f);
    Path tip;
    tip.moveTo(9, 6).quadTo(4, 2, 3, 8).quadTo(6, 7, 9.5f, 9);
    c.part(tip, shade(hood, 0.9f), ink, 1.f, 0.f);
    Path bob;
    bob.circle(3, 8, 1.8f);
    c.part(bob, pal::gold, ink, 0.9f, 0.f);
    Path eye;
    eye.ellipse(19.5f, 11.5f, 1.3f, 1.8f);
    c.fill(eye, ink);
    Path mouth;
    if (i % 2) mouth.ellipse(20.5f, 15.5f, 1.3f, 1.1f), c.fill(mouth, rgb(0x5a1a1a));
    else mouth.moveTo(18.5f, 15).quadTo(20.5f, 16.5f, 22.5f, 14.5f), c.stroke(mouth, 0.9f, ink, false);
    c.restore();
    // These lines come after the restore and so ignore the hop, which is zero in these frames
    // anyway.
    if (i % 4 == 0) {  // "help!" lines by the raised hand
        Path l;
        l.moveTo(30, 3).lineTo(33, 1).moveTo(31, 7).lineTo(34, 7);
        c.stroke(l, 1.1f, rgb(0xffffff, 0.9f), false);
    }
}
}  // namespace

void addItems() {
    auto key = [](Canvas& c) { drawKey(c, 1, 8, 1.f); };
    // Names count from 1 while the drawing index counts from 0, so "key1" is frame 0. The other
    // numbered items follow the same rule.
    for (int i = 0; i < 6; ++i) add("key" + std::to_string(i + 1), glinting(key, i, 6));
    auto helmet = [](Canvas& c) { drawHelmet(c, 0, 2, 1.f, pal::steel); };
    for (int i = 0; i < 6; ++i) add("helmet" + std::to_string(i + 1), glinting(helmet, i, 6));
    add("boots", [](Canvas& c) { drawBoots(c, 2, 3, 1.f, rgb(0x9a5a2a)); });
    auto boots = [](Canvas& c) { drawBoots(c, 2, 3, 1.f, rgb(0x9a5a2a)); };
    for (int i = 0; i < 6; ++i) add("boots" + std::to_string(i + 1), glinting(boots, i, 6));
    add("poison1", [](Canvas& c) { drawPotion(c, 0, 1, 1.f, rgb(0xd8304a)); });
    add("poison2", [](Canvas& c) {
        drawPotion(c, 0, 1, 1.f, rgb(0xd8304a));
        sparkle(c, 25, 8, 4, rgb(0xffffff));
    });
    add("knife", [](Canvas& c) { drawKnifeIcon(c, 0, 0, 1.f); });
    // The unnumbered name shows the same picture as "brother1".
    add("brother", [](Canvas& c) { brotherFrame(c, 0); });
    for (int i = 0; i < 8; ++i) add("brother" + std::to_string(i + 1), [i](Canvas& c) { brotherFrame(c, i); });
    for (int i = 0; i < 5; ++i)
        add("klever" + std::to_string(i + 1), [i](Canvas& c) {
            c.save();
            c.translate(17, 17);
            // The clover sways up to about 11.4 degrees around the middle of its frame. The step
            // is a fifth of a circle, so the five tilts are roughly 0, 11.4, 7, -7 and -11.4 and
            // the loop closes smoothly.
            c.rotate(std::sin(i * 1.2566f) * 12);
            c.translate(-17, -17);
            drawClover(c, 17, 15, 11);
            c.restore();
            if (i == 1 || i == 3) sparkle(c, 8 + i * 4, 7, 3.5f, rgb(0xffffff));
        });
    auto armor = [](Canvas& c) { drawArmor(c, 0, 0, 1.f, pal::steel); };
    for (int i = 0; i < 7; ++i) add("armor" + std::to_string(i + 1), glinting(armor, i, 7));
    // Seven steps cover half a turn, after which the absolute cosine repeats, so the frame after
    // the last would equal the first. The 26-point frame holds the coin's widest rim, 11.7 either
    // side of 13.
    for (int i = 0; i < 7; ++i)
        add(
            "coin" + std::to_string(i + 1), [i](Canvas& c) { drawCoin(c, 13, 13, 10.5f, i * 3.14159f / 7); }, 26, 26);
}

}  // namespace art
