/*
 * Turns joint angles into a painted figure and supplies the poses that hold those angles. A pose
 * function fills a Pose, then drawFigure picks colours with lookOf, sets up one scaled coordinate
 * system and places limbs, torso, head and weapon from the hip, shoulder and head centre. Parts
 * are painted from far to near, and that order is the only depth there is, so moving a call
 * changes what covers what. The canvas transform is the one thing shared between the drawing
 * functions, and each that changes it restores it before returning.
 */
#include "Humanoid.h"

#include <cmath>

namespace art {

namespace {
constexpr float kDeg = 3.14159265f / 180.f;

// The point at distance len from `from`. Zero degrees is straight down, 90 is to the right, the
// way the figure faces, and 180 is straight up: 90 degrees and length 10 add (10, 0).
Pt along(Pt from, float deg, float len) {
    return {from.x + std::sin(deg * kDeg) * len, from.y + std::cos(deg * kDeg) * len};
}

// Colours and head size of one kin. lookOf fills this by position, so the order of the fields must
// match its lists.
struct Look {
    Color skin, tunic, tunicTrim, legs, boots, hair, belt, cape;
    float headR;
};

// The hair colour is also used for headgear: the hero's and warlock's hoods and the guard's steel
// helmet. The warlock shares the default case, so every value of Kin yields a look.
Look lookOf(Kin k) {
    switch (k) {
        case Kin::Hero:
            return {pal::skin,     rgb(0x2f7fd0), rgb(0xf2c14e), rgb(0x6b4a2e), rgb(0x7a3f1c),
                    rgb(0x3faa4a), rgb(0x5a3318), rgb(0xd8352a), 10.5f};
        case Kin::Guard:
            return {rgb(0xe2b48c), rgb(0xb02a2a), rgb(0xf2c14e), rgb(0x4a4a58), rgb(0x3a2a22),
                    pal::steel,    rgb(0x2a1a12), rgb(0x7c1b1b), 9.5f};
        case Kin::Warlock:
        default:
            return {rgb(0x8fb07a), rgb(0x5b3c8c), rgb(0x9fe06a), rgb(0x3a2a52), rgb(0x2a1e34),
                    rgb(0x432a6a), rgb(0x22162e), rgb(0x3a2460), 9.5f};
    }
}

// Both angles are measured from straight down, not from each other: equal values give a straight
// leg, and a shin smaller than the thigh bends the knee backwards. k scales the brightness, which
// sets the far leg apart from the near one.
void leg(Canvas& c, const Look& L, Pt hip, float thigh, float shin, float k, bool front) {
    Pt knee = along(hip, thigh, 11.f);
    Pt ankle = along(knee, shin, 10.5f);
    Color ink = pal::ink;
    Path p;
    p.capsule(hip.x, hip.y, knee.x, knee.y, 3.6f, 3.2f);
    c.part(p, shade(L.legs, k), ink, 1.3f, 1.2f);
    Path s;
    s.capsule(knee.x, knee.y, ankle.x, ankle.y, 3.2f, 2.9f);
    c.part(s, shade(L.legs, k * 0.95f), ink, 1.3f, 1.2f);
    // Boot: a rounded toe pointing forward, turned with the shin.
    c.save();
    c.translate(ankle.x, ankle.y);
    // The boot follows the shin by only half its angle, around the ankle, which is the origin at
    // this point.
    c.rotate(-shin * 0.5f);
    Path b;
    b.moveTo(-3.5f, -4)
        .lineTo(3, -4)
        .quadTo(7.5f, -2.5f, 7.5f, 1.5f)
        .lineTo(7.5f, 2.5f)
        .lineTo(-4, 2.5f)
        .quadTo(-4.5f, -1, -3.5f, -4);
    c.part(b, shade(L.boots, k), ink, 1.3f, 1.2f);
    c.restore();
    (void)front;
}

// Works like leg, with both angles taken from straight down. The hand comes last so that it covers
// the end of the sleeve.
void arm(Canvas& c, const Look& L, Pt shoulder, float upper, float fore, float k) {
    Pt elbow = along(shoulder, upper, 8.5f);
    Pt hand = along(elbow, fore, 8.f);
    Path u;
    u.capsule(shoulder.x, shoulder.y, elbow.x, elbow.y, 3.1f, 2.7f);
    c.part(u, shade(L.tunic, k), pal::ink, 1.3f, 1.1f);
    Path f;
    f.capsule(elbow.x, elbow.y, hand.x, hand.y, 2.7f, 2.4f);
    c.part(f, shade(L.tunic, k * 0.95f), pal::ink, 1.3f, 1.1f);
    Path h;
    h.circle(hand.x, hand.y, 2.9f);
    c.part(h, shade(L.skin, k), pal::ink, 1.3f, 1.f);
}

// Repeats the two lengths used in arm, 8.5 and 8. Change them together, or the weapon no longer
// lies in the hand.
Pt handOf(Pt shoulder, float upper, float fore) { return along(along(shoulder, upper, 8.5f), fore, 8.f); }

// `back` moves the weapon back through the hand, so a levelled one stays inside the frame.
void weapon(Canvas& c, Kin kin, Pt hand, float angleDeg, float size, float back, bool flash) {
    // The order matters: the hand becomes the origin, then the weapon is turned and scaled around
    // it, and the final shift runs along the weapon's own axis in scaled units. With size 0.72 and
    // back 6 it moves by 4.32.
    c.save();
    c.translate(hand.x, hand.y);
    c.rotate(angleDeg);
    c.scale(size, size);
    c.translate(-back, 0);
    if (flash) {  // the shot leaving the weapon
        // Painted before the weapon, so the tip stays visible in front of the flash.
        glow(c, 15, 0, 8, kin == Kin::Guard ? pal::torch : rgb(0xb6ff7a), 0.9f);
        sparkle(c, 15, 0, 5, rgb(0xffffff));
    }
    if (kin == Kin::Guard) {
        // A hand crossbow: stock along the arm, bow across its tip.
        Path stock;
        stock.roundRect(-2, -1.8f, 13, 3.6f, 1.2f);
        c.part(stock, pal::wood, pal::ink, 1.2f, 1.f);
        Path bow;
        bow.moveTo(10, -7).quadTo(14.5f, 0, 10, 7).lineTo(11.5f, 7).quadTo(16.5f, 0, 11.5f, -7);
        c.part(bow, pal::steel, pal::ink, 1.1f, 0.8f);
        Path str;
        str.moveTo(10.5f, -6.5f).lineTo(7, 0).lineTo(10.5f, 6.5f);
        c.stroke(str, 0.7f, rgb(0xe8e0d0), false);
    } else {
        // A short staff with a glowing green orb.
        Path st;
        st.capsule(-4, 0, 12, 0, 1.5f, 1.5f);
        c.part(st, pal::woodDark, pal::ink, 1.1f, 0.6f);
        glow(c, 14, 0, 7, rgb(0xb6ff7a), 0.8f);
        Path orb;
        orb.circle(14, 0, 3.2f);
        c.part(orb, rgb(0x9fe06a), pal::ink, 1.1f, 1.f);
    }
    c.restore();
}

// Everything is placed relative to the head centre hc and the radius, in the leaning frame set up
// by drawFigure. The back view and the warlock both return early, so what follows their branches
// does not apply to them.
void head(Canvas& c, Kin kin, const Look& L, Pt hc, const Pose& P) {
    float r = L.headR;
    Color ink = pal::ink;
    // From behind there is no face, so eyesClosed and mouthOpen have no effect. The warlock gets
    // just the plain round hood, as neither branch below adds to it.
    if (P.backView) {
        Path h;
        h.circle(hc.x, hc.y, r);
        c.part(h, kin == Kin::Hero ? shade(L.hair, 0.9f) : L.hair, ink, 1.6f, 2.f);
        if (kin == Kin::Hero) {  // the hood's tip and bobble
            // Seen from behind the hood's tip flops over to one side.
            Path tip;
            tip.moveTo(hc.x - 5, hc.y - r + 1)
                .quadTo(hc.x + 6, hc.y - r - 5, hc.x + 14, hc.y - 4)
                .quadTo(hc.x + 8, hc.y - 6, hc.x + 3, hc.y - r + 4);
            c.part(tip, shade(L.hair, 1.1f), ink, 1.4f, 1.5f);
            Path bob;
            bob.circle(hc.x + 14, hc.y - 4, 2.6f);
            c.part(bob, pal::gold, ink, 1.2f, 1.f);
            Path seam;
            seam.moveTo(hc.x - 2, hc.y - r + 2).quadTo(hc.x - 3, hc.y, hc.x - 1, hc.y + r - 1);
            c.stroke(seam, 0.9f, shade(L.hair, 0.6f), false);
        } else if (kin == Kin::Guard) {
            Path plume;
            plume.moveTo(hc.x - 2, hc.y - r + 1)
                .quadTo(hc.x - 8, hc.y - r - 9, hc.x - 14, hc.y - r - 3)
                .quadTo(hc.x - 6, hc.y - r - 2, hc.x + 2, hc.y - r + 2);
            c.part(plume, rgb(0xd8352a), ink, 1.2f, 1.f);
        }
        return;
    }
    // Face.
    Path face;
    face.circle(hc.x, hc.y, r);
    c.part(face, L.skin, ink, 1.6f, 2.f);
    // Ear, nose.
    Path nose;
    // The nose sits on the right rim of the face, which makes this a view facing right. It is
    // painted for the warlock too, but the hood then covers it.
    nose.circle(hc.x + r - 0.5f, hc.y + 1.5f, 2.2f);
    c.part(nose, shade(L.skin, 0.93f), ink, 1.1f, 0.8f);
    // Eye.
    float ex = hc.x + 4.2f, ey = hc.y - 1.2f;
    // The warlock's look never changes with eyesClosed or mouthOpen, because this branch returns
    // before they are read.
    if (kin == Kin::Warlock) {
        // Hood deep over the face: two glowing eyes in the dark.
        Path hood;
        hood.moveTo(hc.x - r - 3, hc.y + r + 3)
            .quadTo(hc.x - r - 4, hc.y - r - 4, hc.x + 2, hc.y - r - 6)
            .quadTo(hc.x + r + 5, hc.y - r - 3, hc.x + r + 3, hc.y + 4)
            .quadTo(hc.x + r, hc.y + r + 2, hc.x + 2, hc.y + r + 3);
        c.part(hood, L.hair, ink, 1.5f, 2.f);
        Path hollow;
        hollow.ellipse(hc.x + 5, hc.y + 1.5f, 6.f, 7.f);
        // Stroked first and filled second: the dark fill covers the inner half of the line and
        // leaves a rim outside it.
        c.stroke(hollow, 1.6f, shade(L.hair, 0.6f));
        c.fill(hollow, rgb(0x140c1c));
        glow(c, ex + 2, ey, 6.f, rgb(0xd8ff5a), 0.6f);
        Path e1;
        // The eyes are centred 4.7 and 9.2 right of hc, inside the hollow, which spans from -1 to
        // 11.
        e1.ellipse(ex + 0.5f, ey, 1.7f, 1.2f);
        e1.ellipse(ex + 5, ey, 1.3f, 1.1f);
        c.fill(e1, rgb(0xf4ffb0));
        return;
    }
    // A switch, not a gradual blink: a value of 0.5 still draws the eye open.
    if (P.eyesClosed > 0.5f) {
        Path lid;
        lid.moveTo(ex - 2.4f, ey).quadTo(ex, ey + 1.6f, ex + 2.4f, ey);
        c.stroke(lid, 1.1f, ink, false);
    } else {
        Path white;
        white.ellipse(ex, ey, 2.6f, 3.2f);
        c.fill(white, rgb(0xffffff));
        c.stroke(white, 0.9f, ink);
        Path pupil;
        pupil.ellipse(ex + 0.9f, ey + 0.3f, 1.3f, 1.9f);
        c.fill(pupil, ink);
        Path spark;
        spark.circle(ex + 1.3f, ey - 0.8f, 0.55f);
        c.fill(spark, rgb(0xffffff));
    }
    // Mouth.
    Path m;
    if (P.mouthOpen > 0) {
        // The opening grows with mouthOpen from a half height of just over 1.2 to 2.6 at 1. Zero
        // takes the other branch and gives a smile line.
        m.ellipse(hc.x + 5.5f, hc.y + 5.5f, 1.8f, 1.2f + 1.4f * P.mouthOpen);
        c.fill(m, rgb(0x5a1a1a));
    } else {
        m.moveTo(hc.x + 3, hc.y + 5).quadTo(hc.x + 5.5f, hc.y + 6.8f, hc.x + 8, hc.y + 4.6f);
        c.stroke(m, 1.f, ink, false);
    }
    // Cheek.
    Path ch;
    ch.circle(hc.x + 1.5f, hc.y + 3.5f, 1.8f);
    c.fill(ch, rgb(0xe8846a, 0.45f));
    if (kin == Kin::Hero) {
        // A pointed hood with a bobble, the kin's mark.
        Path hood;
        // Painted after the face so that its front edge frames the forehead, then the tip and
        // bobble follow over it.
        hood.moveTo(hc.x - r - 1.5f, hc.y + 3)
            .quadTo(hc.x - r - 2, hc.y - r - 1, hc.x, hc.y - r - 1.5f)
            .quadTo(hc.x + r, hc.y - r, hc.x + r - 0.5f, hc.y - 6.5f)
            .lineTo(hc.x + 1, hc.y - 8)
            .quadTo(hc.x - 4, hc.y - 5, hc.x - 4.5f, hc.y + 5);
        c.part(hood, L.hair, ink, 1.6f, 2.f);
        Path tip;
        tip.moveTo(hc.x - 7, hc.y - 8)
            .quadTo(hc.x - 13, hc.y - 14, hc.x - 17, hc.y - 6)
            .quadTo(hc.x - 12, hc.y - 8, hc.x - 3, hc.y - 3);
        c.part(tip, shade(L.hair, 0.9f), ink, 1.4f, 1.2f);
        Path bob;
        // With the hero upright in a 44 wide frame, hc.x is 22.5, so the bobble's left side lies
        // at 2.9. There is little room to move it further back.
        bob.circle(hc.x - 17, hc.y - 6, 2.6f);
        c.part(bob, pal::gold, ink, 1.2f, 1.f);
    } else {
        // Kettle helmet with a brim and a red plume.
        Path plume;
        // Just the guard gets here. The plume comes first so that the dome hides its root, and the
        // brim then covers the dome's lower edge.
        plume.moveTo(hc.x - 1, hc.y - r)
            .quadTo(hc.x - 8, hc.y - r - 9, hc.x - 15, hc.y - r - 3)
            .quadTo(hc.x - 7, hc.y - r - 1, hc.x + 1, hc.y - r + 2);
        c.part(plume, rgb(0xd8352a), ink, 1.2f, 1.f);
        Path dome;
        dome.moveTo(hc.x - r - 1, hc.y - 3)
            .quadTo(hc.x - r, hc.y - r - 4, hc.x, hc.y - r - 4)
            .quadTo(hc.x + r, hc.y - r - 4, hc.x + r + 1, hc.y - 3);
        c.part(dome, L.hair, ink, 1.5f, 2.f);
        Path brim;
        brim.roundRect(hc.x - r - 4, hc.y - 5.5f, 2 * r + 8, 3.2f, 1.5f);
        c.part(brim, shade(L.hair, 0.85f), ink, 1.3f, 1.f);
        Path shine;
        shine.ellipse(hc.x - 3, hc.y - r + 0.5f, 3, 1.3f);
        c.fill(shine, rgb(0xffffff, 0.7f));
        // Moustache.
        Path mo;
        mo.moveTo(hc.x + 3, hc.y + 3.2f)
            .quadTo(hc.x + 7, hc.y + 1.8f, hc.x + 10, hc.y + 4.5f)
            .quadTo(hc.x + 7, hc.y + 4, hc.x + 3, hc.y + 4.6f);
        c.fill(mo, rgb(0x4a2a18));
    }
}

}  // namespace

void drawFigure(Canvas& c, Kin kin, const Pose& P) {
    const Look L = lookOf(kin);
    // All coordinates below are for a figure 62 units high. The hero's frame gives a scale of 1; a
    // 48 x 70 guardian gets about 1.13 and a width of about 42.5 units, so cx has to come from the
    // scaled width.
    const float s = c.height() / 62.f;
    const float W = c.width() / s, cx = W / 2;
    c.save();
    c.scale(s, s);
    // Turns the whole figure around the point (cx, pivotY). The shift and bob after it therefore
    // act along the turned axes and carry the legs with them.
    c.translate(cx, P.pivotY);
    c.rotate(P.turn);
    c.translate(-cx, -P.pivotY);
    c.translate(P.shift, P.bob);

    const Pt hip{cx - 1, 38.5f};
    const float shoulderY = 26.f;
    // Runs fn at once with the upper body tilted around the hip. Legs are drawn outside it, so
    // lean leaves the feet where they are. It is called several times because legs must be painted
    // between the upper body's parts.
    auto torsoFrame = [&](auto&& fn) {
        c.save();
        c.translate(hip.x, hip.y);
        c.rotate(-P.lean);
        c.translate(-hip.x, -hip.y);
        fn();
        c.restore();
    };
    const Pt shoulder{cx - 0.5f, shoulderY + 2};
    const Pt hc{cx + 0.5f, 14.f};

    if (P.backView) {
        // Seen from behind: legs side by side (a lifted leg is drawn higher), the arms in front
        // of the body reaching out or up, angles measured outward from straight down.
        leg(c, L, {cx - 3.5f, hip.y - P.backThigh}, 0, -4, 0.85f, false);
        leg(c, L, {cx + 3.5f, hip.y - P.frontThigh}, 0, 4, 0.9f, true);
        Path body;
        body.moveTo(cx - 7, shoulderY - 2)
            .lineTo(cx + 7, shoulderY - 2)
            .lineTo(cx + 8.5f, hip.y + 3)
            .quadTo(cx, hip.y + 6, cx - 8.5f, hip.y + 3);
        c.part(body, L.tunic, pal::ink, 1.6f, 2.f);
        Path belt;
        belt.rect(cx - 7.6f, hip.y - 4, 15.2f, 3);
        c.fill(belt, L.belt);
        Path cape;
        cape.moveTo(cx - 6, shoulderY - 3)
            .lineTo(cx + 6, shoulderY - 3)
            .lineTo(cx + 7, shoulderY + 6)
            .quadTo(cx, shoulderY + 9, cx - 7, shoulderY + 6);
        c.part(cape, L.cape, pal::ink, 1.3f, 1.5f);
        head(c, kin, L, hc, P);
        // The left arm takes negated angles, so equal values in the pose give mirrored arms.
        arm(c, L, {cx - 6, shoulderY}, -P.backUpper, -P.backFore, 0.9f);
        arm(c, L, {cx + 6, shoulderY}, P.frontUpper, P.frontFore, 0.95f);
        // Undoes the save at the top of drawFigure, which this early return would otherwise leave
        // in place.
        c.restore();
        return;
    }

    // Back arm and leg, a shade darker.
    torsoFrame([&] { arm(c, L, {shoulder.x - 1, shoulder.y}, P.backUpper, P.backFore, 0.78f); });
    leg(c, L, {hip.x - 1, hip.y}, P.backThigh, P.backShin, 0.78f, false);

    torsoFrame([&] {
        // Scarf or cape tail flying behind.
        Path tail;
        tail.moveTo(cx - 3, shoulderY - 2)
            .quadTo(cx - 12, shoulderY + 1, cx - 14, shoulderY + 9)
            .quadTo(cx - 9, shoulderY + 6, cx - 2, shoulderY + 4);
        c.part(tail, L.cape, pal::ink, 1.3f, 1.2f);
        // Tunic: wider at the hem.
        Path body;
        body.moveTo(cx - 6, shoulderY - 2)
            .quadTo(cx + 1, shoulderY - 4, cx + 7, shoulderY - 1)
            .lineTo(cx + 8.5f, hip.y + 3)
            .quadTo(cx, hip.y + 6, cx - 8.5f, hip.y + 3)
            .close();
        c.part(body, L.tunic, pal::ink, 1.6f, 2.2f);
        Path trim;
        trim.moveTo(cx - 8.3f, hip.y + 1.5f).quadTo(cx, hip.y + 4.5f, cx + 8.3f, hip.y + 1.5f);
        c.stroke(trim, 1.4f, L.tunicTrim, false);
        Path belt;
        belt.moveTo(cx - 7.2f, hip.y - 4)
            .lineTo(cx + 7.6f, hip.y - 4)
            .lineTo(cx + 7.8f, hip.y - 1.2f)
            .lineTo(cx - 7.5f, hip.y - 1.2f);
        c.fill(belt, L.belt);
        Path buckle;
        buckle.rect(cx + 2, hip.y - 4.3f, 3.4f, 3.4f);
        c.fill(buckle, pal::gold);
        if (kin == Kin::Guard) {  // tabard cross
            Path cr;
            cr.rect(cx - 1, shoulderY + 1, 2.4f, 8);
            cr.rect(cx - 3.5f, shoulderY + 3.5f, 7.4f, 2.4f);
            c.fill(cr, pal::gold);
        }
        // Scarf knot at the neck.
        Path scarf;
        scarf.roundRect(cx - 6, shoulderY - 3.5f, 13, 4.5f, 2);
        c.part(scarf, L.cape, pal::ink, 1.2f, 1.f);
    });

    // After the tunic, so the near thigh overlaps the hem when it is raised.
    leg(c, L, hip, P.frontThigh, P.frontShin, 1.f, true);

    torsoFrame([&] {
        head(c, kin, L, hc, P);
        // Head, weapon and near arm share one tilted frame. The hand position from handOf matches
        // the arm only inside it, and the arm comes after the weapon so that the hand closes over
        // the grip.
        if (kin == Kin::Guard || kin == Kin::Warlock) {
            // Levelled at chest height when aiming (drawn smaller, so it stays inside the frame),
            // otherwise held low along the forearm.
            Pt hand = handOf(shoulder, P.frontUpper, P.frontFore);
            // Aiming ignores the forearm and uses angle 0. Otherwise the angle follows it: the 22
            // degrees of standPose give -38.
            weapon(c, kin, hand, P.aim ? 0.f : -60 + P.frontFore, P.aim ? 0.72f : 0.85f, P.aim ? 6.f : 2.f, P.flash);
        }
        arm(c, L, shoulder, P.frontUpper, P.frontFore, 1.f);
    });

    if (P.dazed) {
        for (int i = 0; i < 3; ++i) {
            // Three stars a third of a turn apart on a flat ellipse above the head. They are drawn
            // outside torsoFrame, so lean does not tilt the ring.
            float a = i * 2.094f + 0.4f;
            sparkle(c, hc.x + std::cos(a) * 11, hc.y - 12 + std::sin(a) * 3, 3.2f, pal::gold);
        }
    }
    c.restore();
}

// breath goes from 0 to 1 and moves the figure by up to 0.8 units and the near upper arm from 10
// to 13 degrees. Fields not set here keep the values a new Pose starts with.
Pose standPose(float breath) {
    Pose p;
    p.bob = breath * 0.8f;
    p.backThigh = -4, p.backShin = -4, p.frontThigh = 5, p.frontShin = 3;
    p.backUpper = -8, p.backFore = 8, p.frontUpper = 10 + breath * 3, p.frontFore = 22;
    return p;
}

// t is the position in a cycle of length 1, so walkPose(1) matches walkPose(0). The legs swing in
// opposition, and each arm swings against the leg on its own side.
Pose walkPose(float t) {
    Pose p;
    float a = std::sin(t * 6.2832f);
    float b = std::cos(t * 6.2832f);
    // Highest (-0.7) when the legs pass each other at t = 0 and 0.5, lowest (0.7) at full stride.
    p.bob = -std::fabs(b) * 1.4f + 0.7f;
    p.lean = 4;
    p.frontThigh = 26 * a;
    // The shin lags 6 degrees behind a leading thigh and up to 28 behind a trailing one, which
    // folds the rear knee. At t = 0.25 the front leg is 26 and 20, the back leg -26 and -54.
    p.frontShin = 26 * a - (a < 0 ? 28 * (-a) : 6);
    p.backThigh = -26 * a;
    p.backShin = -26 * a - (a > 0 ? 28 * a : 6);
    p.frontUpper = -30 * a, p.frontFore = -30 * a + 30;
    p.backUpper = 30 * a, p.backFore = 30 * a + 30;
    return p;
}

// `back` is the left side of the picture here and `front` the right. Step 0 raises the left hand
// to 165 degrees and the right leg by 6 units; any other step gives the mirror image.
Pose climbPose(int step) {
    Pose p;
    p.backView = true;
    // One hand high on the rung above while the other pulls; the opposite leg steps up.
    bool left = step == 0;
    p.backUpper = left ? 165 : 135, p.backFore = left ? 175 : 170;
    p.frontUpper = left ? 135 : 165, p.frontFore = left ? 170 : 175;
    p.backThigh = left ? 0 : 6;  // points a leg is lifted by
    p.frontThigh = left ? 6 : 0;
    return p;
}

// Uses the back view as climbPose does, but the arms hang low and the foot rises by 3 units, on
// the same side as the wider arm.
Pose doorPose(int step) {
    Pose p;
    p.backView = true;
    // Walking away into the doorway: arms swing, one foot up.
    bool left = step == 0;
    p.backUpper = left ? 25 : 8, p.backFore = left ? 30 : 12;
    p.frontUpper = left ? 8 : 25, p.frontFore = left ? 12 : 30;
    p.backThigh = left ? 3 : 0, p.frontThigh = left ? 0 : 3;
    return p;
}

// Stage 0 is the crouch, 1 the stretch upwards with both arms raised, and any other value the
// tucked flight.
Pose jumpPose(int stage) {
    Pose p;
    if (stage == 0) {
        // The whole figure drops by 6, and the folded legs make up for it: the front ankle ends
        // near y = 60.7, against 59.9 in standPose(0), so the foot stays close to the floor.
        p.bob = 6, p.lean = 12;
        p.frontThigh = 55, p.frontShin = -20, p.backThigh = 35, p.backShin = -35;
        p.frontUpper = -35, p.frontFore = -10, p.backUpper = -45, p.backFore = -20;
    } else if (stage == 1) {
        p.bob = -1, p.lean = 6;
        p.frontThigh = 20, p.frontShin = 5, p.backThigh = -25, p.backShin = -30;
        p.frontUpper = 150, p.frontFore = 160, p.backUpper = 130, p.backFore = 140;
    } else {
        p.bob = -2, p.lean = 4;
        p.frontThigh = 70, p.frontShin = -10, p.backThigh = 30, p.backShin = -45;
        p.frontUpper = 110, p.frontFore = 140, p.backUpper = -120, p.backFore = -100;
        p.mouthOpen = 0.6f;
    }
    return p;
}

// The front leg goes from folded (70 and -30) through half stretched (80 and 40) to nearly
// straight and level (98 and 100). The upper body leans further with each stage. Any value other
// than 0 and 1 gives the full kick.
Pose kickPose(int stage) {
    Pose p;
    if (stage == 0) {
        p.lean = -8, p.bob = 1;
        p.frontThigh = 70, p.frontShin = -30, p.backThigh = -5, p.backShin = -5;
        p.frontUpper = -40, p.frontFore = -10, p.backUpper = 40, p.backFore = 70;
    } else if (stage == 1) {
        p.lean = -12;
        p.frontThigh = 80, p.frontShin = 40, p.backThigh = -10, p.backShin = -8;
        p.frontUpper = -50, p.frontFore = -20, p.backUpper = 50, p.backFore = 80;
    } else {
        // The shift makes room for the foot: in the hero's 44 wide frame the front ankle would be
        // at x = 42.2, and -4 brings it to 38.2, leaving space for the boot.
        p.lean = -16, p.bob = 0.5f, p.shift = -4;
        p.frontThigh = 98, p.frontShin = 100, p.backThigh = -12, p.backShin = -10;
        p.frontUpper = -60, p.frontFore = -30, p.backUpper = 60, p.backFore = 95;
        p.mouthOpen = 0.8f;
    }
    return p;
}

// Starts from the full kick and keeps its arms, lean, shift and kicking leg. Just the height and
// the tucked rear leg differ, so changes to stage 2 of kickPose show up here as well.
Pose jumpKickPose() {
    Pose p = kickPose(2);
    p.bob = -3;
    p.backThigh = 45, p.backShin = -60;
    return p;
}

}  // namespace art
