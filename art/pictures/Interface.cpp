// The loose pictures: HUD, gauges, controls, buttons, dialogs, menu covers and backgrounds.
#include <cmath>

#include "Art.h"

namespace art {

// These painters are declared outside the unnamed namespace below on purpose: inside it they would
// name new functions local to this file, and the calls would not link. Each parameter list must
// match its definition exactly, since a differing one declares another overload and shows up only
// as a link error.
void drawKey(Canvas& c, float x, float y, float s);
void drawHelmet(Canvas& c, float x, float y, float s, Color metal);
void drawBoots(Canvas& c, float x, float y, float s, Color leather);
void drawArmor(Canvas& c, float x, float y, float s, Color metal);
void drawKnifeIcon(Canvas& c, float x, float y, float s);
void drawCoin(Canvas& c, float cx, float cy, float r, float turn);
void drawLevelDoor(Canvas& c, float x, float y, float w, float h, float open, bool torches);
void drawFlame(Canvas& c, float cx, float base, float w, float h, float phase);
void drawWall(Canvas& c, int ox, int oy, int w, int h, Color base, uint32_t seed, int period);

namespace {
// Up is the button at rest, Down is held and Off is disabled. A Down look combines a darker base,
// a shift of 2 or 3 pixels downward and no drop shadow, so the button seems pushed into the page.
enum class State { Up, Down, Off };

// A carved stone plate with a bevel; tinted by the game (HUD colour), so kept light and neutral.
void plate(Canvas& c, float x, float y, float w, float h, float r, Color base) {
    Path p;
    p.roundRect(x, y, w, h, r);
    // Ink goes down before the fill, which then covers whatever part of the line lies inside the
    // shape. Only an outer outline is left, and the plate keeps its full size.
    c.stroke(p, 3.f, pal::ink);
    c.fill(p, linear({0, y}, shade(base, 1.12f), {0, y + h}, shade(base, 0.7f)));
    c.pushClip(p);  // stone grain
    // fillAll paints everything the clip lets through, so without the clip the grain would also
    // darken the canvas around the rounded corners. Doubling py squeezes the noise to half its
    // height, which makes the grain run sideways.
    c.fillAll([](float px, float py) { return rgb(0x000000, 0.22f * tileNoise(px, py * 2, 6, 240, 5)); });
    c.popClip();
    Path in;
    // The inner line is inset by 3 on each side, so its corner radius shrinks by 3 as well to stay
    // parallel to the edge. The max keeps the radius from going negative on a plate with r below
    // 3.
    in.roundRect(x + 3, y + 3, w - 6, h - 6, std::max(0.f, r - 3));
    c.stroke(in, 1.2f, rgb(0xffffff, 0.25f));
    Path shine;
    shine.roundRect(x + 4, y + 2.5f, w - 8, 2, 1);
    c.fill(shine, rgb(0xffffff, 0.35f));
    // The HUD strips, 166 to 898 wide, pass this test. The menu covers call plate() with a width
    // of 114, get no bolts here and add corner studs of their own.
    if (w > 150) {  // bolts at both ends of a long strip
        for (int i = 0; i < 2; ++i) {
            float bx = i ? x + w - 10 : x + 10;
            Path bolt;
            bolt.circle(bx, y + h / 2, 3.5f);
            c.part(bolt, shade(base, 1.3f), pal::ink, 1.f, 1.2f);
        }
    }
}

// A round gem button with a symbol; pressed sinks and darkens, disabled goes grey.
void gemButton(Canvas& c, Color base, State s, const std::function<void(Canvas&, Color)>& symbol) {
    float w = float(c.width()), h = float(c.height());
    // The margin of 3 leaves room for the outline and most of the shift when pressed. An 80-pixel
    // button gets r = 37 and a 44-pixel one r = 19.
    float cx = w / 2, cy = h / 2, r = std::min(w, h) / 2 - 3;
    if (s == State::Off) base = rgb(0x7a7a80);
    // The comma joins both assignments under the one if, so the shift belongs to Down alone. Rim,
    // face, symbol and shine all use cy and sink together; the shadow uses h / 2 and is left out
    // when pressed.
    if (s == State::Down) base = shade(base, 0.75f), cy += 2;
    Path shadow;
    shadow.circle(w / 2, h / 2 + 3, r);
    if (s != State::Down) c.fill(shadow, rgb(0, 0.35f));
    Path rim;
    rim.circle(cx, cy, r);
    c.stroke(rim, 3.f, pal::ink);
    c.fill(rim, s == State::Off ? solid(rgb(0x5a5a60)) : linear({0, cy - r}, pal::gold, {0, cy + r}, pal::goldDark));
    Path face;
    face.circle(cx, cy, r * 0.82f);
    c.fill(face, radial({cx - r * 0.3f, cy - r * 0.35f}, r * 1.2f, shade(base, 1.35f), shade(base, 0.65f)));
    // Symbols are drawn around (0, 0) for a button of radius 30 and scaled to the real one: 37 /
    // 30 = 1.23 on an 80-pixel canvas, 19 / 30 = 0.63 on a 44-pixel one. Line widths stay in
    // canvas pixels, so their 3-point outlines do not shrink along. The save and restore also undo
    // any transform the symbol itself makes.
    c.save();
    c.translate(cx, cy);
    c.scale(r / 30, r / 30);
    symbol(c, s == State::Off ? rgb(0xb0b0b4) : rgb(0xffffff));
    c.restore();
    Path shine;
    shine.ellipse(cx - r * 0.25f, cy - r * 0.5f, r * 0.45f, r * 0.2f);
    c.fill(shine, rgb(0xffffff, s == State::Down ? 0.2f : 0.45f));
}

// A wide bevelled button (menus, dialogs).
void barButton(Canvas& c, Color base, State s) {
    float w = float(c.width()), h = float(c.height());
    // Everything but the shadow adds dy, so the whole bar moves as one piece. Whoever draws on top
    // of the bar has to add the same 2 points when pressed, as the social button does.
    float dy = s == State::Down ? 2.f : 0.f;
    if (s == State::Down) base = shade(base, 0.75f);
    Path shadow;
    shadow.roundRect(2, 5, w - 4, h - 7, h / 3);
    if (s != State::Down) c.fill(shadow, rgb(0, 0.35f));
    Path p;
    // The body is 7 lower than the canvas is high: at h = 66 it spans 2 to 61, or 4 to 63 when
    // pressed. That leaves space below for the shadow, which ends at 64.
    p.roundRect(2, 2 + dy, w - 4, h - 7, h / 3);
    c.stroke(p, 3.f, pal::ink);
    c.fill(p, linear({0, 2 + dy}, shade(base, 1.3f), {0, h - 5 + dy}, shade(base, 0.7f)));
    Path rim;
    // Inset by 3 on every side with the radius cut by 3, so the gold line keeps an even distance
    // from the edge around the corners.
    rim.roundRect(5, 5 + dy, w - 10, h - 13, h / 3 - 3);
    c.stroke(rim, 1.5f, rgb(0xffd27a, 0.7f));
    Path shine;
    shine.roundRect(10, 6 + dy, w - 20, (h - 7) * 0.3f, h / 6);
    c.fill(shine, rgb(0xffffff, s == State::Down ? 0.12f : 0.28f));
}

void arrowSymbol(Canvas& c, Color col, bool left) {
    Path a;
    // Only the x values are multiplied by k, so -1 mirrors the right arrow about the button's
    // centre: the tip at (17, 0) moves to (-17, 0).
    float k = left ? -1.f : 1.f;
    a.polygon({{-12 * k, -7}, {2 * k, -7}, {2 * k, -16}, {17 * k, 0}, {2 * k, 16}, {2 * k, 7}, {-12 * k, 7}});
    c.stroke(a, 3.f, pal::ink);
    c.fill(a, col);
}

void cover(Canvas& c, const std::function<void(Canvas&)>& item, Color glowC) {
    // Only the width is read, and the plate, glow and studs are all placed by it, so the canvas
    // must be square.
    float w = float(c.width());
    plate(c, 3, 3, w - 6, w - 6, 14, rgb(0x6a5a6a));
    glow(c, w / 2, w / 2, w * 0.42f, glowC, 0.7f);
    // The item is painted over the glow and under the studs; it places itself in canvas
    // coordinates, as no transform is set here.
    item(c);
    for (int i = 0; i < 4; ++i) {
        Path stud;
        // i % 2 picks the column and i / 2 the row. With w = 120, i = 2 gives (12, 108), the lower
        // left corner.
        float sx = (i % 2) ? w - 12 : 12, sy = (i / 2) ? w - 12 : 12;
        stud.circle(sx, sy, 3.2f);
        c.part(stud, pal::gold, pal::ink, 1.f, 1.f);
    }
}
}  // namespace

// Each picture is handed to loose() as a name, a size and a painter. The painters capture by
// value, so they hold their own copies of hud and of the shared helpers and do not depend on this
// function's locals staying alive. The pressed and unpressed versions of a button share one helper
// and differ only in the State passed, so a change to the helper reaches both.
void addInterface() {
    const Color hud = rgb(0xe8e2dc);  // the HUD is tinted by the level colour; stay light

    loose("screen.png", 1136, 640, [hud](Canvas& c) {
        // A carved frame around the 900 x 540 room at (118, 50).
        Canvas wall(1136, 640);
        // The wall is painted on a canvas of its own and then copied through the ring-shaped clip,
        // so the room's area stays transparent and the game can show through it.
        drawWall(wall, 0, 0, 1136, 640, shade(hud, 0.55f), 7, 45);
        Path ring;  // the inner contour runs the other way round: a hole
        ring.rect(0, 0, 1136, 640);
        ring.moveTo(118, 50).lineTo(118, 590).lineTo(1018, 590).lineTo(1018, 50);
        c.pushClip(ring);
        c.draw(wall, 0, 0);
        c.popClip();
        Path edge;
        // The line runs 4 outside the room and is 8 wide, so its ink covers x = 110 to 118 and
        // stops exactly at the room's edge. Moving the room means changing the hole, this
        // rectangle and the inner one together.
        edge.rect(114, 46, 908, 548);
        c.stroke(edge, 8.f, pal::ink);
        c.stroke(edge, 4.f, shade(hud, 0.9f));
        Path inner;
        inner.rect(118, 50, 900, 540);
        c.stroke(inner, 1.5f, rgb(0, 0.8f));
        for (int side = 0; side < 2; ++side) {
            // These are the middles of the two side margins: 118 / 2 = 59 on the left and (1018 +
            // 1136) / 2 = 1077 on the right. The flame phases 0.3 and 0.8 keep the two torches
            // from looking identical.
            float tx = side ? 1077 : 59;
            Path holder;
            holder.roundRect(tx - 6, 300, 12, 40, 3);
            c.part(holder, pal::woodDark, pal::ink, 1.5f, 1.f);
            glow(c, tx, 280, 60, pal::torch, 0.35f);
            drawFlame(c, tx, 302, 22, 44, 0.3f + side * 0.5f);
        }
    });
    loose("panel.png", 900, 50, [hud](Canvas& c) { plate(c, 1, 1, 898, 48, 10, shade(hud, 0.6f)); });
    // The HUD puts brother n's head (20 wide) centred at x = 10 + 24 n: seven places under them.
    loose("hpanel.png", 166, 40, [hud](Canvas& c) {
        plate(c, 0, 1, 166, 38, 12, shade(hud, 0.45f));
        for (int i = 0; i < 7; ++i) {
            Path slot;
            // The centres run from 10 to 10 + 6 * 24 = 154, so the last slot ends at 162.5 within
            // the 166 points. The spacing has to follow the HUD's 24, or the heads will not sit in
            // their slots. The plate's bolts at x = 10 and 156 lie under the first and last slot.
            slot.circle(10 + i * 24.f, 20, 8.5f);
            c.fill(slot, rgb(0, 0.3f));
        }
    });
    loose("itemPanel.png", 818, 45, [hud](Canvas& c) { plate(c, 1, 1, 816, 43, 10, shade(hud, 0.6f)); });
    // A found brother's head, k times the HUD's size (widths are canvas pixels, so they scale too).
    auto brotherHead = [](Canvas& c, float k) {
        c.save();
        c.scale(k, k);
        Path face;
        face.circle(10, 14, 7.5f);
        // Face first, then the hood over it, so the hood's lower edge cuts the circle and forms
        // the opening for the face.
        c.part(face, pal::skin, pal::ink, 1.3f * k, 1.5f * k);
        Path hood;
        hood.moveTo(2, 15).quadTo(1, 4, 10, 4).quadTo(18, 4, 18.5f, 12).lineTo(11, 10).quadTo(6, 11, 5, 17);
        c.part(hood, rgb(0xe8842a), pal::ink, 1.3f * k, 1.2f * k);  // the orange hood
        Path tip;
        tip.moveTo(4, 7).quadTo(2, 1, 8, 1.5f).lineTo(9, 5);
        c.part(tip, rgb(0xe8842a), pal::ink, 1.f * k, 0.f);
        Path eye;
        eye.ellipse(13, 14, 1.4f, 2);
        c.fill(eye, pal::ink);
        Path smile;
        smile.moveTo(11, 18).quadTo(13.5f, 19.5f, 16, 17.5f);
        c.stroke(smile, 0.9f * k, pal::ink, false);
        c.restore();
    };
    loose("head.png", 20, 24, [=](Canvas& c) { brotherHead(c, 1.f); });
    // The game's icon, at every size a desktop asks for: a brother's head in the warm light of a
    // torch on a dark stone plate. The window shows the 64-point one; the installation puts each
    // size into the icon theme, and the web page takes one as its favicon.
    for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
        loose("icons/tumblekin-" + std::to_string(size) + ".png", size, size, [=](Canvas& c) {
            const float s = float(size);
            Path back;
            back.roundRect(0.03f * s, 0.03f * s, 0.94f * s, 0.94f * s, 0.2f * s);
            c.fill(back, pal::stoneDark);
            c.pushClip(back);
            // The glow's radius of 0.55 s from the middle reaches past the plate's sides, so the
            // clip is needed to keep the corners of the icon transparent.
            glow(c, 0.5f * s, 0.45f * s, 0.55f * s, pal::torch, 0.7f);
            c.popClip();
            // The gold edge would be only 0.56 pixels wide at size 16 and 0.84 at size 24, too
            // thin to read, so it starts at 32, where it is 1.12.
            if (size >= 32) c.stroke(back, 0.035f * s, pal::goldDark);
            // The head is drawn in a 20 x 24 box; fit it with a margin.
            const float k = 0.8f * s / 24.f;
            c.save();
            c.translate(0.5f * s - 10.f * k, 0.5f * s - 12.5f * k);
            brotherHead(c, k);
            c.restore();
        });
    }
    // The splash's line under the title: the seven lost brothers, the same in every language.
    loose("splash_brothers.png", 7 * 76, 84, [=](Canvas& c) {
        for (int i = 0; i < 7; ++i) {
            c.save();
            // At 3.2 times its size a head's box is 64 by 76.8. With 6 points in front it ends at
            // 70 of its 76-point place, and the odd ones, set 3 lower for a livelier row, end at
            // 81.8 of the canvas's 84.
            c.translate(6.f + float(i) * 76.f, 2.f + float(i % 2) * 3.f);
            brotherHead(c, 3.2f);
            c.restore();
        }
    });
    loose("key.png", 22, 30, [](Canvas& c) {
        c.save();
        // Transforms apply to the drawing from the last call to the first: the key's point (17,
        // 10) moves to the origin, the key turns about it, and that point lands on (11, 15), the
        // canvas centre. In another order the key would swing out of the picture.
        c.translate(11, 15);
        c.rotate(-70);
        c.translate(-17, -10);
        drawKey(c, 0, 0, 1.f);
        c.restore();
    });
    // The painter is taken by value and moved on into loose(), so the temporary lambdas passed
    // below are not left behind as dangling references.
    auto icon = [](const std::string& n, std::function<void(Canvas&)> d) { loose(n, 36, 36, std::move(d)); };
    icon("boots.png", [](Canvas& c) { drawBoots(c, 2, 3, 1.f, rgb(0x9a5a2a)); });
    icon("helmet.png", [](Canvas& c) { drawHelmet(c, 1, 4, 1.f, pal::steel); });
    icon("knife.png", [](Canvas& c) { drawKnifeIcon(c, 1, 1, 1.f); });
    icon("armor.png", [](Canvas& c) { drawArmor(c, 1, 1, 1.f, pal::steel); });
    // The shop's golden goods.
    icon("bootsEx.png", [](Canvas& c) { drawBoots(c, 2, 3, 1.f, pal::gold); });
    icon("knifeEx.png", [](Canvas& c) {
        // drawKnifeIcon takes no colour, unlike the other three goods, so a golden glow behind the
        // ordinary knife marks it as the shop's version.
        glow(c, 18, 18, 18, pal::gold, 0.6f);
        drawKnifeIcon(c, 1, 1, 1.f);
    });
    icon("armorEx.png", [](Canvas& c) { drawArmor(c, 1, 1, 1.f, pal::gold); });
    icon("helmetEx.png", [](Canvas& c) { drawHelmet(c, 1, 4, 1.f, pal::gold); });

    auto pauseSym = [](Canvas& c, Color col) {
        Path p;
        p.roundRect(-11, -13, 8, 26, 2);
        p.roundRect(3, -13, 8, 26, 2);
        c.stroke(p, 3.f, pal::ink);
        c.fill(p, col);
    };
    loose("btnPause.png", 44, 44, [=](Canvas& c) { gemButton(c, rgb(0x3a6ab0), State::Up, pauseSym); });
    loose("btnPause_s.png", 44, 44, [=](Canvas& c) { gemButton(c, rgb(0x3a6ab0), State::Down, pauseSym); });

    loose("dlgbody.png", 800, 450, [](Canvas& c) {
        Path shadow;
        // Set off to the right and down from the body, the shadow shows 2 points past its right
        // edge and 8 below it. The body's own drawing stops short of the canvas edge to leave room
        // for this.
        shadow.roundRect(10, 14, 782, 430, 34);
        c.fill(shadow, rgb(0, 0.4f));
        Path body;
        body.roundRect(6, 6, 784, 430, 30);
        c.stroke(body, 5.f, pal::ink);
        c.fill(body, linear({0, 6}, rgb(0x4a3a4e), {0, 436}, rgb(0x241a28)));
        Path inner;
        inner.roundRect(22, 22, 752, 398, 20);
        c.stroke(inner, 3.f, pal::goldDark);
        c.stroke(inner, 1.2f, pal::gold);
        for (int i = 0; i < 4; ++i) {
            // The studs sit 14 points inside each corner of the gold frame, which spans 22 to 774
            // and 22 to 420. Changing the frame means moving them too.
            float x = (i % 2) ? 760 : 36, y = (i / 2) ? 406 : 36;
            Path st;
            st.circle(x, y, 8);
            c.part(st, pal::gold, pal::ink, 1.5f, 2.f);
        }
        glow(c, 400, 180, 320, pal::torch, 0.12f);
    });
    // Immortality: a winged shield in a golden halo. 96 points, so that the HUD's sign, centred
    // one width from the left edge, stays mostly in the margin beside the room.
    loose("gmode.png", 96, 96, [](Canvas& c) {
        // The coordinates below are for a 120-point drawing, and 0.8 * 120 = 96 fits it to the
        // canvas. Line widths are not scaled with it.
        c.scale(0.8f, 0.8f);
        glow(c, 60, 60, 58, pal::gold, 0.8f);
        // side is -1 and then 1, mirroring the wing about x = 60. The wings come before the
        // shield, which hides their roots at 42 and 78.
        for (int side = -1; side <= 1; side += 2) {
            Path wing;
            wing.moveTo(60 + side * 18, 45)
                .quadTo(60 + side * 55, 20, 60 + side * 52, 58)
                .quadTo(60 + side * 40, 60, 60 + side * 44, 72)
                .quadTo(60 + side * 30, 70, 60 + side * 20, 76);
            c.part(wing, rgb(0xffffff), pal::ink, 2.f, 3.f);
        }
        Path sh;
        sh.moveTo(36, 30).quadTo(60, 22, 84, 30).lineTo(82, 62).quadTo(78, 88, 60, 100).quadTo(42, 88, 38, 62);
        c.part(sh, rgb(0x3a6ab0), pal::ink, 2.2f, 4.f);
        Path cr;
        // Both rectangles go into one path and run the same way round, so the square where they
        // cross stays filled.
        cr.rect(56, 38, 8, 46);
        cr.rect(45, 50, 30, 8);
        c.fill(cr, pal::gold);
    });
    loose("coin.png", 32, 32, [](Canvas& c) { drawCoin(c, 16, 16, 13, 0); });

    // Gauges: the bar sits 22 points right of the frame's left edge, tops aligned.
    auto gaugeFrame = [](Canvas& c, bool life) {
        Path slot;
        // The slot spans 20 to 118 by 2 to 20. The bar, placed at x = 22, covers 22 to 116 by 4 to
        // 18, which leaves a dark border of 2 on all sides. Frame and bar sizes have to change
        // together.
        slot.roundRect(20, 2, 98, 18, 6);
        c.stroke(slot, 3.f, pal::ink);
        c.fill(slot, rgb(0x1a1216));
        Path badge;
        // The badge reaches x = 21, so it overlaps the slot's left end and is drawn after it, yet
        // stops just before the bar begins at 22.
        badge.circle(11, 11, 10);
        c.part(badge, life ? rgb(0x7a1a1a) : rgb(0x1a3a7a), pal::ink, 1.5f, 2.f);
        if (life) {
            Path heart;
            heart.moveTo(11, 17).cubicTo(2, 11, 5, 3, 11, 8).cubicTo(17, 3, 20, 11, 11, 17);
            c.part(heart, rgb(0xff4a4a), pal::ink, 1.f, 1.f);
        } else {
            starBurst(c, 11, 11, 3.2f, 7.5f, 5, pal::gold);
        }
    };
    loose("liframe.png", 120, 22, [=](Canvas& c) { gaugeFrame(c, true); });
    loose("exframe.png", 120, 22, [=](Canvas& c) { gaugeFrame(c, false); });
    auto bar = [](Canvas& c, Color top, Color bottom) {
        Path b;
        b.rect(0, 4, 94, 14);
        c.fill(b, linear({0, 4}, top, {0, 18}, bottom));
        Path shine;
        shine.rect(0, 5, 94, 3);
        c.fill(shine, rgb(0xffffff, 0.35f));
        // 94 / 10 = 9.4, so nine ticks divide the bar into ten equal parts; the ends need none.
        for (int i = 1; i < 10; ++i) {
            Path tick;
            tick.rect(i * 9.4f, 4, 1, 14);
            c.fill(tick, rgb(0, 0.18f));
        }
    };
    loose("life.png", 94, 22, [=](Canvas& c) { bar(c, rgb(0xff6a5a), rgb(0xa81818)); });
    loose("exp.png", 94, 22, [=](Canvas& c) { bar(c, rgb(0xffe27a), rgb(0xc88a10)); });

    loose("Gfx/joystick_background.png", 150, 150, [](Canvas& c) {
        Path ring;
        ring.circle(75, 75, 70);
        c.fill(ring, radial({75, 75}, 72, rgb(0x2a2430, 0.35f), rgb(0x2a2430, 0.75f)));
        c.stroke(ring, 4.f, rgb(0xf2c14e, 0.9f));
        for (int i = 0; i < 4; ++i) {
            // The one triangle points up from the centre and is turned by 0, 90, 180 and 270
            // degrees. Saving and restoring inside the loop starts each turn from an unrotated
            // canvas, so the angles do not add up.
            c.save();
            c.translate(75, 75);
            c.rotate(i * 90.f);
            Path a;
            a.polygon({{-9, -50}, {0, -62}, {9, -50}});
            c.fill(a, rgb(0xffffff, 0.85f));
            c.restore();
        }
    });
    loose("Gfx/joystick_thumb.png", 70, 70, [](Canvas& c) {
        Path t;
        t.circle(35, 35, 31);
        c.stroke(t, 3.f, pal::ink);
        // The gradient's centre lies up and to the left of the thumb's own, which makes the disc
        // look domed and lit from that side, like the faces of the gem buttons.
        c.fill(t, radial({26, 24}, 40, rgb(0xfff2c0), rgb(0xc88a10)));
        Path grip;
        grip.circle(35, 35, 14);
        c.stroke(grip, 2.f, rgb(0x7a4a10, 0.7f));
    });
    loose("btnJump.png", 80, 80, [](Canvas& c) {
        // The inner c hides the outer one. gemButton passes its canvas already centred and scaled,
        // so the arrow is given in the symbols' 30-unit space.
        gemButton(c, rgb(0x3aa04a), State::Up, [](Canvas& c, Color col) {
            Path a;
            a.polygon({{-14, 4}, {0, -12}, {14, 4}, {6, 4}, {6, 14}, {-6, 14}, {-6, 4}});
            c.stroke(a, 3.f, pal::ink);
            c.fill(a, col);
        });
    });
    loose("btnKick.png", 80, 80, [](Canvas& c) {
        gemButton(c, rgb(0xc0402a), State::Up, [](Canvas& c, Color col) {
            Path b;  // a boot kicking forward
            b.moveTo(-14, -14).lineTo(-2, -14).lineTo(-2, 2).lineTo(12, 2).quadTo(18, 4, 16, 12).lineTo(-14, 12);
            c.stroke(b, 3.f, pal::ink);
            c.fill(b, col);
            for (int i = 0; i < 3; ++i) {
                Path l;
                l.moveTo(20, -8.f + i * 6).lineTo(26, -10.f + i * 6);
                c.stroke(l, 2.5f, col, false);
            }
        });
    });

    // The social page button: a scroll with a speech bubble.
    auto social = [](Canvas& c, State s) {
        barButton(c, rgb(0x3a5a9a), s);
        // Repeats the shift barButton makes for Down, so the bubble sinks with the bar.
        float dy = s == State::Down ? 2.f : 0.f;
        Path bub;
        bub.roundRect(20, 16 + dy, 40, 28, 10);
        // The tail starts at y = 40, inside the bubble that ends at 44, and shares its path. Ink
        // for both is laid first, and the white fill then hides the line between them, so they
        // read as one shape.
        bub.polygon({{28, 40 + dy}, {24, 52 + dy}, {38, 42 + dy}});
        c.stroke(bub, 3.f, pal::ink);
        c.fill(bub, rgb(0xffffff));
        for (int i = 0; i < 3; ++i) {
            Path d;
            d.circle(30.f + i * 10, 30 + dy, 2.6f);
            c.fill(d, rgb(0x3a5a9a));
        }
    };
    loose("fb_btn.png", 200, 70, [=](Canvas& c) { social(c, State::Up); });
    loose("fb_btn_s.png", 200, 70, [=](Canvas& c) { social(c, State::Down); });
    loose("btnN.png", 180, 66, [](Canvas& c) { barButton(c, rgb(0x8a3a2a), State::Up); });
    loose("btnS.png", 180, 66, [](Canvas& c) { barButton(c, rgb(0x8a3a2a), State::Down); });

    // Level selection: an arched door in a stone frame, as the hint under them says; the game
    // writes the number in the dark plate of the arch. Kept above the canvas's lowest 14 pixels so
    // that the lower row stays clear of the hint.
    auto levelButton = [](Canvas& c, State s) {
        const bool off = s == State::Off;
        const float dy = s == State::Down ? 3.f : 0.f;
        auto arch = [dy](float l, float t, float r, float b) {
            Path p;
            // The sides turn into the curve 0.85 of half the width below the top. For the frame,
            // 18 to 102 wide from y = 4, that is 4 + 42 * 0.85 = 39.7. Working from the width
            // keeps the frame, leaf and shadow alike in shape.
            const float mid = (l + r) / 2, shoulder = t + (r - l) / 2 * 0.85f;
            p.moveTo(l, b + dy)
                .lineTo(l, shoulder + dy)
                .quadTo(l, t + dy, mid, t + dy)
                .quadTo(r, t + dy, r, shoulder + dy)
                .lineTo(r, b + dy);
            return p;
        };
        if (s != State::Down) {
            Path drop;
            drop = arch(21, 8, 103, 107);
            c.fill(drop, rgb(0, 0.4f));
        }
        Path frame = arch(18, 4, 102, 104);
        c.stroke(frame, 3.5f, pal::ink);
        c.fill(frame, linear({0, 4 + dy}, off ? rgb(0x8a8a90) : rgb(0x9a92a2), {0, 104 + dy},
                             off ? rgb(0x55555c) : pal::stoneDark));
        Color woodBase = off ? rgb(0x5a5a62) : s == State::Down ? rgb(0x6a3a20) : rgb(0x9a5a2a);
        Path leaf = arch(29, 15, 91, 104);
        c.fill(leaf, linear({0, 15 + dy}, shade(woodBase, 1.25f), {0, 104 + dy}, shade(woodBase, 0.65f)));
        c.pushClip(leaf);
        // The leaf is 62 wide from x = 29, and seams 15.5 apart make four equal planks. They start
        // above the arch, and the clip trims them to its curve.
        for (float x : {44.5f, 60.f, 75.5f}) {  // planks
            Path seam;
            seam.moveTo(x, 10 + dy).lineTo(x, 104 + dy);
            c.stroke(seam, 1.6f, shade(woodBase, 0.45f), false);
        }
        for (float y : {52.f, 86.f}) {  // iron bands
            Path band;
            band.rect(29, y + dy, 62, 6);
            c.fill(band, off ? rgb(0x3a3a40) : rgb(0x2e2a30));
            for (float x : {35.f, 60.f, 85.f}) {
                Path rivet;
                rivet.circle(x, y + 3 + dy, 1.4f);
                c.fill(rivet, off ? rgb(0x8a8a90) : pal::goldDark);
            }
        }
        // The clip has to end before the leaf is outlined, or the outer half of the gold line
        // would be cut away.
        c.popClip();
        c.stroke(leaf, 2.5f, off ? rgb(0x8a8a90) : pal::gold);
        // From here to the end of the lambda this name hides the plate() function. The ellipse is
        // dark and half transparent so that the number stands out while the wood still shows.
        Path plate;  // where the number goes
        plate.ellipse(60, 27 + dy, 14, 12);
        c.fill(plate, rgb(0x1a1014, 0.55f));
        if (off) {  // a padlock: the level is not open yet
            // The padlock leaves out dy, which is 0 whenever the state is Off. Grey over wider ink
            // leaves a dark rim of 1.25 on both sides of the shackle, and the body is drawn last
            // to cover its ends at y = 68.
            Path sk;
            sk.moveTo(52, 68).lineTo(52, 62).quadTo(52, 54, 60, 54).quadTo(68, 54, 68, 62).lineTo(68, 68);
            c.stroke(sk, 5.f, pal::ink, false);
            c.stroke(sk, 2.5f, rgb(0xb0b0b4), false);
            Path body;
            body.roundRect(47, 66, 26, 20, 4);
            c.part(body, rgb(0x9a9aa0), pal::ink, 1.6f, 2.f);
        } else {  // the ring of the handle
            Path ring;
            // The handle spans y = 66.5 to 75.5, between the iron bands that end at 58 and begin
            // at 86.
            ring.circle(80, 71 + dy, 4.5f);
            c.stroke(ring, 3.f, pal::ink);
            c.stroke(ring, 1.6f, pal::gold);
        }
    };
    loose("btnLevUp1.png", 120, 120, [=](Canvas& c) { levelButton(c, State::Up); });
    loose("btnLevDown1.png", 120, 120, [=](Canvas& c) { levelButton(c, State::Down); });
    loose("btnLevDsb1.png", 120, 120, [=](Canvas& c) { levelButton(c, State::Off); });

    auto back = [](Canvas& c, Color col) {
        Path a;
        a.moveTo(14, -10)
            .quadTo(14, -18, 4, -18)
            .lineTo(-6, -18)
            .lineTo(-6, -26)
            .lineTo(-20, -12)
            .lineTo(-6, 2)
            .lineTo(-6, -6)
            .lineTo(2, -6)
            .quadTo(4, -6, 4, -2)
            .lineTo(4, 16)
            .lineTo(14, 16);
        // The arrow spans -20 to 14 by -26 to 16, so its middle is (-3, -5), and the shift brings
        // it to (-1, -1), close to the button's centre. It is not undone here because gemButton
        // restores the canvas after the symbol.
        c.translate(2, 4);
        c.stroke(a, 3.f, pal::ink);
        c.fill(a, col);
    };
    loose("btnReturn.png", 80, 80, [=](Canvas& c) { gemButton(c, rgb(0x8a3a9a), State::Up, back); });
    loose("btnReturn_s.png", 80, 80, [=](Canvas& c) { gemButton(c, rgb(0x8a3a9a), State::Down, back); });
    auto arrowBtn = [](bool left, State s) {
        // Returns a painter that outlives this call, so left and s must be captured by value;
        // references to them would dangle as soon as arrowBtn returned.
        return [=](Canvas& c) {
            gemButton(c, rgb(0x2a8a8a), s, [left](Canvas& c, Color col) { arrowSymbol(c, col, left); });
        };
    };
    loose("leftex.png", 80, 80, arrowBtn(true, State::Up));
    loose("leftexd.png", 80, 80, arrowBtn(true, State::Down));
    loose("rightex.png", 80, 80, arrowBtn(false, State::Up));
    loose("rightexd.png", 80, 80, arrowBtn(false, State::Down));

    // The four covers show the golden goods at twice the size of the 36-point icons. Their names
    // differ from those of the icons only in letter case: armorEx.png is the icon and armorex.png
    // the cover.
    loose("armorex.png", 120, 120, [](Canvas& c) {
        cover(
            c, [](Canvas& c) { drawArmor(c, 26, 26, 2.f, pal::gold); }, pal::torch);
    });
    loose("bootsex.png", 120, 120, [](Canvas& c) {
        cover(
            c, [](Canvas& c) { drawBoots(c, 26, 28, 2.f, pal::gold); }, pal::torch);
    });
    loose("helmetex.png", 120, 120, [](Canvas& c) {
        cover(
            c, [](Canvas& c) { drawHelmet(c, 26, 30, 2.f, pal::gold); }, pal::torch);
    });
    loose("knifeex.png", 120, 120, [](Canvas& c) {
        cover(
            c, [](Canvas& c) { drawKnifeIcon(c, 26, 26, 2.f); }, pal::gold);
    });

    // Backgrounds: scaled by the game to the whole screen, so soft and dark.
    // The menus' hall, drawn at the design size so it stays crisp when stretched to the screen:
    // a moonlit window between two torches, banners, a flagged floor; calm in the middle where
    // the menus sit.
    loose("Tiles/45/bk1_256.png", 1136, 640, [](Canvas& c) {
        drawWall(c, 0, 0, 1136, 640, rgb(0x4a3e50), 3, 90);
        // Window.
        Path win;
        win.moveTo(478, 470).lineTo(478, 190).quadTo(478, 90, 568, 90).quadTo(658, 90, 658, 190).lineTo(658, 470);
        // Two strokes and a fill build the frame from the outside in: the 22-wide ink reaches 11
        // beyond the opening and the 16-wide stone 8, leaving 3 of ink as the outline. The sky
        // then covers the inner halves.
        c.stroke(win, 22.f, pal::ink);
        c.stroke(win, 16.f, rgb(0x6a6070));
        c.fill(win, linear({0, 90}, rgb(0x101a3a), {0, 470}, rgb(0x2a3a6a)));
        c.pushClip(win);
        for (int i = 0; i < 40; ++i) {
            // The second argument differs for x, y, size and brightness, so that a star's four
            // values are not tied to one another. The clip drops stars that land in the corners
            // beside the arch.
            float x = 480 + hash01(i, 1) * 176, y = 95 + hash01(i, 2) * 360;
            Path st;
            st.circle(x, y, 0.8f + hash01(i, 3) * 1.2f);
            c.fill(st, rgb(0xffffff, 0.4f + 0.5f * hash01(i, 4)));
        }
        glow(c, 600, 170, 60, rgb(0xd8e0ff), 0.5f);
        Path moon;
        moon.circle(600, 170, 22);
        c.fill(moon, radial({592, 162}, 26, rgb(0xfffff0), rgb(0xd8d8c0)));
        Path bars;
        // Painted after the moon so that they cross in front of it. They are centred on the
        // window: 564 to 572 around x = 568, and 276 to 284 around y = 280.
        bars.rect(564, 90, 8, 380);
        bars.rect(478, 276, 180, 8);
        c.fill(bars, pal::ink);
        c.popClip();
        Path sill;
        sill.roundRect(462, 466, 212, 18, 4);
        c.part(sill, rgb(0x6a6070), pal::ink, 2.f, 3.f);
        // Moonlight falling on the floor.
        Path beam;
        beam.polygon({{478, 470}, {658, 470}, {760, 640}, {400, 640}});
        c.fill(beam, linear({0, 470}, rgb(0xb8c8ff, 0.18f), {0, 640}, rgb(0xb8c8ff, 0.02f)));
        // Banners and torches.
        for (int side = 0; side < 2; ++side) {
            float bx = side ? 846 : 230;
            Path rod;
            rod.roundRect(bx - 60, 80, 120, 8, 3);
            c.part(rod, pal::gold, pal::ink, 2.f, 1.f);
            Path cloth;
            cloth.moveTo(bx - 50, 88).lineTo(bx + 50, 88).lineTo(bx + 50, 330).lineTo(bx, 290).lineTo(bx - 50, 330);
            c.part(cloth, rgb(0x7a1626), pal::ink, 2.5f, 6.f);
            Path trim;
            // At 42 points from the middle the slanted hem lies at about y = 324, so the gold
            // trim, ending at 318, stays on the cloth.
            trim.moveTo(bx - 42, 88).lineTo(bx - 42, 318).moveTo(bx + 42, 88).lineTo(bx + 42, 318);
            c.stroke(trim, 3.f, pal::gold, false);
            starBurst(c, bx, 170, 12, 30, 5, pal::gold);
            float tx = side ? 1000 : 136;
            glow(c, tx, 330, 200, pal::torch, 0.45f);
            Path holder;
            holder.polygon({{tx - 14, 360}, {tx + 14, 360}, {tx + 7, 400}, {tx - 7, 400}});
            c.part(holder, pal::woodDark, pal::ink, 2.f, 2.f);
            drawFlame(c, tx, 362, 34, 70, 0.2f + side * 0.5f);
        }
        // Floor of flagstones in perspective.
        Path floor;
        floor.rect(0, 560, 1136, 80);
        c.fill(floor, linear({0, 560}, rgb(0x3a323e), {0, 640}, rgb(0x241e28)));
        Path lines;
        // The lines are 60 apart at the wall and 150 apart at the bottom edge, fanning out from x
        // = 568 as floor joints do in perspective.
        for (int i = -8; i <= 8; ++i) lines.moveTo(568 + i * 60.f, 560).lineTo(568 + i * 150.f, 640);
        // The rows are 25, 27 and 28 high, growing towards the viewer to agree with the fan.
        lines.moveTo(0, 585).lineTo(1136, 585).moveTo(0, 612).lineTo(1136, 612);
        c.stroke(lines, 2.f, rgb(0x140e16, 0.8f), false);
        Path edge;
        // Drawn after the joints to cover their upper ends where the floor meets the wall.
        edge.rect(0, 556, 1136, 6);
        c.fill(edge, rgb(0x6a6070));
        Path vign;
        vign.rect(0, 0, 1136, 640);
        // Painted last so that it darkens everything, the torches included. It is fully clear at
        // (568, 300) and deepens outwards; the lower corners, about 662 away, come close to the
        // full 0.8.
        c.fill(vign, radial({568, 300}, 700, rgb(0, 0), rgb(0x0a0610, 0.8f)));
    });
    // Behind the level door as it opens: rays of golden light; also drawn at the design size.
    loose("bk4_256.png", 1136, 640, [](Canvas& c) {
        const Pt o{568, 300};
        c.fillAll(radial(o, 700, rgb(0x3a2010), rgb(0x0a0608)));
        for (int i = 0; i < 32; ++i) {
            // 0.19635 is a full turn divided by 32. A ray takes 0.08 of that step and the rest
            // stays dark. Its length of 900 exceeds the roughly 662 to the farthest corner, so the
            // ray's outer end is never seen.
            float a = i * 0.19635f;
            Path ray;
            ray.polygon({o,
                         {o.x + std::cos(a) * 900, o.y + std::sin(a) * 900},
                         {o.x + std::cos(a + 0.08f) * 900, o.y + std::sin(a + 0.08f) * 900}});
            c.fill(ray, rgb(0xffc870, 0.07f));
        }
        glow(c, o.x, o.y, 360, pal::gold, 0.35f);
        for (int i = 0; i < 60; ++i) {
            // The angle and radius place sparkles from 80 outwards, leaving the middle free. The
            // 1.4 on x stretches the ring to suit the wide canvas, and sparkles that fall beyond
            // the edges are simply not seen.
            float a = hash01(i, 5) * 6.2832f, r = 80 + hash01(i, 6) * 480;
            sparkle(c, o.x + std::cos(a) * r * 1.4f, o.y + std::sin(a) * r, 2 + 3 * hash01(i, 7), rgb(0xfff0c0, 0.6f));
        }
    });
}

}  // namespace art
