// The tilesets of Tiles/45: castle walls in five colours, stairs, doors, water, scenery, ground,
// and the hidden marker tiles (Meta, Restrict, ai) whose properties the game reads.
// Every pattern repeats every 45 points, so neighbouring tiles join without a seam.
#include <cmath>

#include "Art.h"

namespace art {

// Defined in Smoke.cpp. The parameter types must stay the same in both places, or the calls here
// will not link.
void drawFlame(Canvas& c, float cx, float base, float w, float h, float phase);

// Bricks in rows of a third of `period`, each row shifted by a third of a brick, so the pattern
// repeats after `period` points on both axes. (ox, oy) is where the canvas sits in that pattern.
void drawWall(Canvas& c, int ox, int oy, int w, int h, Color base, uint32_t seed, int period) {
    // A period of 45 gives bricks 22.5 wide and 15 high, so two bricks and three rows fill it
    // exactly.
    const float bw = period / 2.f, bh = period / 3.f;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Sampling at the pixel's centre treats both sides of a brick alike. Pixel (10, 20) of
            // a wall at origin 0 has gy 20.5, so it lies in row 1, is shifted by 7.5 and ends up
            // 18 across and 5.5 down its brick.
            float gx = float(ox + x) + 0.5f, gy = float(oy + y) + 0.5f;
            int row = int(std::floor(gy / bh));
            // C++ gives a negative remainder for a negative row, so 3 is added before the second
            // modulo. The two corrections after fmod do the same for u and v, which lets ox and oy
            // be negative.
            float off = float(((row % 3) + 3) % 3) * bw / 3.f;
            float u = std::fmod(gx + off, bw), v = std::fmod(gy, bh);
            if (u < 0) u += bw;
            if (v < 0) v += bh;
            int col = int(std::floor((gx + off) / bw));
            // Folds the brick's position into 0 to 5, one number for each brick in the period. A
            // brick cut by the right edge therefore gets the same tone as its other half at the
            // left edge of the next tile.
            uint32_t bx = uint32_t(((col % 2) + 2) % 2 + 2 * (((row % 3) + 3) % 3)), by = 0;
            float tone = 0.85f + 0.3f * hash01(bx, by, seed);
            // Passing period to the noise ties the grain to the same repeat as the bricks. The two
            // seeds keep the two layers from being copies of each other.
            float n = tileNoise(gx, gy, 5, period, seed) * 0.6f + tileNoise(gx, gy, 9, period * 1, seed + 1) * 0.4f;
            Color k = shade(base, tone * (0.8f + 0.35f * n));
            // Bevel: light on the upper left of each brick, shadow lower right, dark mortar.
            float m = 1.6f;
            // The order of these tests matters: mortar wins over the bevel, and light wins over
            // shadow where they meet at a corner. Mortar is shaded from base, not from k, so it
            // stays even from brick to brick.
            if (u < m || v < m) {
                k = shade(base, 0.35f);
            } else if (v < m + 1.5f || u < m + 1.5f) {
                k = shade(k, 1.12f);
            } else if (v > bh - 2.f || u > bw - 2.f) {
                k = shade(k, 0.75f);
            }
            c.set(x, y, k);
        }
}

namespace {
// ledge measures by this while other drawings here write 45 outright, so the two must agree.
constexpr float T = kTile;

// The order matches the names in wallTiles and fixes the tile numbers: blue is entry 2, so its
// tiles are 12 to 17.
Color kWallColours[5] = {rgb(0x7a7078), rgb(0x5e7a56), rgb(0x56688e), rgb(0x6e5686), rgb(0x8e4c44)};

// Everything spans the full width with no side edges, so ledges in a row read as one slab. It
// covers y 0 to 11 and leaves the rest alone, which lets it go over bricks or stand by itself.
void ledge(Canvas& c, Color base) {
    // The walkable top: a slab lit by the torches from above.
    Path slab;
    slab.rect(0, 0, T, 9);
    c.fill(slab, linear({0, 0}, shade(base, 1.35f), {0, 9}, shade(base, 0.8f)));
    Path lip;
    lip.rect(0, 9, T, 2);
    c.fill(lip, rgb(0x140c10, 0.85f));
    Path hl;
    hl.rect(0, 0, T, 1.5f);
    c.fill(hl, rgb(0xfff0d0, 0.5f));
    for (int i = 0; i < 3; ++i) {  // joints of the slab, 15 apart so neighbours continue them
        Path j;
        // The joints lie at x 7, 22 and 37, and the neighbour's first at 45 + 7 = 52. They start
        // below the highlight so that its line stays unbroken.
        j.rect(i * 15.f + 7, 1.5f, 1, 7.5f);
        c.fill(j, shade(base, 0.55f));
    }
}

// Draws both a crack and moss. The crack is the same in each colour; the seed moves and sizes only
// the moss.
void mossOrCracks(Canvas& c, Color base, uint32_t seed) {
    Path crack;
    crack.moveTo(10, 16).lineTo(16, 24).lineTo(14, 31).lineTo(21, 38);
    c.stroke(crack, 1.2f, shade(base, 0.3f), false);
    for (int i = 0; i < 6; ++i) {
        Path m;
        // With hashes from 0 to 1 the centres stay within x 5 to 40 and y 36 to 39, and the radius
        // is at most 4, so no blob is cut at an edge.
        m.circle(5 + hash01(seed, i) * 35, 36 + hash01(seed, i, 1) * 3, 2 + hash01(seed, i, 2) * 2);  // inside the tile
        c.fill(m, rgb(0x4a7a2a, 0.8f));
    }
}

// Pushes six tiles per colour, always in the same order, so a tile's number is 6 * colour +
// variant. Insert or reorder variants and the indexes used in Preview.cpp shift too.
std::vector<Tile> wallTiles() {
    static const char* names[5] = {"grey", "green", "blue", "purple", "red"};
    std::vector<Tile> t;
    for (int k = 0; k < 5; ++k) {
        Color b = kWallColours[k];
        // One seed per colour, shared by its brick variants, keeps brick tones and grain running
        // on from a plain block into a floor, worn or torch tile.
        uint32_t seed = 100 + k;
        std::string n = names[k];
        // Capturing by value gives each drawing its own colour and seed, so it does not depend on
        // loop variables that are gone when it is called later.
        t.push_back({[=](Canvas& c) { drawWall(c, 0, 0, 45, 45, b, seed, 45); }, {}, n + " block"});
        t.push_back({[=](Canvas& c) {
                         drawWall(c, 0, 0, 45, 45, b, seed, 45);
                         ledge(c, b);
                     },
                     {},
                     n + " floor"});
        t.push_back({[=](Canvas& c) {
                         drawWall(c, 0, 0, 45, 45, b, seed, 45);
                         mossOrCracks(c, b, seed);
                     },
                     {},
                     n + " worn"});
        // No wall is drawn here, so the space around the slab and brackets stays empty. The
        // brackets start at y 11, right where the ledge's dark lip ends.
        t.push_back({[=](Canvas& c) {  // a thin platform: a slab on brackets
                         ledge(c, b);
                         for (int i = 0; i < 2; ++i) {
                             Path br;
                             float x = i ? 32 : 6;
                             br.polygon({{x, 11}, {x + 7, 11}, {x + 7, 14}, {x + 3.5f, 22}});
                             c.part(br, shade(b, 0.8f), pal::ink, 1.f, 1.f);
                         }
                     },
                     {},
                     n + " ledge"});
        t.push_back({[=](Canvas& c) {  // a column
                         Path p;
                         p.rect(8, 0, 29, 45);
                         c.fill(p, linear({8, 0}, shade(b, 1.25f), {37, 0}, shade(b, 0.55f)));
                         for (int i = 0; i < 3; ++i) {
                             Path f;
                             f.rect(13.f + i * 8, 0, 2, 45);
                             c.fill(f, shade(b, 0.5f));
                         }
                         Path e;
                         // Only the two sides are outlined. A line around the whole shaft would
                         // cross it wherever two column tiles meet.
                         e.moveTo(8, 0).lineTo(8, 45).moveTo(37, 0).lineTo(37, 45);
                         c.stroke(e, 1.5f, rgb(0x140c10), false);
                     },
                     {},
                     n + " column"});
        t.push_back({[=](Canvas& c) {  // a wall with a torch in a bracket
                         drawWall(c, 0, 0, 45, 45, b, seed, 45);
                         glow(c, 22.5f, 22.5f, 22, pal::torch, 0.5f);  // fades out inside the tile
                         Path h;
                         h.polygon({{18, 24}, {27, 24}, {24, 36}, {21, 36}});
                         c.part(h, pal::woodDark, pal::ink, 1.2f, 1.f);
                         // Drawn last so the flame's base at y 25 overlaps the bracket's top at
                         // 24. The tip reaches y 5, and the phase differs per colour: grey leans
                         // right at 0.3, while blue at 0.5 stands upright.
                         drawFlame(c, 22.5f, 25, 12, 20, 0.3f + k * 0.1f);
                     },
                     {},
                     n + " torch"});
    }
    return t;
}

// Rungs sit at y 6, 21 and 36, and the next tile's first at 51, so the spacing of 15 carries on
// down a stacked ladder. The top variant starts its rails at y 6 to leave room for the hooks.
void ladder(Canvas& c, bool top) {
    for (int i = 0; i < 2; ++i) {
        Path rail;
        rail.rect(i ? 32 : 9, top ? 6 : 0, 4, top ? 39 : 45);
        c.part(rail, pal::wood, pal::ink, 1.2f, 1.5f);
    }
    for (int r = 0; r < 3; ++r) {
        Path rung;
        // The rung runs from x 12 to 33 and so overlaps each rail by 1 point, leaving no gap at
        // the joint.
        rung.rect(12, 6 + r * 15.f, 21, 3.5f);
        c.part(rung, shade(pal::wood, 1.1f), pal::ink, 1.f, 1.f);
    }
    if (top) {
        for (int i = 0; i < 2; ++i) {
            Path hook;
            // Each hook starts at y 8, below the rail's upper end at 6, then bends outwards: the
            // left one to x 7, the right one to 38.
            hook.moveTo(i ? 34 : 11, 8).lineTo(i ? 34 : 11, 2).quadTo(i ? 34 : 11, 0, i ? 38 : 7, 0);
            c.stroke(hook, 2.f, pal::steel, false);
        }
    }
}

// Three stone steps of brick, each with a lit tread.
void steps(Canvas& c, bool risingRight) {
    // Step s is 45 - 15s wide and its top lies at 45 - 15(s + 1). Rising right, step 1 covers x 15
    // to 45 and y 15 to 30. Rising left, each step starts at x 0 instead.
    Path all;
    for (int s = 0; s < 3; ++s) all.rect(risingRight ? s * 15.f : 0, 45 - (s + 1) * 15.f, 45 - s * 15.f, 15);
    // The clip cuts the full brick square down to the staircase. It is popped before the edges are
    // stroked, because half of each line lies outside that shape. Brick rows are 15 high, so each
    // step is one row.
    c.pushClip(all);
    drawWall(c, 0, 0, 45, 45, pal::stone, 120, 45);
    c.popClip();
    for (int s = 0; s < 3; ++s) {
        float x = risingRight ? s * 15.f : 0, y = 45 - (s + 1) * 15.f, w = 45 - s * 15.f;
        Path tread;
        tread.rect(x, y, w, 3.5f);
        c.fill(tread, linear({0, y}, shade(pal::stone, 1.45f), {0, y + 3.5f}, shade(pal::stone, 1.05f)));
        Path riser;
        riser.moveTo(risingRight ? x : x + w, y).lineTo(risingRight ? x : x + w, y + 15);
        c.stroke(riser, 1.5f, pal::ink, false);
        Path top;
        top.moveTo(x, y).lineTo(x + w, y);
        c.stroke(top, 1.2f, pal::ink, false);
    }
}

// The list order is the tile number: the room preview takes 0 as plain ladder and 1 as its top.
std::vector<Tile> stairTiles() {
    return {
        {[](Canvas& c) { ladder(c, false); }, {}, "ladder"},
        {[](Canvas& c) { ladder(c, true); }, {}, "ladder top"},
        {[](Canvas& c) { steps(c, true); }, {}, "steps right"},
        {[](Canvas& c) { steps(c, false); }, {}, "steps left"},
        {[](Canvas& c) {  // a rope
             for (int i = 0; i < 9; ++i) {
                 Path k;
                 // Nine strands 5 apart fill the 45 points. Each is 6 high, so it overlaps the one
                 // before by 1 and the rope has no gaps.
                 k.ellipse(22.5f + ((i % 2) ? 1.5f : -1.5f), i * 5.f + 2.5f, 3.5f, 3);
                 c.part(k, rgb(0xc8a060), pal::ink, 0.8f, 1.f);
             }
         },
         {},
         "rope"},
    };
}

std::vector<Tile> doorTiles() {
    // Makes the drawing for either half. Both meet the shared edge at x 4 and 41, so the top
    // placed over the bottom gives one door. The inner function copies top, since the parameter is
    // gone once the outer one returns.
    auto wooden = [](bool top) {
        return [top](Canvas& c) {
            Path d;
            if (top) d.moveTo(4, 45).lineTo(4, 22).quadTo(4, 4, 22.5f, 4).quadTo(41, 4, 41, 22).lineTo(41, 45);
            else d.rect(4, 0, 37, 45);
            c.part(d, pal::wood, pal::ink, 1.6f, 2.f);
            for (int i = 1; i < 4; ++i) {
                Path p;
                // 9.25 is a quarter of the 37 point width, so three lines mark four planks. In the
                // top half they start at y 8, just under the arch, which is at about 5.5 where the
                // outer lines stand.
                p.moveTo(4 + i * 9.25f, top ? 8 : 0).lineTo(4 + i * 9.25f, 45);
                c.stroke(p, 1.f, pal::woodDark, false);
            }
            Path band;
            band.rect(4, top ? 30 : 24, 37, 4);
            c.part(band, pal::steelDark, pal::ink, 1.f, 1.f);
            if (!top) {
                Path ring;
                ring.circle(33, 14, 3.5f);
                c.stroke(ring, 1.6f, pal::gold);
            }
        };
    };
    // The halves mirror each other about the edge they share: the left opening runs from x 20 to
    // 45, the right one from 0 to 25.
    auto archStone = [](bool left) {
        return [left](Canvas& c) {
            drawWall(c, 0, 0, 45, 45, pal::stone, 9, 45);
            Path hole;
            if (left) hole.moveTo(45, 45).lineTo(20, 45).quadTo(20, 22, 45, 20);
            else hole.moveTo(0, 45).lineTo(25, 45).quadTo(25, 22, 0, 20);
            // Stroked before the fill, which then covers the inner half of the line and leaves a
            // rim 2 points wide on the stone.
            c.stroke(hole, 4.f, pal::ink);
            c.fill(hole, rgb(0x120a10));
        };
    };
    return {
        {wooden(true), {}, "door top"},
        {wooden(false), {}, "door bottom"},
        {archStone(true), {}, "arch left"},
        {archStone(false), {}, "arch right"},
        {[](Canvas& c) {
             // The dark ground goes first so it shows between the bars, which stand at x 4, 15, 26
             // and 37 and leave 4 points free on either side.
             c.fillAll(solid(rgb(0x120a10)));
             for (int i = 0; i < 4; ++i) {
                 Path bar;
                 bar.rect(4.f + i * 11, 0, 4, 45);
                 c.part(bar, pal::steel, pal::ink, 1.f, 1.f);
             }
         },
         {},
         "grate"},
    };
}

// The surface line repeats every 45 points, so surface tiles side by side make one wave.
float waveY(float x, int phase) { return 5 + std::sin(x * 0.27925f + phase * 1.57f) * 1.5f; }

// Sets the pixels one by one, then adds glints and, for a surface tile, the wave line. phase
// changes only the wave and the glints, never the body colour.
void waterTile(Canvas& c, bool surface, int phase) {
    for (int y = 0; y < 45; ++y)
        for (int x = 0; x < 45; ++x) {
            // Skipped pixels keep what the canvas held. The test uses the same waveY as the line
            // drawn at the end, so the water's edge and its outline agree.
            if (surface && y + 0.5f < waveY(x + 0.5f, phase)) continue;  // air above the water
            // No gradient and the same noise in every water tile, so they join on every side.
            float n =
                tileNoise(float(x), float(y), 9, 45, 77) * 0.6f + tileNoise(float(x), float(y), 15, 45, 78) * 0.4f;
            Color k = shade(mix(rgb(0x2a6ab8), rgb(0x123a78), 0.45f), 0.85f + n * 0.35f);
            // Set after shading so the whole body has one opacity, which lets what lies behind the
            // water show through a little.
            k.a = 0.85f;
            c.set(x, y, k);
        }
    // Glints well inside the tile tell the variants apart.
    for (int i = 0; i < 3; ++i) {
        // With hashes from 0 to 1 a glint spans at most x 5 to 40. A surface tile starts them at y
        // 14, clear of the wave, which dips no lower than 6.5.
        float gx = 8 + hash01(phase, i, 1) * 29, gy = (surface ? 14 : 8) + hash01(phase, i, 2) * 26;
        Path g;
        g.moveTo(gx - 3, gy).quadTo(gx, gy - 1.5f, gx + 3, gy);
        c.stroke(g, 1.f, rgb(0xcfeaff, 0.5f), false);
    }
    if (surface) {
        Path wave;
        wave.moveTo(0, waveY(0, phase));
        // Runs from x 0 through 45, edge to edge. 45 * 0.27925 is two full turns, so the line ends
        // at its starting height: 5 for phase 0.
        for (int i = 1; i <= 45; ++i) wave.lineTo(float(i), waveY(float(i), phase));
        c.stroke(wave, 1.8f, rgb(0xcfeaff, 0.9f), false);
    }
}

// Surface tiles come first and deep ones after, which the seam preview relies on when it adds 2
// for the lower rows.
std::vector<Tile> waterTiles() {
    return {{[](Canvas& c) { waterTile(c, true, 0); }, {}, "surface"},
            {[](Canvas& c) { waterTile(c, true, 1); }, {}, "surface 2"},
            {[](Canvas& c) { waterTile(c, false, 0); }, {}, "deep"},
            {[](Canvas& c) { waterTile(c, false, 2); }, {}, "deep 2"}};
}

// Scenery for the Background layer: darker than anything the hero can touch.
std::vector<Tile> sceneryTiles() {
    const Color back = rgb(0x3a3040);
    // Nearly every tile below starts with this wall, with the same seed, so the bricks run on
    // behind windows, banners and columns. The others copy it by value and do not depend on this
    // function still running.
    auto wall = [back](Canvas& c) { drawWall(c, 0, 0, 45, 45, back, 200, 45); };
    std::vector<Tile> t;
    t.push_back({wall, {}, "back wall"});
    // Another seed changes brick tones and grain but not the layout, so the mortar lines still
    // meet those of the plain back wall.
    t.push_back({[=](Canvas& c) { drawWall(c, 0, 0, 45, 45, shade(back, 0.85f), 201, 45); }, {}, "back wall dark"});
    t.push_back({[=](Canvas& c) {  // window, upper half: arch with night sky and moon
                     wall(c);
                     Path w;
                     w.moveTo(10, 45).lineTo(10, 22).quadTo(10, 8, 22.5f, 8).quadTo(35, 8, 35, 22).lineTo(35, 45);
                     c.stroke(w, 4.f, pal::ink);
                     // The gradient ends in the colour that "window bottom" starts with, so the
                     // sky passes from one tile to the next without a step. The opening, x 10 to
                     // 35, and the middle bar also line up.
                     c.fill(w, linear({0, 8}, rgb(0x1a2a5a), {0, 45}, rgb(0x2a3a6a)));
                     Path moon;
                     moon.circle(27, 20, 4);
                     c.fill(moon, rgb(0xf0f0d0));
                     Path bar;
                     bar.rect(21.5f, 8, 2, 37);
                     c.fill(bar, pal::ink);
                 },
                 {},
                 "window top"});
    t.push_back({[=](Canvas& c) {
                     wall(c);
                     Path w;
                     w.rect(10, 0, 25, 36);
                     c.stroke(w, 4.f, pal::ink);
                     c.fill(w, linear({0, 0}, rgb(0x2a3a6a), {0, 36}, rgb(0x34447a)));
                     Path bar;
                     bar.rect(21.5f, 0, 2, 36);
                     bar.rect(10, 17, 25, 2);
                     c.fill(bar, pal::ink);
                     Path sill;
                     // Painted after the opening, so it covers the lower half of that outline and
                     // closes the window at y 36.
                     sill.rect(7, 36, 31, 5);
                     c.part(sill, shade(back, 1.3f), pal::ink, 1.f, 1.f);
                 },
                 {},
                 "window bottom"});
    t.push_back({[=](Canvas& c) {  // banner, upper half
                     wall(c);
                     Path rod;
                     rod.rect(6, 4, 33, 3);
                     c.part(rod, pal::gold, pal::ink, 1.f, 0.f);
                     Path cloth;
                     // The cloth reaches the tile's lower edge with the same x range, 10 to 35, as
                     // the tile below, so both must be changed together.
                     cloth.rect(10, 7, 25, 38);
                     c.part(cloth, rgb(0x8a1a2a), pal::ink, 1.2f, 2.f);
                     starBurst(c, 22.5f, 26, 3, 7, 5, pal::gold);
                 },
                 {},
                 "banner top"});
    t.push_back({[=](Canvas& c) {
                     wall(c);
                     Path cloth;
                     cloth.moveTo(10, 0).lineTo(35, 0).lineTo(35, 30).lineTo(22.5f, 22).lineTo(10, 30);
                     c.part(cloth, rgb(0x8a1a2a), pal::ink, 1.2f, 2.f);
                     Path trim;
                     // The gold lines stop at y 26. The slanted hem is at about 28.7 where they
                     // run, so they end inside the cloth.
                     trim.moveTo(12, 0).lineTo(12, 26).moveTo(33, 0).lineTo(33, 26);
                     c.stroke(trim, 1.f, pal::gold, false);
                 },
                 {},
                 "banner bottom"});
    t.push_back({[=](Canvas& c) {  // torch on the back wall
                     wall(c);
                     glow(c, 22.5f, 22.5f, 22, pal::torch, 0.55f);  // fades out inside the tile
                     Path h;
                     h.polygon({{18, 24}, {27, 24}, {24, 38}, {21, 38}});
                     c.part(h, pal::woodDark, pal::ink, 1.2f, 1.f);
                     // Uses the same flame size as the coloured wall torches, but phase 0.6 makes
                     // it lean left by about 2.5 points.
                     drawFlame(c, 22.5f, 25, 12, 20, 0.6f);
                 },
                 {},
                 "torch"});
    t.push_back({[=](Canvas& c) {  // hanging chains
                     wall(c);
                     for (int k = 0; k < 2; ++k)
                         for (int i = 0; i < 5; ++i) {
                             Path l;
                             // Links are 10 high but only 9 apart, so they overlap by 1. Five
                             // steps of 9 make 45, which lets a chain carry on into the tile
                             // below.
                             l.roundRect(k ? 28 : 12, i * 9.f, 5, 10, 2.5f);
                             // The wide dark stroke goes under the narrow steel one and leaves a
                             // thin outline of 0.6 on either side.
                             c.stroke(l, 2.4f, pal::ink);
                             c.stroke(l, 1.2f, pal::steelDark);
                         }
                 },
                 {},
                 "chains"});
    t.push_back({[=](Canvas& c) {  // cobweb in the corner
                     wall(c);
                     Path web;
                     for (int i = 0; i < 5; ++i) {
                         // 0.3927 is an eighth of pi, so five threads fan out over a quarter turn,
                         // from the top edge to the left edge.
                         float a = i * 0.3927f;
                         web.moveTo(0, 0).lineTo(std::cos(a) * 40, std::sin(a) * 40);
                     }
                     // Straight pieces join the same five angles at distances 11, 22 and 33,
                     // inside the threads' length of 40.
                     for (int r = 1; r <= 3; ++r) {
                         web.moveTo(r * 11.f, 0);
                         for (int i = 1; i <= 4; ++i) {
                             float a = i * 0.3927f;
                             web.lineTo(std::cos(a) * r * 11, std::sin(a) * r * 11);
                         }
                     }
                     c.stroke(web, 0.8f, rgb(0xe0e0e8, 0.6f), false);
                 },
                 {},
                 "cobweb"});
    t.push_back({[=](Canvas& c) {  // a niche with a skull
                     wall(c);
                     Path n;
                     n.moveTo(9, 40).lineTo(9, 20).quadTo(9, 8, 22.5f, 8).quadTo(36, 8, 36, 20).lineTo(36, 40);
                     c.stroke(n, 3.f, pal::ink);
                     c.fill(n, rgb(0x1a1220));
                     Path s;
                     // The skull's lowest point is y 37, a little above the niche's floor at 40.
                     s.circle(22.5f, 30, 7);
                     c.part(s, shade(pal::bone, 0.8f), pal::ink, 1.f, 1.5f);
                     Path e;
                     e.circle(20, 29, 1.6f);
                     e.circle(25, 29, 1.6f);
                     c.fill(e, pal::ink);
                 },
                 {},
                 "skull niche"});
    t.push_back({[=](Canvas& c) {  // back column
                     wall(c);
                     Path p;
                     // Narrower than the front column, 23 points against 29, and outlined only at
                     // the sides so that stacked tiles join.
                     p.rect(11, 0, 23, 45);
                     c.fill(p, linear({11, 0}, shade(back, 1.3f), {34, 0}, shade(back, 0.6f)));
                     Path e;
                     e.moveTo(11, 0).lineTo(11, 45).moveTo(34, 0).lineTo(34, 45);
                     c.stroke(e, 1.2f, pal::ink, false);
                 },
                 {},
                 "back column"});
    t.push_back({[=](Canvas& c) {  // a barrel
                     wall(c);
                     Path b;
                     // The control points at x 7 and 38 pull the sides out to 9 and 36 at the
                     // widest, which is the span of the hoops. The base touches the tile's lower
                     // edge, so the barrel belongs in the row right above a floor.
                     b.moveTo(11, 45).quadTo(7, 30, 11, 14).lineTo(34, 14).quadTo(38, 30, 34, 45);
                     c.part(b, pal::wood, pal::ink, 1.4f, 2.f);
                     for (int i = 0; i < 2; ++i) {
                         Path hoop;
                         hoop.rect(9, 20.f + i * 16, 27, 3);
                         c.fill(hoop, pal::steelDark);
                     }
                 },
                 {},
                 "barrel"});
    return t;
}

std::vector<Tile> groundTiles() {
    // Shared by "earth" and "earth top", so both show the same grain and stones. The hashes take
    // fixed numbers, which makes each run draw the same picture.
    auto earth = [](Canvas& c) {
        for (int y = 0; y < 45; ++y)
            for (int x = 0; x < 45; ++x) {
                float n = tileNoise(x, y, 5, 45, 300) * 0.5f + tileNoise(x, y, 15, 45, 301) * 0.5f;
                c.set(x, y, shade(rgb(0x5a4432), 0.65f + 0.5f * n));
            }
        for (int i = 0; i < 5; ++i) {
            Path p;
            // With hashes from 0 to 1 a stone's centre stays within x 5 to 40 and its half width
            // is at most 5, so it can touch a side edge but not cross it.
            float x = 5 + hash01(i, 1) * 35, y = 8 + hash01(i, 2) * 32;
            p.ellipse(x, y, 3 + hash01(i, 3) * 2, 2 + hash01(i, 4));
            c.part(p, rgb(0x7a6a5a), pal::ink, 0.8f, 1.f);
        }
    };
    return {
        {earth, {}, "earth"},
        {[=](Canvas& c) {
             // Earth goes first because the moss lies over it, and a stone can reach up to y 5,
             // into the moss.
             earth(c);
             Path moss;
             moss.moveTo(0, 0).lineTo(45, 0).lineTo(45, 6);
             // Walks back from right to left in steps of 5, with the lower edge switching between
             // 6 and 9 deep. The gradient ends at 9 to match the deepest teeth.
             for (int i = 9; i >= 0; --i) moss.lineTo(i * 5.f, 6 + ((i % 2) ? 3.f : 0.f));
             c.fill(moss, linear({0, 0}, rgb(0x6aa03a), {0, 9}, rgb(0x3a6a2a)));
         },
         {},
         "earth top"},
        {[](Canvas& c) {
             drawWall(c, 0, 0, 45, 45, rgb(0x4a4450), 310, 45);
             Path rubble;
             // Centres are 7.5 apart and a radius is at least 4, so the stones overlap into one
             // heap. They form a single path, so they are shaded and outlined together.
             for (int i = 0; i < 6; ++i) rubble.circle(4 + i * 7.5f, 42, 4 + hash01(i, 9) * 2);
             c.part(rubble, rgb(0x5a5460), pal::ink, 1.f, 1.5f);
         },
         {},
         "rubble"},
        {[](Canvas& c) {
             for (int y = 0; y < 45; ++y)
                 for (int x = 0; x < 45; ++x) {
                     float n = tileNoise(x, y, 9, 45, 320);
                     c.set(x, y, shade(rgb(0x2a2230), 0.7f + 0.5f * n));
                 }
         },
         {},
         "dark rock"},
    };
}

// Marker tiles: hidden in the game, drawn to read at a glance in the level editor.
void marker(Canvas& c, Color col) {
    // The outline is 2 wide and centred 1 point inside the tile, so it fills the border exactly
    // without spilling over. The fill is half clear so that tiles behind the marker stay readable.
    Path b;
    b.rect(1, 1, 43, 43);
    c.fill(b, Color{col.r, col.g, col.b, 0.45f});
    c.stroke(b, 2.f, col);
}
// The shape points up from the origin, so moving to the tile's centre and then turning gives the
// direction. With len 19 the tip ends 3.5 points from the edge; len must exceed the 6 points of
// the head.
void arrow(Canvas& c, float deg, float len) {
    c.save();
    c.translate(22.5f, 22.5f);
    c.rotate(deg);
    Path a;
    a.polygon({{-1.5f, 0}, {1.5f, 0}, {1.5f, -len + 6}, {5, -len + 6}, {0, -len}, {-5, -len + 6}, {-1.5f, -len + 6}});
    c.stroke(a, 2.f, pal::ink);
    c.fill(a, rgb(0xffffff));
    // Without this the move and turn would add up from one arrow to the next when a marker draws
    // several.
    c.restore();
}
void jumpArrow(Canvas& c, bool left) {
    Path p;
    // k mirrors each x about the centre line: the arc starts at 8.5 and lands at 36.5 for a jump
    // to the right, and the other way round to the left.
    float k = left ? -1.f : 1.f;
    p.moveTo(22.5f - 14 * k, 36).quadTo(22.5f, -2, 22.5f + 14 * k, 30);
    c.stroke(p, 4.f, pal::ink, false);
    c.stroke(p, 2.f, rgb(0xffffff), false);
    Path h;
    h.polygon({{22.5f + 14 * k, 36}, {22.5f + 8 * k, 26}, {22.5f + 19 * k, 25}});
    c.fill(h, rgb(0xffffff));
}

std::vector<Tile> metaTiles() {
    // Builds one marker: coloured square, white symbol on top, and a property set to "True". prop
    // is both the property's name and the tile's label, so changing the text changes the data as
    // well as the caption.
    auto t = [](const std::string& prop, Color col, std::function<void(Canvas&)> sym) {
        return Tile{[=](Canvas& c) {
                        marker(c, col);
                        sym(c);
                    },
                    {{prop, "True"}},
                    prop};
    };
    std::vector<Tile> v;
    v.push_back(t("Wall", rgb(0xe04040), [](Canvas& c) {
        Path x;
        x.moveTo(6, 6).lineTo(39, 39).moveTo(39, 6).lineTo(6, 39);
        c.stroke(x, 3.f, rgb(0xffffff), false);
    }));
    v.push_back(t("Stair", rgb(0x40c050), [](Canvas& c) {
        Path l;
        l.moveTo(14, 4).lineTo(14, 41).moveTo(31, 4).lineTo(31, 41);
        // Rungs at y 9, 18, 27 and 36 keep to the 9 point step across the seam, since the next
        // tile's first is at 54.
        for (int i = 0; i < 4; ++i) l.moveTo(14, 9 + i * 9.f).lineTo(31, 9 + i * 9.f);
        c.stroke(l, 2.5f, rgb(0xffffff), false);
    }));
    v.push_back(t("StairBegin", rgb(0xa0d040), [](Canvas& c) {
        Path l;
        l.moveTo(14, 22)
            .lineTo(14, 41)
            .moveTo(31, 22)
            .lineTo(31, 41)
            .moveTo(14, 27)
            .lineTo(31, 27)
            .moveTo(14, 36)
            .lineTo(31, 36);
        c.stroke(l, 2.5f, rgb(0xffffff), false);
        Path top;
        top.rect(6, 8, 33, 5);
        c.fill(top, rgb(0xffffff));
    }));
    v.push_back(t("Sea", rgb(0x4080f0), [](Canvas& c) {
        for (int r = 0; r < 3; ++r) {
            Path w;
            w.moveTo(5, 12 + r * 10.f);
            // Odd points are lifted by 3, which turns each of the three lines into a zigzag ending
            // at x 40, as far from the right edge as it starts from the left.
            for (int i = 1; i <= 7; ++i) w.lineTo(5 + i * 5.f, 12 + r * 10.f + ((i % 2) ? -3.f : 0.f));
            c.stroke(w, 2.f, rgb(0xffffff), false);
        }
    }));
    v.push_back(t("Restrict", rgb(0xf0a020), [](Canvas& c) {
        Path r;
        r.circle(22.5f, 22.5f, 14);
        c.stroke(r, 3.f, rgb(0xffffff));
        Path bar;
        bar.moveTo(13, 32).lineTo(32, 13);
        c.stroke(bar, 3.f, rgb(0xffffff), false);
    }));
    // Guardian path markers, one tile per property, arrows for the directions allowed.
    struct Ai {
        const char* name;
        std::vector<float> dirs;  // degrees: 0 up, 90 right, 180 down, 270 left
        int jump;                 // 0 none, -1 left, 1 right
    };
    // Each row becomes one tile after the five markers above, so the first, "L", is number 5.
    // Adding a row in the middle renumbers those that follow.
    const Ai ais[] = {{"L", {270}, 0},
                      {"R", {90}, 0},
                      {"U", {0}, 0},
                      {"D", {180}, 0},
                      {"L_U", {270, 0}, 0},
                      {"L_D", {270, 180}, 0},
                      {"R_U", {90, 0}, 0},
                      {"R_D", {90, 180}, 0},
                      {"L_R_U_D", {270, 90, 0, 180}, 0},
                      {"L_R_U", {270, 90, 0}, 0},
                      {"L_R_D", {270, 90, 180}, 0},
                      {"L_R", {270, 90}, 0},
                      {"U_D", {0, 180}, 0},
                      {"L_J", {}, -1},
                      {"R_J", {}, 1}};
    for (const Ai& a : ais) {
        // A lambda cannot capture a struct member by name, so the fields are copied into locals.
        // The drawing then owns its list of directions and outlives this table.
        std::vector<float> dirs = a.dirs;
        int jump = a.jump;
        v.push_back(t(a.name, rgb(0xb050e0), [dirs, jump](Canvas& c) {
            // The jump markers have no directions, so the loop draws nothing for them and only the
            // arc appears. "L_R_U_D" draws four arrows from the same centre.
            for (float d : dirs) arrow(c, d, 19);
            if (jump) jumpArrow(c, jump < 0);
        }));
    }
    return v;
}
}  // namespace

// The set names and the order within each list are what Preview.cpp refers to. The number beside a
// list divides its length evenly: 30 walls by 6, 12 scenery tiles by 6, 20 markers by 5.
void addTiles() {
    tileset("walls", 6, wallTiles());
    tileset("stairs", 5, stairTiles());
    tileset("doors", 5, doorTiles());
    tileset("water", 4, waterTiles());
    tileset("scenery", 6, sceneryTiles());
    tileset("ground", 4, groundTiles());
    tileset("meta", 5, metaTiles());
}

}  // namespace art
