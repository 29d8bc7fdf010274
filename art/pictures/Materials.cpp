// The level looks: one tileset per material (Tiles/45/<name>.png), each holding everything a level
// of that material draws: its solid face with every edge variant, its back wall with the shadows
// walls cast on it, its decorations, its ladder, its water and its earth. Every face pattern repeats
// every 45 points and the variants differ only well inside a tile, so neighbours never show a seam.
// The tile order is fixed (see kinds below); tools/levelc places the tiles by it.
#include <algorithm>
#include <cmath>

#include "Art.h"

namespace art {

// Builds a complete tileset for each of six level looks out of one recipe. A look is a Material: a
// bundle of colours and drawing functions filled in by cellar, well, halls, forge, catacombs or
// caves. materialTiles turns it into 73 tiles at fixed indexes, layering a face or back wall
// filled pixel by pixel, then shadows, then details. The tiles keep references to their Material,
// so addMaterials holds the materials in static storage and passes each finished list to tileset.
void drawFlame(Canvas& c, float cx, float base, float w, float h, float phase);

namespace {

constexpr float T = kTile;

// ---- shared pieces ---------------------------------------------------------------------------

// Stones in `rows` rows of `perRow` stones per 45 points, row r shifted by r * shift of a stone.
struct Masonry {
    // A tile holds whole numbers of rows and stones, which is what lets the pattern repeat at its
    // edges. Both must be above zero, because masonry divides by them.
    int rows, perRow;
    // The shift is a fraction of a stone's width, so 0.5 gives a running bond. The mortar width
    // and the corner radius are in points.
    float shift, mortar, round;
    Color face, joint;
    // These are the tone difference between one stone and another, and the grain within a stone.
    float toneSpread, roughness;
    uint32_t seed;
};

// Returns the colour at one point of the wall. It finds the stone the point falls in, measures how
// far the point lies from that stone's rounded edge, and then picks joint, rim or face by that
// distance. Stone numbers wrap around the tile, so both halves of a stone cut by the tile's edge
// get the same tone.
Color masonry(const Masonry& m, float gx, float gy) {
    const float bh = T / float(m.rows), bw = T / float(m.perRow);
    const int row = int(std::floor(gy / bh));
    // The double remainder keeps the index in range for negative rows as well: row -1 of 2 becomes
    // 1, where a plain remainder would give -1.
    const int r = ((row % m.rows) + m.rows) % m.rows;
    // With two stones per row and a shift of 0.5, row 0 starts at 0 and row 1 is moved by 11.25 of
    // a stone's 22.5 points.
    const float off = std::fmod(float(r) * m.shift, 1.f) * bw;
    const float sx = gx + off;
    const int col = int(std::floor(sx / bw));
    // In that shifted row the point x = 44 lies in column 2 and x = 0 in column 0. Both wrap to
    // stone 0, so the stone cut by the edge has one tone on both sides of the seam.
    const int cidx = ((col % m.perRow) + m.perRow) % m.perRow;
    float u = sx - float(col) * bw, v = gy - float(row) * bh;
    // Distance inside a rounded stone; the joint fills what lies outside it.
    float qx = std::fabs(u - bw / 2) - (bw / 2 - m.round - m.mortar / 2);
    // Signed distance to a rounded box: below zero inside the stone, above zero in the joint. In
    // the middle of a side it reaches half the mortar width at the cell's edge, and the
    // neighbouring stone supplies the other half.
    float qy = std::fabs(v - bh / 2) - (bh / 2 - m.round - m.mortar / 2);
    float out = std::hypot(std::max(qx, 0.f), std::max(qy, 0.f)) + std::min(std::max(qx, qy), 0.f) - m.round;
    // Two noise sizes are blended for broad and fine grain. They use different seeds so that their
    // patterns do not line up.
    const float n = tileNoise(gx, gy, 5, 45, m.seed) * 0.55f + tileNoise(gx, gy, 3, 45, m.seed + 7) * 0.45f;
    if (out > 0) return shade(m.joint, 0.8f + 0.4f * n);
    // A hash of 0.5 leaves the face colour as it is. With a spread of 0.3, a hash of 1 brightens
    // the stone to 1.15.
    float tone = 1.f + m.toneSpread * (hash01(uint32_t(cidx), uint32_t(r), m.seed) - 0.5f);
    Color k = shade(m.face, tone * (1.f - m.roughness / 2 + m.roughness * n));
    // Lit from the upper left: a bright rim there, a dark rim on the lower right.
    float du = u - m.mortar / 2, dv = v - m.mortar / 2;
    // These are the distances to the right and lower edges, as du and dv are to the left and upper
    // ones. Comparing the pairs tells which side of the stone a rim pixel belongs to.
    float eu = bw - m.mortar / 2 - u, ev = bh - m.mortar / 2 - v;
    // The bright test comes first, so a corner where a lit side meets a dark one goes to the
    // light.
    if (-out < 1.6f && ((dv < ev && dv < 3.f) || (du < eu && du < 3.f))) k = shade(k, 1.22f);
    else if (-out < 2.f) k = shade(k, 0.7f);
    return k;
}

// The back wall is masonry too, but flatter than what the hero stands on, so the rooms read first.
Color flatter(Color k, Color base) { return mix(k, base, 0.35f); }

// Fills the tile by asking f for a colour at the centre of each pixel, hence the half-point
// offset. It covers the full 45 by 45, so it has to run before anything that should lie on top.
void fillPixels(Canvas& c, const std::function<Color(float, float)>& f) {
    for (int y = 0; y < 45; ++y)
        for (int x = 0; x < 45; ++x) c.set(x, y, f(float(x) + 0.5f, float(y) + 0.5f));
}

// Thin lines where a noise crosses its middle: veins and roots that repeat every 45 points.
float vein(float x, float y, int cell, uint32_t seed, float width) {
    float n = tileNoise(x, y, cell, 45, seed);
    // The result is 1 where the noise is exactly 0.5 and falls to 0 at a distance of width from
    // it. With a width of 0.05, a noise of 0.52 gives 0.6. The width must not be zero.
    return std::clamp(1.f - std::fabs(n - 0.5f) / width, 0.f, 1.f);
}

// Darkens the sides of a back wall tile that touch solid cells, each band fading to nothing inside
// the tile. Where two bands meet in a corner both are painted, so the corner is darker than either
// side.
void shadowBand(Canvas& c, bool top, bool left, bool right, float strength) {
    if (top) {
        Path p;
        p.rect(0, 0, T, 16);
        c.fill(p, linear({0, 0}, rgb(0x000000, strength), {0, 16}, rgb(0x000000, 0)));
    }
    if (left) {
        Path p;
        // The left band is narrower and weaker than the right one, 12 points at 80 percent against
        // 14 at full strength.
        p.rect(0, 0, 12, T);
        c.fill(p, linear({0, 0}, rgb(0x000000, strength * 0.8f), {12, 0}, rgb(0x000000, 0)));
    }
    if (right) {
        Path p;
        p.rect(T - 14, 0, 14, T);
        c.fill(p, linear({T, 0}, rgb(0x000000, strength), {T - 14, 0}, rgb(0x000000, 0)));
    }
}

// Draws links from y0 downwards. Callers start at -2 so that the tile's top edge cuts the first
// link and the chain seems to come out of the ceiling.
void chainDown(Canvas& c, float x, float y0, float y1, Color metal) {
    metal = mix(metal, pal::steel, 0.45f);  // iron caught by the light, or it is lost on the dark wall
    // Links are 8 long but 7 apart, so they overlap by 1. The last one may pass y1: from -2 to 12
    // there are links at -2 and 5, and the chain ends at 13.
    for (float y = y0; y < y1; y += 7) {
        Path l;
        l.roundRect(x - 2.5f, y, 5, 8, 2.5f);
        c.stroke(l, 2.6f, pal::ink);
        c.stroke(l, 1.3f, metal);
    }
}

// The web hangs from the tile's upper left corner, so it fits a corner tile whose wall is on the
// left. The right-hand corner gets it by mirroring.
void cobweb(Canvas& c, Color silk) {
    Path web;
    for (int i = 0; i < 5; ++i) {
        // The step is an eighth of a half circle, so the five spokes stand at 0, 22.5, 45, 67.5
        // and 90 degrees and fill the corner's right angle.
        float a = i * 0.3927f;
        web.moveTo(0, 0).lineTo(std::cos(a) * 38, std::sin(a) * 38);
    }
    for (int r = 1; r <= 3; ++r) {
        web.moveTo(r * 10.f, 0);
        for (int i = 1; i <= 4; ++i) {
            float a = i * 0.3927f;
            // The odd spokes catch the threads 10 percent closer in: the first ring lies at 10 on
            // the even spokes and at 9 on the odd ones, so the threads look slack instead of
            // round.
            float rr = r * 10.f * (i % 2 ? 0.9f : 1.f);
            web.lineTo(std::cos(a) * rr, std::sin(a) * rr);
        }
    }
    c.stroke(web, 0.9f, silk, false);
}

// The glow goes first, behind the torch. The flame goes last, and its base at 26 sits just below
// the holder's top edge at 25, so no gap opens between them.
void wallTorch(Canvas& c, Color bracket, Color light, float phase) {
    glow(c, 22.5f, 20, 22, light, 0.55f);  // fades out inside the tile
    Path h;
    h.polygon({{17, 25}, {28, 25}, {24.5f, 38}, {20.5f, 38}});
    c.part(h, bracket, pal::ink, 1.2f, 1.f);
    Path plate;
    plate.rect(19, 34, 7, 7);
    c.part(plate, shade(bracket, 0.8f), pal::ink, 1.f, 1.f);
    drawFlame(c, 22.5f, 26, 12, 20, phase);
}

// Draws three mushrooms standing on the tile's lower edge. Place, height and cap size come from
// hashes of the seed, so one seed gives the same group each time.
void mushrooms(Canvas& c, Color cap, Color stem, bool glowing, uint32_t seed) {
    for (int i = 0; i < 3; ++i) {
        float x = 10 + i * 11 + hash01(seed, i) * 5, h = 7 + hash01(seed, i, 1) * 8, r = 4 + hash01(seed, i, 2) * 3;
        if (glowing) glow(c, x, 45 - h, r * 2.6f, cap, 0.45f);
        Path st;
        st.rect(x - 1.3f, 45 - h, 2.6f, h);
        c.part(st, stem, pal::ink, 0.8f, 0.5f);
        Path cp;
        // A curve rises half as far as its control point, so the cap is 0.8 of its radius high:
        // with r = 5 it stands 4 points above the stem.
        cp.moveTo(x - r, 45 - h).quadTo(x, 45 - h - r * 1.6f, x + r, 45 - h).close();
        c.part(cp, cap, pal::ink, 1.f, 1.f);
        Path dot;
        dot.circle(x - r * 0.3f, 45 - h - r * 0.6f, 0.9f);
        c.fill(dot, rgb(0xffffff, 0.7f));
    }
}

// The shaft and the four knobs share one path, so they are painted as a single shape. The two ends
// must differ, because the direction is divided by the distance between them.
void bone(Canvas& c, float x0, float y0, float x1, float y1, Color col, float r = 1.6f) {
    Path p;
    p.capsule(x0, y0, x1, y1, r, r);
    // The vector (nx, ny) is at right angles to the bone and has length r, which puts two knobs
    // side by side at either end. For a level bone they lie straight above and below the shaft.
    float dx = x1 - x0, dy = y1 - y0, l = std::hypot(dx, dy), nx = -dy / l * r, ny = dx / l * r;
    p.circle(x0 + nx, y0 + ny, r * 1.1f).circle(x0 - nx, y0 - ny, r * 1.1f);
    p.circle(x1 + nx, y1 + ny, r * 1.1f).circle(x1 - nx, y1 - ny, r * 1.1f);
    c.part(p, col, pal::ink, 0.9f, 0.8f);
}

// Here y is the middle of the cranium, not of the whole skull. The shape reaches 0.9 r above it
// and, with the jaw, 1.2 r below, so with r = 7 it needs about 6 points above and 8 below.
void skull(Canvas& c, float x, float y, float r, Color col) {
    Path s;
    s.ellipse(x, y, r, r * 0.9f);
    s.roundRect(x - r * 0.55f, y + r * 0.4f, r * 1.1f, r * 0.8f, r * 0.2f);
    c.part(s, col, pal::ink, 1.f, 1.2f);
    Path e;
    e.circle(x - r * 0.38f, y + r * 0.05f, r * 0.26f).circle(x + r * 0.38f, y + r * 0.05f, r * 0.26f);
    e.polygon({{x, y + r * 0.35f}, {x - r * 0.12f, y + r * 0.6f}, {x + r * 0.12f, y + r * 0.6f}});
    c.fill(e, pal::ink);
}

void candle(Canvas& c, float x, float base, float h, float phase) {
    // The flame is 8 high and starts at the candle's top, so the glow 4 above that top is centred
    // on it.
    glow(c, x, base - h - 4, 12, pal::torch, 0.45f);
    Path w;
    w.rect(x - 2.2f, base - h, 4.4f, h);
    c.part(w, rgb(0xf0e6c8), pal::ink, 0.9f, 0.8f);
    drawFlame(c, x, base - h, 4, 8, phase);
}

// Paints one cell of water, with or without a surface. The phase changes nothing but the places of
// the three glints, so tiles of different phases still fit together.
void waterTile(Canvas& c, bool surface, int phase, Color deep, Color light) {
    // One wave for every surface tile, so that any two of them join; the glints tell them apart.
    auto waveY = [](float x) { return 5 + std::sin(x * 0.27925f) * 1.5f; };
    for (int y = 0; y < 45; ++y)
        for (int x = 0; x < 45; ++x) {
            // Pixels above the wave are skipped and keep whatever the canvas held before.
            if (surface && y + 0.5f < waveY(x + 0.5f)) continue;
            float n =
                tileNoise(float(x), float(y), 9, 45, 77) * 0.6f + tileNoise(float(x), float(y), 15, 45, 78) * 0.4f;
            Color k = shade(deep, 0.8f + n * 0.45f);
            // The water is slightly see-through. The alpha is set after shading, on the final
            // colour.
            k.a = 0.86f;
            c.set(x, y, k);
        }
    for (int i = 0; i < 3; ++i) {
        // In a surface tile the glints start at 14 instead of 8, well below the wave's lowest
        // point at 6.5.
        float gx = 8 + hash01(phase, i, 1) * 29, gy = (surface ? 14 : 8) + hash01(phase, i, 2) * 26;
        Path g;
        g.moveTo(gx - 3, gy).quadTo(gx, gy - 1.5f, gx + 3, gy);
        c.stroke(g, 1.f, Color{light.r, light.g, light.b, 0.5f}, false);
    }
    if (surface) {
        // The line uses the same waveY that decided which pixels are water, so it lies exactly on
        // the water's edge.
        Path wave;
        wave.moveTo(0, waveY(0));
        for (int i = 1; i <= 45; ++i) wave.lineTo(float(i), waveY(float(i)));
        c.stroke(wave, 1.8f, Color{light.r, light.g, light.b, 0.9f}, false);
    }
}

// A ladder of two rails and three rungs; `rail` and `rung` draw one of each.
void ladder(Canvas& c, bool top, const std::function<void(Canvas&, float x, float y0, float y1)>& rail,
            const std::function<void(Canvas&, float y)>& rung) {
    // A dark backing behind the ladder keeps it apart from the wall behind it.
    Path back;
    // A top tile starts its backing at 6 and its rails at 4, so the rails stick out above. A
    // normal tile uses its full height and joins the one above.
    back.rect(9, top ? 6 : 0, 27, top ? 39 : 45);
    c.fill(back, rgb(0x000000, 0.28f));
    // Rungs stand at 6, 21 and 36. The next tile's first rung is at 51 in the same count, so the
    // spacing of 15 holds across the seam.
    for (int r = 0; r < 3; ++r) rung(c, 6 + r * 15.f);
    rail(c, 10.5f, top ? 4 : 0, 45);
    rail(c, 34.5f, top ? 4 : 0, 45);
}

// ---- what a material is ----------------------------------------------------------------------

struct Material {
    std::string name;
    // The pattern has to repeat every 45 points in both directions, since any solid tile can lie
    // beside any other.
    std::function<Color(float, float)> face;                  // solid cells, per pixel, repeating every 45
    // This may be left empty, because solid checks it before the call. The numbers 1 and 2 are the
    // only ones passed in.
    std::function<void(Canvas&, int)> faceDetail;             // variant 1 and 2, inside the tile
    // Called without a check, like back, backDetail, ladder and earth. An empty std::function
    // throws when it is called, so every material has to fill these in.
    std::function<void(Canvas&)> ledge;                       // the walkable top of a solid cell under open air
    Color rimLight, rimDark;                                  // the open sides of a solid cell
    // The cellar, the forge and the catacombs leave this empty and show the dark lip alone.
    std::function<void(Canvas&)> underside;                   // a solid cell over open air (may be empty)
    std::function<Color(float, float)> back;                  // the back wall behind open cells
    std::function<void(Canvas&, int)> backDetail;             // variant 1 and 2 of the back wall
    // This is the strength given to shadowBand; the materials here use 0.5 to 0.6.
    float shadow;                                             // how dark walls make the back wall beside them
    // materialTiles paints the back wall before these, and for hanging and corner pieces the
    // shadow too, so a decoration draws just its own object.
    Draw wallDeco[3], hangDeco[2], floorDeco[2], cornerDeco;  // wallDeco[0] gives light
    std::function<void(Canvas&, bool)> ladder;
    // The first colour fills the water, the second is used for the wave line and the glints.
    Color water, waterLight;
    std::function<void(Canvas&, bool)> earth;  // '_' cells; true: with the top surface
};

// The index of each kind of tile in every material tileset; tools/levelc uses the same numbers.
enum : int {
    // The open sides are added as bits, so the 48 solid tiles take the indexes 0 to 47. The worn
    // variant, 2, open at the top and on the left is 32 + 1 + 4 = 37.
    kSolid = 0,        // + 16 * variant (0..2) + open sides (1 top, 2 bottom, 4 left, 8 right)
    kBack = 48,        // 48..50 plain back wall variants
    kBackShadow = 51,  // 51 top, 52 left, 53 right, 54 top left, 55 top right
    kWallDeco = 56,    // 56 the look's light (a torch, a lamp...), 57, 58 pieces on the wall
    kHangDeco = 59,    // 59, 60: hanging from a ceiling, with its shadow
    kFloorDeco = 61,   // 61, 62: standing on a floor
    kCornerDeco = 63,  // under a ceiling beside a wall on the left, with their shadow (72: on the right)
    kLadder = 64,      // 64 ladder, 65 its top
    kWater = 66,       // 66, 67 surface; 68, 69 deep
    kEarth = 70,       // 70 earth, 71 earth with its top
    // The right-hand corner comes after the other kinds, away from the left one, so code that
    // steps through the corner tiles cannot rely on neighbouring indexes.
    kCornerDecoRight = 72,
    kCount = 73
};

// Builds a solid cell from the inside out: face, variant detail, then the open sides. The ledge
// comes after the lower and side edges, so the walkable top lies over them.
void solid(Canvas& c, const Material& m, int variant, int open) {
    fillPixels(c, m.face);
    if (variant && m.faceDetail) m.faceDetail(c, variant);
    if (open & 2) {
        // The underside goes before the lip, so the dark lip in the last 3 points covers the ends
        // of whatever is drawn there.
        if (m.underside) m.underside(c);
        Path lip;
        lip.rect(0, T - 3, T, 3);
        c.fill(lip, linear({0, T - 3}, rgb(0x000000, 0.2f), {0, T}, rgb(0x000000, 0.6f)));
    }
    if (open & 4) {
        Path hl;
        hl.rect(0, 0, 3, T);
        // The rim fades to its own colour with no opacity, so just its strength changes across the
        // 3 points, not its tint. The ink line then takes the outermost point.
        c.fill(hl, linear({0, 0}, m.rimLight, {3, 0}, Color{m.rimLight.r, m.rimLight.g, m.rimLight.b, 0}));
        Path ink;
        ink.rect(0, 0, 1, T);
        c.fill(ink, rgb(0x140c10, 0.9f));
    }
    if (open & 8) {
        Path sh;
        sh.rect(T - 5, 0, 5, T);
        c.fill(sh, linear({T - 5, 0}, Color{m.rimDark.r, m.rimDark.g, m.rimDark.b, 0}, {T, 0}, m.rimDark));
        Path ink;
        ink.rect(T - 1, 0, 1, T);
        c.fill(ink, rgb(0x140c10, 0.9f));
    }
    if (open & 1) {
        m.ledge(c);
        // The ledge's ends over a gap: a dark cut so the floor reads as ending there.
        for (int side = 0; side < 2; ++side)
            if (open & (side ? 8 : 4)) {
                Path cut;
                // The cut is 11 high, which matches a default slab of 9 with its lip of 2.
                cut.rect(side ? T - 1.5f : 0, 0, 1.5f, 11);
                c.fill(cut, rgb(0x140c10, 0.95f));
            }
    }
}

// Makes the full tile list for one material. The lambdas hold m by reference, so the material must
// stay alive, and at the same address, for as long as any of these tiles may still be drawn.
std::vector<Tile> materialTiles(const Material& m) {
    // The list gets its full size first and the entries are then set by index, so the fixed
    // numbering does not depend on the order of the code below.
    std::vector<Tile> t(kCount);
    static const char* vnames[3] = {"", " b", " worn"};
    for (int v = 0; v < 3; ++v)
        for (int open = 0; open < 16; ++open) {
            std::string label = "solid" + std::string(vnames[v]);
            if (open)
                label += std::string(" ") + (open & 1 ? "T" : "") + (open & 2 ? "B" : "") + (open & 4 ? "L" : "") +
                         (open & 8 ? "R" : "");
            t[kSolid + 16 * v + open] = {[&m, v, open](Canvas& c) { solid(c, m, v, open); }, {}, label};
        }
    // The tiles below keep their own copy of this small function, but the copy still refers to m.
    auto back = [&m](Canvas& c) { fillPixels(c, m.back); };
    t[kBack] = {back, {}, "back"};
    for (int v = 1; v <= 2; ++v)
        t[kBack + v] = {[&m, back, v](Canvas& c) {
                            back(c);
                            m.backDetail(c, v);
                        },
                        {},
                        "back " + std::to_string(v)};
    // The rows hold the flags for top, left and right in the order of the indexes from kBackShadow
    // on: row 3 is top and left, index 54. The table is local, so the lambda takes a copy of it.
    const int sh[5][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1}};
    static const char* shn[5] = {"top", "left", "right", "top left", "top right"};
    for (int k = 0; k < 5; ++k)
        t[kBackShadow + k] = {[&m, back, k, sh](Canvas& c) {
                                  back(c);
                                  shadowBand(c, sh[k][0], sh[k][1], sh[k][2], m.shadow);
                              },
                              {},
                              std::string("shade ") + shn[k]};
    for (int k = 0; k < 3; ++k)
        t[kWallDeco + k] = {[&m, back, k](Canvas& c) {
                                back(c);
                                m.wallDeco[k](c);
                            },
                            {},
                            "wall deco " + std::to_string(k + 1)};
    for (int k = 0; k < 2; ++k) {
        // A hanging piece needs a ceiling, so the ceiling's shadow is part of the tile and lies
        // behind the piece. Standing pieces get the plain back wall.
        t[kHangDeco + k] = {[&m, back, k](Canvas& c) {
                                back(c);
                                shadowBand(c, true, false, false, m.shadow);
                                m.hangDeco[k](c);
                            },
                            {},
                            "hanging " + std::to_string(k + 1)};
        t[kFloorDeco + k] = {[&m, back, k](Canvas& c) {
                                 back(c);
                                 m.floorDeco[k](c);
                             },
                             {},
                             "standing " + std::to_string(k + 1)};
    }
    t[kCornerDeco] = {[&m, back](Canvas& c) {
                          back(c);
                          shadowBand(c, true, true, false, m.shadow);
                          m.cornerDeco(c);
                      },
                      {},
                      "corner"};
    // The same corner seen from the other side: drawn as the left one, then mirrored.
    t[kCornerDecoRight] = {[draw = t[kCornerDeco].draw](Canvas& c) {
                               // The picture is drawn on a canvas of its own and copied column by
                               // column in reverse, 0 to 44 and 44 to 0. The shadow is mirrored
                               // with it, so the left wall's shadow becomes the right wall's.
                               Canvas left(45, 45);
                               draw(left);
                               for (int y = 0; y < 45; ++y)
                                   for (int x = 0; x < 45; ++x) c.set(44 - x, y, left.get(x, y));
                           },
                           {},
                           "corner right"};
    t[kLadder] = {[&m](Canvas& c) { m.ladder(c, false); }, {}, "ladder"};
    t[kLadder + 1] = {[&m](Canvas& c) { m.ladder(c, true); }, {}, "ladder top"};
    for (int k = 0; k < 4; ++k)
        t[kWater + k] = {[&m, k](Canvas& c) {
                             // The first two are surfaces with phases 0 and 1, the last two deep
                             // water with phases 0 and 2, so the two tiles of either kind have
                             // their glints in different places.
                             waterTile(c, k < 2, k == 1 ? 1 : k == 3 ? 2 : 0, m.water, m.waterLight);
                         },
                         {},
                         k < 2 ? "surface" : "deep"};
    t[kEarth] = {[&m](Canvas& c) { m.earth(c, false); }, {}, "earth"};
    t[kEarth + 1] = {[&m](Canvas& c) { m.earth(c, true); }, {}, "earth top"};
    return t;
}

// A slab along the top of a solid cell: lit top, joints 15 apart so neighbours continue them.
void slab(Canvas& c, Color top, Color bottom, Color joint, float h = 9) {
    Path s;
    s.rect(0, 0, T, h);
    c.fill(s, linear({0, 0}, top, {0, h}, bottom));
    Path lip;
    lip.rect(0, h, T, 2);
    c.fill(lip, rgb(0x140c10, 0.85f));
    Path hl;
    hl.rect(0, 0, T, 1.5f);
    c.fill(hl, rgb(0xfff0d0, 0.55f));
    for (int i = 0; i < 3; ++i) {
        Path j;
        // Joints lie at 7, 22 and 37, and the next tile's first one at 52 keeps the step of 15.
        // They start below the highlight, which therefore runs unbroken along the edge.
        j.rect(i * 15.f + 7, 1.5f, 1, h - 1.5f);
        c.fill(j, joint);
    }
}

// The lit crust of earth that has open air above it: three points, light to dark.
void earthTop(Canvas& c, Color light, Color dark) {
    Path s;
    s.rect(0, 0, 45, 3);
    c.fill(s, linear({0, 0}, light, {0, 3}, dark));
}

// Fills the tile with two sizes of repeating noise and scatters five pebbles over it. The seed
// decides where the pebbles lie, so each material passes its own.
void plainEarth(Canvas& c, Color base, Color pebble, uint32_t seed) {
    fillPixels(c, [=](float x, float y) {
        float n = tileNoise(x, y, 5, 45, seed) * 0.5f + tileNoise(x, y, 15, 45, seed + 1) * 0.5f;
        return shade(base, 0.65f + 0.5f * n);
    });
    for (int i = 0; i < 5; ++i) {
        Path p;
        // A pebble's centre stays between 6 and 39 across and its half width is at most 4.5, so
        // none is cut at the tile's sides. Starting at y = 12 keeps the top free for a crust.
        float x = 6 + hash01(seed, i, 1) * 33, y = 12 + hash01(seed, i, 2) * 27;
        p.ellipse(x, y, 2.5f + hash01(seed, i, 3) * 2, 1.8f + hash01(seed, i, 4));
        c.part(p, pebble, pal::ink, 0.8f, 1.f);
    }
}

// ---- the six materials -----------------------------------------------------------------------

Material cellar() {
    Material m;
    m.name = "cellar";
    // Two rows of two large stones, each 22.5 points square. The back wall below uses three by
    // three, so its stones are smaller than those the hero stands on.
    Masonry face{2, 2, 0.5f, 2.4f, 3.f, rgb(0x8a8790), rgb(0x26232b), 0.3f, 0.35f, 410};
    Masonry backM{3, 3, 0.5f, 1.6f, 1.5f, rgb(0x47434f), rgb(0x1c1a22), 0.22f, 0.3f, 411};
    // The masonry settings are captured by value, because the local variable is gone by the time a
    // tile is drawn. The other materials do the same.
    m.face = [face](float x, float y) { return masonry(face, x, y); };
    m.faceDetail = [](Canvas& c, int v) {
        if (v == 1) {  // a chipped stone and a drain hole
            Path h;
            h.ellipse(30, 32, 4, 3);
            c.fill(h, rgb(0x16141a));
            Path rim;
            rim.ellipse(30, 31, 4.5f, 3.5f);
            // The else branch means variant 2, since detail functions are never called with 0.
            c.stroke(rim, 1.f, rgb(0x5a5760), true);
        } else {  // cracks and a damp patch
            Path crack;
            crack.moveTo(9, 14).lineTo(15, 22).lineTo(13, 29).lineTo(20, 37);
            crack.moveTo(15, 22).lineTo(22, 20);
            c.stroke(crack, 1.2f, rgb(0x1e1c22), false);
            Path damp;
            damp.ellipse(30, 36, 9, 5);
            c.fill(damp, radial({30, 36}, 9, rgb(0x2a3a34, 0.45f), rgb(0x2a3a34, 0)));
        }
    };
    m.ledge = [](Canvas& c) { slab(c, rgb(0xc9c2b8), rgb(0x77727a), rgb(0x4a4650)); };
    m.rimLight = rgb(0xd8d2c8, 0.7f);
    m.rimDark = rgb(0x000000, 0.5f);
    // The back colour is pulled towards the plain face colour of the same masonry, which softens
    // joints and rims together.
    m.back = [backM](float x, float y) { return flatter(masonry(backM, x, y), backM.face); };
    m.backDetail = [](Canvas& c, int v) {
        if (v == 1) {  // a brick pushed in, in its shadow
            Path h;
            h.rect(16.5f, 16.5f, 13, 13);
            c.fill(h, linear({0, 16.5f}, rgb(0x141218, 0.75f), {0, 29.5f}, rgb(0x2a2830, 0.45f)));
        } else {  // saltpetre stains
            Path s;
            s.ellipse(22, 30, 12, 7);
            c.fill(s, radial({22, 30}, 12, rgb(0xd8d8d0, 0.2f), rgb(0xd8d8d0, 0)));
        }
    };
    m.shadow = 0.55f;
    m.wallDeco[0] = [](Canvas& c) { wallTorch(c, pal::woodDark, pal::torch, 0.3f); };
    m.wallDeco[1] = [](Canvas& c) {  // a shelf of jars
        Path shelf;
        shelf.rect(6, 30, 33, 4);
        c.part(shelf, pal::wood, pal::ink, 1.f, 1.f);
        const Color jars[3] = {rgb(0x7a9a5a), rgb(0xb07a4a), rgb(0x6a7aa0)};
        for (int i = 0; i < 3; ++i) {
            Path j;
            // Jar heights alternate between 9 and 12. Subtracting the height from 30, the top of
            // the shelf, makes them all stand on it.
            float x = 10 + i * 10.f, h = 9 + (i % 2) * 3.f;
            j.roundRect(x, 30 - h, 7, h, 2);
            c.part(j, jars[i], pal::ink, 1.f, 1.f);
        }
    };
    m.wallDeco[2] = [](Canvas& c) {  // a barred air hole with daylight
        Path w;
        w.roundRect(12, 10, 21, 15, 3);
        // The outline is stroked first and the daylight filled over it, which leaves the outer
        // half of the line visible as a frame.
        c.stroke(w, 3.f, pal::ink);
        c.fill(w, linear({0, 10}, rgb(0x9ab0c0), {0, 25}, rgb(0x506070)));
        for (int i = 0; i < 3; ++i) {
            Path b;
            b.rect(16.f + i * 6, 10, 1.6f, 15);
            c.fill(b, pal::ink);
        }
        Path beam;
        // The beam widens from 21 to 34 points and fades to nothing exactly at the tile's lower
        // edge, so the tile below needs no matching light.
        beam.polygon({{12, 25}, {33, 25}, {40, 45}, {6, 45}});
        c.fill(beam, linear({0, 25}, rgb(0xcfe0ff, 0.18f), {0, 45}, rgb(0xcfe0ff, 0)));
    };
    m.hangDeco[0] = [](Canvas& c) {
        chainDown(c, 15, -2, 30, pal::steelDark), chainDown(c, 31, -2, 20, pal::steelDark);
    };
    m.hangDeco[1] = [](Canvas& c) {  // a lantern on a hook
        // The chain's last link ends at 13, where the lantern's body begins.
        chainDown(c, 22.5f, -2, 12, pal::steelDark);
        glow(c, 22.5f, 22, 20, pal::torch, 0.5f);
        Path l;
        l.roundRect(16.5f, 13, 12, 16, 2);
        c.part(l, rgb(0x3a3a40), pal::ink, 1.2f, 1.f);
        Path g;
        g.rect(19, 16, 7, 10);
        c.fill(g, rgb(0xffd080));
    };
    m.floorDeco[0] = [](Canvas& c) {  // a barrel
        Path b;
        // The barrel stands on the lower edge of the tile, as standing pieces must to touch the
        // floor of the cell below.
        b.moveTo(12, 45).quadTo(8, 31, 12, 18).lineTo(33, 18).quadTo(37, 31, 33, 45);
        c.part(b, pal::wood, pal::ink, 1.4f, 2.f);
        for (int i = 0; i < 2; ++i) {
            Path hoop;
            hoop.rect(10, 23.f + i * 13, 25, 2.5f);
            c.fill(hoop, pal::steelDark);
        }
    };
    m.floorDeco[1] = [](Canvas& c) {  // sacks
        Path s;
        s.moveTo(5, 45).quadTo(4, 30, 13, 27).quadTo(22, 30, 21, 45).close();
        s.moveTo(19, 45).quadTo(19, 34, 29, 32).quadTo(39, 34, 38, 45).close();
        c.part(s, rgb(0xb89a6a), pal::ink, 1.2f, 1.5f);
    };
    m.cornerDeco = [](Canvas& c) { cobweb(c, rgb(0xe0e0e8, 0.55f)); };
    m.ladder = [](Canvas& c, bool top) {
        // Inside the lambda this name means the shared ladder function, not the Material's member
        // of the same name.
        ladder(
            c, top,
            [](Canvas& c, float x, float y0, float y1) {
                Path r;
                // The rail is centred on the x it is given and covers 8 to 13 on the left, so it
                // hides the end of a rung that starts at 11.
                r.rect(x - 2.5f, y0, 5, y1 - y0);
                c.part(r, rgb(0xc08a50), pal::ink, 1.2f, 1.5f);
            },
            [](Canvas& c, float y) {
                Path r;
                r.rect(11, y, 23, 3.5f);
                c.part(r, rgb(0xd8a868), pal::ink, 1.f, 1.f);
            });
    };
    m.water = rgb(0x2c4a5a);
    m.waterLight = rgb(0xc8e0e8);
    m.earth = [](Canvas& c, bool top) {
        plainEarth(c, rgb(0x5e4a3a), rgb(0x7a7070), 430);
        if (top) {
            Path r;
            // The row of round stones is gathered in one path, and the hash varies their radius
            // between 3 and 5.
            for (int i = 0; i < 6; ++i) r.circle(4 + i * 7.5f, 3, 3 + hash01(i, 431) * 2);
            c.part(r, rgb(0x6a6670), pal::ink, 1.f, 1.5f);
        }
    };
    return m;
}

Material well() {
    Material m;
    m.name = "well";
    Masonry face{3, 3, 0.5f, 2.2f, 5.f, rgb(0x98a290), rgb(0x1a2418), 0.3f, 0.3f, 420};
    Masonry backM{3, 4, 0.5f, 1.8f, 4.f, rgb(0x323c34), rgb(0x101610), 0.25f, 0.3f, 421};
    // Lays moss over a colour that is already finished, so it grows across stones and joints
    // alike. Moss starts where the noise passes 0.62 minus amount and is at its thickest 0.2 above
    // that.
    auto mossy = [](Color k, float x, float y, float amount) {
        float n = tileNoise(x, y, 9, 45, 425) * 0.7f + tileNoise(x, y, 3, 45, 426) * 0.3f;
        float t = std::clamp((n - (0.62f - amount)) * 5.f, 0.f, 1.f);
        return mix(k, shade(rgb(0x5f8f2e), 0.8f + 0.4f * n), t * 0.9f);
    };
    // With an amount of 0.04 moss begins at a noise of 0.58. The back wall passes -0.04 and begins
    // at 0.66, so it carries less of it.
    m.face = [face, mossy](float x, float y) { return mossy(masonry(face, x, y), x, y, 0.04f); };
    m.faceDetail = [](Canvas& c, int v) {
        if (v == 1) {  // a rusty ring set in the stone
            Path ring;
            ring.circle(23, 27, 4);
            // The ring is stroked in ink and again narrower in rust, and the pin painted
            // afterwards covers its top, where it is fixed.
            c.stroke(ring, 2.6f, pal::ink);
            c.stroke(ring, 1.2f, rgb(0x7a4a2a));
            Path pin;
            pin.rect(21, 19, 4, 4);
            c.part(pin, rgb(0x6a4028), pal::ink, 0.8f, 0.5f);
        } else {  // a wet streak down the stone
            Path s;
            s.rect(18, 6, 9, 34);
            c.fill(s, linear({0, 6}, rgb(0x0a1a10, 0.0f), {0, 40}, rgb(0x0a1a10, 0.45f)));
            Path d;
            d.ellipse(22.5f, 39, 2, 2.6f);
            c.fill(d, rgb(0xa8d8c8, 0.8f));
        }
    };
    m.ledge = [](Canvas& c) {
        slab(c, rgb(0xb8c4a4), rgb(0x66725a), rgb(0x3a4634));
        Path moss;  // a fringe of moss over the lip, the same at both ends
        moss.moveTo(0, 0).lineTo(45, 0).lineTo(45, 6);
        // The fringe is walked from right to left, back along the top edge drawn before, so the
        // points enclose the moss. Its depth changes from one step of 5 points to the next: at i =
        // 3 it is 5 + 4 + 3 = 12, at i = 4 it is 6.
        for (int i = 9; i >= 0; --i) moss.lineTo(i * 5.f, 5 + ((i % 2) ? 4.f : 1.f) + (i % 3 == 0 ? 3.f : 0.f));
        c.fill(moss, linear({0, 0}, rgb(0x86c040), {0, 10}, rgb(0x3a6a22)));
    };
    m.rimLight = rgb(0xb8d0a0, 0.6f);
    m.rimDark = rgb(0x000000, 0.5f);
    m.underside = [](Canvas& c) {  // moss hanging under the stone
        for (int i = 0; i < 5; ++i) {
            Path s;
            float x = 5 + i * 9.f + hash01(i, 427) * 3, l = 4 + hash01(i, 428) * 6;
            s.moveTo(x - 2, 42).quadTo(x, 42 + l * 0.2f, x, 42 - l).quadTo(x, 42 + l * 0.2f, x + 2, 42).close();
            c.fill(s, rgb(0x4a7a2a, 0.9f));
        }
    };
    m.back = [backM, mossy](float x, float y) {
        // Moss is added after the flattening, so it keeps its own colour, and the whole is then
        // darkened by a tenth.
        return shade(mossy(flatter(masonry(backM, x, y), backM.face), x, y, -0.04f), 0.9f);
    };
    m.backDetail = [](Canvas& c, int v) {
        if (v == 1) {  // water seeping from a joint
            Path s;
            s.rect(20, 10, 5, 30);
            c.fill(s, linear({0, 10}, rgb(0x90c0b0, 0.25f), {0, 40}, rgb(0x90c0b0, 0)));
        } else {  // a fern in a crack
            for (int k = 0; k < 4; ++k) {
                Path f;
                // The four fronds start from one point and fan out at -0.9, -0.35, 0.2 and 0.75
                // radians from upright, so sine gives the sideways reach and cosine the height.
                float a = -0.9f + k * 0.55f;
                f.moveTo(22, 32).quadTo(22 + std::sin(a) * 8, 26, 22 + std::sin(a) * 14, 24 - std::cos(a) * 4);
                c.stroke(f, 2.f, rgb(0x5a9a34), false);
            }
        }
    };
    m.shadow = 0.6f;
    m.wallDeco[0] = [](Canvas& c) { wallTorch(c, rgb(0x3a3a34), rgb(0xffc870), 0.5f); };
    m.wallDeco[1] = [](Canvas& c) {  // ferns from a wide crack
        Path cr;
        cr.moveTo(12, 30).lineTo(20, 27).lineTo(27, 31).lineTo(34, 28);
        c.stroke(cr, 2.f, rgb(0x101810), false);
        for (int k = 0; k < 6; ++k) {
            Path f;
            float x = 14 + k * 3.5f, a = -1.1f + k * 0.45f;
            // The tip sinks by up to 6 as the frond leans further, so the outer ferns droop while
            // the middle ones stand nearly straight.
            f.moveTo(x, 29).quadTo(x + std::sin(a) * 6, 20, x + std::sin(a) * 12, 16 + std::fabs(std::sin(a)) * 6);
            c.stroke(f, 2.2f, k % 2 ? rgb(0x6aaa3a) : rgb(0x4a8a2a), false);
        }
    };
    m.wallDeco[2] = [](Canvas& c) {  // water trickling from a spout in the wall
        Path w;                      // thinning into drops before the cell ends: nothing below catches it
        w.rect(21, 17, 3, 18);
        c.fill(w, linear({0, 17}, rgb(0xb0e0d0, 0.85f), {0, 35}, rgb(0xb0e0d0, 0)));
        Path d;
        d.ellipse(22.5f, 37, 1.2f, 1.6f).ellipse(22, 42, 1, 1.3f);
        c.fill(d, rgb(0xc8f0e0, 0.8f));
        // The spout comes after the water and covers the place where the stream begins.
        Path spout;
        spout.polygon({{15, 10}, {30, 10}, {27, 17}, {18, 17}});
        c.part(spout, rgb(0x6a7068), pal::ink, 1.2f, 1.f);
        Path moss;
        moss.ellipse(22.5f, 9, 10, 3);
        c.fill(moss, rgb(0x4a7a2a, 0.9f));
    };
    m.hangDeco[0] = [](Canvas& c) {  // a rope with a bucket
        Path rope;
        rope.moveTo(22.5f, 0).lineTo(22.5f, 22);
        c.stroke(rope, 2.4f, pal::ink, false);
        c.stroke(rope, 1.2f, rgb(0xd2b07a), false);
        Path b;
        b.polygon({{14, 26}, {31, 26}, {28.5f, 40}, {16.5f, 40}});
        c.part(b, pal::wood, pal::ink, 1.2f, 1.5f);
        Path hoop;
        hoop.rect(14.5f, 30, 16, 2);
        c.fill(hoop, pal::steelDark);
        Path handle;
        // The handle's curve peaks at y = 21, half way to its control point, and the rope ends at
        // 22, so the two meet in the middle.
        handle.moveTo(14, 26).quadTo(22.5f, 16, 31, 26);
        c.stroke(handle, 1.2f, pal::steelDark, false);
    };
    m.hangDeco[1] = [](Canvas& c) {  // long moss and vines
        for (int i = 0; i < 4; ++i) {
            Path v;
            // Vines are between 18 and 38 long, so they and the leaves at their tips end inside
            // the tile.
            float x = 8 + i * 10.f, l = 18 + hash01(i, 440) * 20;
            v.moveTo(x, 0).quadTo(x + 3, l / 2, x - 1, l);
            c.stroke(v, 2.f, i % 2 ? rgb(0x4a8a2a) : rgb(0x3a6a22), false);
            Path leaf;
            leaf.ellipse(x - 1, l, 2.5f, 1.6f);
            c.fill(leaf, rgb(0x6aaa3a));
        }
    };
    m.floorDeco[0] = [](Canvas& c) { mushrooms(c, rgb(0xc8a040), rgb(0xe0d8b8), false, 441); };
    m.floorDeco[1] = [](Canvas& c) {  // a puddle with a stone
        Path p;
        p.ellipse(22, 43, 16, 3);
        c.fill(p, rgb(0x4a8a80, 0.7f));
        Path s;
        s.ellipse(30, 40, 6, 4.5f);
        c.part(s, rgb(0x7d8a76), pal::ink, 1.f, 1.2f);
    };
    m.cornerDeco = [](Canvas& c) {
        cobweb(c, rgb(0xd0e0c8, 0.5f));
        Path moss;
        moss.moveTo(0, 0).lineTo(20, 0).quadTo(8, 4, 0, 18).close();
        c.fill(moss, rgb(0x4a7a2a, 0.85f));
    };
    m.ladder = [](Canvas& c, bool top) {  // a rope ladder with wooden rungs
        // The rail callback is told nothing about the kind of tile, so it captures top to know
        // whether to add the pegs.
        ladder(
            c, top,
            [top](Canvas& c, float x, float y0, float y1) {
                Path r;
                r.moveTo(x, y0).lineTo(x, y1);
                c.stroke(r, 4.f, pal::ink, false);
                c.stroke(r, 2.4f, rgb(0xe0c088), false);
                // The twist marks start 3 below the rail's beginning and come every 5 points. In a
                // full tile that makes nine, and the next tile's first one at 48 keeps the step.
                for (float y = y0 + 3; y < y1; y += 5) {
                    Path tw;
                    tw.moveTo(x - 1.2f, y).lineTo(x + 1.2f, y + 2);
                    c.stroke(tw, 0.7f, rgb(0x8a6a40), false);
                }
                if (top) {
                    Path peg;
                    peg.circle(x, y0 + 1, 2.5f);
                    c.part(peg, pal::steel, pal::ink, 1.f, 0.5f);
                }
            },
            [](Canvas& c, float y) {
                Path r;
                r.roundRect(9, y, 27, 4, 1.5f);
                c.part(r, rgb(0xc8904e), pal::ink, 1.f, 1.f);
            });
    };
    m.water = rgb(0x245a40);
    m.waterLight = rgb(0xc8f0d0);
    m.earth = [](Canvas& c, bool top) {
        plainEarth(c, rgb(0x4a3e2c), rgb(0x6a7060), 450);
        if (top) {
            Path moss;
            moss.moveTo(0, 0).lineTo(45, 0).lineTo(45, 6);
            for (int i = 9; i >= 0; --i) moss.lineTo(i * 5.f, 6 + ((i % 2) ? 3.f : 0.f));
            c.fill(moss, linear({0, 0}, rgb(0x7ab040), {0, 9}, rgb(0x3a6a2a)));
        }
    };
    return m;
}

Material halls() {
    Material m;
    m.name = "halls";
    // Glazed tiles in a straight grid, 15 points each, with a gleam on each; stains of old water low.
    auto glazed = [](float x, float y, Color base, Color grout, uint32_t seed, float gleam) {
        float u = std::fmod(x, 15.f), v = std::fmod(y, 15.f);
        int i = int(x / 15.f) % 3, j = int(y / 15.f) % 3;
        // Grout lies along the upper and left side of each tile. It returns at once, so neither
        // the gleam nor the water marks touch it.
        if (u < 1.3f || v < 1.3f) return shade(grout, 0.9f + 0.2f * tileNoise(x, y, 5, 45, seed));
        float n = tileNoise(x, y, 9, 45, seed + 1);
        Color k = shade(base, 0.9f + 0.22f * hash01(uint32_t(i), uint32_t(j), seed) + 0.1f * n);
        // The next 1.3 points after the grout form a light bevel and the last 2 a dark one. Where
        // both apply, at the upper right and lower left corners, the two factors combine to 0.92.
        if (u < 2.6f || v < 2.6f) k = shade(k, 1.15f);
        if (u > 13.f || v > 13.f) k = shade(k, 0.8f);
        float g = std::hypot(u - 5, v - 4.5f);
        // The gleam is strongest at (5, 4.5) in the tile and gone at 2.2 from there. With a gleam
        // of 0.7, a pixel 1.1 away is mixed by 0.35.
        if (g < 2.2f) k = mix(k, rgb(0xffffff), gleam * (1 - g / 2.2f));
        // Water marks: darker where the noise is high.
        float stain = tileNoise(x, y, 15, 45, seed + 2);
        // A noise of 0.8 mixes in 0.24 of the stain colour. Below 0.6 the glaze stays clear.
        if (stain > 0.6f) k = shade(mix(k, rgb(0x3a5a40), (stain - 0.6f) * 1.2f), 0.92f);
        return k;
    };
    m.face = [glazed](float x, float y) { return glazed(x, y, rgb(0x3f8a9c), rgb(0xc4ccc4), 460, 0.7f); };
    m.faceDetail = [](Canvas& c, int v) {
        if (v == 1) {  // a patterned tile in the middle
            Path d;
            d.polygon({{22.5f, 17}, {28, 22.5f}, {22.5f, 28}, {17, 22.5f}});
            c.fill(d, rgb(0xf2e6b0));
            Path d2;
            d2.polygon({{22.5f, 19.5f}, {25.5f, 22.5f}, {22.5f, 25.5f}, {19.5f, 22.5f}});
            c.fill(d2, rgb(0x2a5a7a));
        } else {  // two tiles fallen out, the brick behind
            for (int k = 0; k < 2; ++k) {
                Path h;
                // The hole begins at 16.3, which is the tile at 15 plus its 1.3 of grout, so the
                // grout around it stays in place. The second hole sits one tile further along both
                // axes.
                float x = k ? 31.3f : 16.3f, y = k ? 31.3f : 16.3f;
                h.rect(x, y, 12.4f, 12.4f);
                c.fill(h, rgb(0x5a3a30));
                Path j;
                j.rect(x, y + 6, 12.4f, 1);
                c.fill(j, rgb(0x2a1a18));
                Path e;
                e.rect(x, y, 12.4f, 1.5f);
                c.fill(e, rgb(0x000000, 0.5f));
            }
        }
    };
    m.ledge = [](Canvas& c) {  // white stone with a brass trim
        // The slab is 8 high, one less than usual, so its lip ends at 10 and the brass trim starts
        // right below it.
        slab(c, rgb(0xf0ece0), rgb(0xa8aaa0), rgb(0x80847c), 8);
        Path trim;
        trim.rect(0, 10, T, 2);
        c.fill(trim, rgb(0xc8a040));
    };
    m.rimLight = rgb(0xf0f8f8, 0.6f);
    m.rimDark = rgb(0x000000, 0.45f);
    m.underside = [](Canvas& c) {  // drops gathering under the tiles
        for (int i = 0; i < 3; ++i) {
            Path d;
            d.ellipse(8 + i * 14.f + hash01(i, 461) * 4, 41, 1.4f, 2.f);
            c.fill(d, rgb(0xd0f0ff, 0.8f));
        }
    };
    m.back = [glazed](float x, float y) { return glazed(x, y, rgb(0x2a5468), rgb(0x6a7a78), 470, 0.2f); };
    m.backDetail = [](Canvas& c, int v) {
        if (v == 1) {  // a cracked tile gone dark with damp
            Path b;
            b.rect(16.3f, 16.3f, 12.4f, 12.4f);
            c.fill(b, rgb(0x103040, 0.5f));
            Path cr;
            cr.moveTo(17, 19).lineTo(22, 23).lineTo(21, 27).moveTo(22, 23).lineTo(28, 21);
            c.stroke(cr, 0.9f, rgb(0x0a1820), false);
        } else {  // a patch of algae
            Path s;
            s.ellipse(22, 36, 14, 6);
            c.fill(s, radial({22, 36}, 14, rgb(0x40a080, 0.3f), rgb(0x40a080, 0)));
        }
    };
    m.shadow = 0.5f;
    m.wallDeco[0] = [](Canvas& c) {  // a brass wall lamp
        glow(c, 22.5f, 18, 22, rgb(0xffe0a0), 0.55f);
        Path arm;
        arm.moveTo(22.5f, 38).quadTo(22.5f, 28, 22.5f, 24);
        c.stroke(arm, 3.f, pal::ink, false);
        c.stroke(arm, 1.6f, rgb(0xd0a040), false);
        Path bowl;
        bowl.moveTo(15, 22).lineTo(30, 22).quadTo(28, 28, 22.5f, 28).quadTo(17, 28, 15, 22);
        c.part(bowl, rgb(0xd0a040), pal::ink, 1.2f, 1.f);
        // The flame stands at 23, a little below the bowl's rim at 22, and is drawn last so that
        // it rises out of the bowl.
        drawFlame(c, 22.5f, 23, 9, 14, 0.2f);
    };
    m.wallDeco[1] = [](Canvas& c) {  // a mosaic fish
        Path f;
        f.moveTo(10, 24).quadTo(20, 12, 30, 24).quadTo(20, 34, 10, 24).close();
        f.polygon({{29, 24}, {37, 17}, {37, 31}});
        c.part(f, rgb(0xe89040), pal::ink, 1.2f, 1.2f);
        Path e;
        e.circle(15, 22, 1.3f);
        c.fill(e, pal::ink);
    };
    m.wallDeco[2] = [](Canvas& c) {  // a lion-head spout dribbling water
        Path w;                      // thinning into drops before the cell ends: nothing below catches it
        w.rect(21, 24, 3, 13);
        c.fill(w, linear({0, 24}, rgb(0xb0e0ff, 0.85f), {0, 37}, rgb(0xb0e0ff, 0)));
        Path d;
        d.ellipse(22.5f, 39, 1.2f, 1.6f).ellipse(22, 43, 1, 1.3f);
        c.fill(d, rgb(0xd0f0ff, 0.85f));
        Path h;
        // The head reaches down to 25 and is painted over the stream that starts at 24, so the
        // water seems to come from the mouth.
        h.circle(22.5f, 17, 8);
        c.part(h, rgb(0xc8a040), pal::ink, 1.2f, 1.5f);
        Path mouth;
        mouth.ellipse(22.5f, 21, 3, 2);
        c.fill(mouth, pal::ink);
        Path eyes;
        eyes.circle(19.5f, 14.5f, 1.1f).circle(25.5f, 14.5f, 1.1f);
        c.fill(eyes, pal::ink);
    };
    m.hangDeco[0] = [](Canvas& c) {  // a brass lamp on a chain
        chainDown(c, 22.5f, -2, 14, rgb(0xc8a040));
        glow(c, 22.5f, 24, 20, rgb(0xffe0a0), 0.5f);
        Path l;
        l.moveTo(15, 18).lineTo(30, 18).lineTo(27, 28).lineTo(18, 28).close();
        c.part(l, rgb(0xd0a040), pal::ink, 1.2f, 1.f);
        Path g;
        g.rect(19.5f, 21, 6, 5);
        c.fill(g, rgb(0xfff0c0));
    };
    m.hangDeco[1] = [](Canvas& c) {  // water dripping from the ceiling
        for (int i = 0; i < 3; ++i) {
            // The drop hangs at 6 or lower, so the thread above it, which ends at y - 3, has a
            // length of at least 3.
            float x = 11 + i * 11.f, y = 6 + hash01(i, 462) * 22;
            Path s;
            s.rect(x - 0.6f, 0, 1.2f, y - 3);
            c.fill(s, rgb(0xb0e0ff, 0.35f));
            Path d;
            d.moveTo(x, y - 3).quadTo(x + 2.4f, y + 1, x, y + 2).quadTo(x - 2.4f, y + 1, x, y - 3);
            c.fill(d, rgb(0xd0f0ff, 0.9f));
        }
    };
    m.floorDeco[0] = [](Canvas& c) {  // a broken column
        Path p;
        p.moveTo(13, 45).lineTo(13, 22).lineTo(18, 18).lineTo(22, 24).lineTo(27, 17).lineTo(32, 21).lineTo(32, 45);
        c.part(p, rgb(0xe0dcd0), pal::ink, 1.3f, 2.f);
        for (int i = 0; i < 2; ++i) {
            Path f;
            // The grooves start at 25, just under the lowest notch of the broken top at 24, so
            // they stay on the column.
            f.rect(18.f + i * 8, 25, 1.5f, 20);
            c.fill(f, rgb(0x9a988e));
        }
    };
    m.floorDeco[1] = [](Canvas& c) {  // an amphora
        Path a;
        a.moveTo(19, 45)
            .quadTo(10, 36, 16, 26)
            .lineTo(19, 20)
            .lineTo(19, 15)
            .lineTo(26, 15)
            .lineTo(26, 20)
            .lineTo(29, 26);
        a.quadTo(35, 36, 26, 45).close();
        c.part(a, rgb(0xb86a40), pal::ink, 1.3f, 2.f);
        Path band;
        band.rect(14, 30, 17, 2);
        c.fill(band, rgb(0x2a1a14));
    };
    m.cornerDeco = [](Canvas& c) {  // green slime in the corner
        Path s;
        s.moveTo(0, 0).lineTo(30, 0).quadTo(18, 5, 12, 10).quadTo(6, 16, 4, 30).lineTo(0, 34).close();
        c.fill(s, rgb(0x3a8a5a, 0.75f));
        // The web is laid over the slime and is fainter than the cellar's, so the slime still
        // shows through it.
        cobweb(c, rgb(0xe0f0f0, 0.35f));
    };
    m.ladder = [](Canvas& c, bool top) {  // a brass pool ladder
        ladder(
            c, top,
            [top](Canvas& c, float x, float y0, float y1) {
                Path r;
                // The top rails are drawn upwards from the floor and bend outwards over the last 4
                // points: the left one ends at x = 6.5, the right one at 38.5. The test against 22
                // tells the two rails apart.
                if (top) r.moveTo(x, y1).lineTo(x, y0 + 4).quadTo(x, y0, x + (x < 22 ? -4 : 4), y0);
                else r.moveTo(x, y0).lineTo(x, y1);
                c.stroke(r, 5.f, pal::ink, false);
                c.stroke(r, 3.f, rgb(0xe8c860), false);
                Path hl;
                // On a top tile the highlight starts below the bend, since it is a straight line
                // and would leave the curved rail.
                hl.moveTo(x - 0.6f, top ? y0 + 5 : y0).lineTo(x - 0.6f, y1);
                c.stroke(hl, 0.8f, rgb(0xfff4c0), false);
            },
            [](Canvas& c, float y) {
                Path r;
                r.rect(11, y, 23, 3);
                c.part(r, rgb(0xd8d8d0), pal::ink, 1.f, 1.f);
            });
    };
    m.water = rgb(0x1f6a9a);
    m.waterLight = rgb(0xd8f4ff);
    m.earth = [](Canvas& c, bool top) {
        plainEarth(c, rgb(0x8a7a58), rgb(0xe8e0d0), 480);  // silt with shells
        if (top) earthTop(c, rgb(0xd0c090), rgb(0x8a7a58));
    };
    return m;
}

Material forge() {
    Material m;
    m.name = "forge";
    // Four rows of two make flat bricks, 22.5 wide and 11.25 high.
    Masonry face{4, 2, 0.5f, 1.8f, 0.8f, rgb(0xa4442e), rgb(0x2a1410), 0.35f, 0.3f, 490};
    Masonry backM{4, 3, 0.5f, 1.5f, 0.6f, rgb(0x40221e), rgb(0x140a08), 0.3f, 0.3f, 491};
    // Soot begins at a noise of 0.4 and is full at 0.9. There an amount of 0.35 leaves 65 percent
    // of the brightness, and the back wall's 0.5 leaves half.
    auto soot = [](Color k, float x, float y, float amount) {
        float n = tileNoise(x, y, 15, 45, 495);
        return shade(k, 1.f - amount * std::clamp((n - 0.4f) * 2.f, 0.f, 1.f));
    };
    m.face = [face, soot](float x, float y) { return soot(masonry(face, x, y), x, y, 0.35f); };
    m.faceDetail = [](Canvas& c, int v) {
        if (v == 1) {  // a riveted iron plate
            Path p;
            p.rect(11, 12, 23, 20);
            c.part(p, rgb(0x5a4a48), pal::ink, 1.2f, 1.5f);
            Path rust;
            rust.ellipse(26, 26, 7, 5);
            c.fill(rust, rgb(0x8a4a2a, 0.5f));
            for (int k = 0; k < 4; ++k) {
                Path r;
                // The two tests on k give the four combinations of left or right and top or
                // bottom, which puts a rivet 3 points in from each corner of the plate.
                r.circle(k % 2 ? 31 : 14, k < 2 ? 15 : 29, 1.3f);
                c.part(r, rgb(0x9a9090), pal::ink, 0.5f, 0.5f);
            }
        } else {  // scorched bricks with a glowing crack
            Path s;
            s.ellipse(22, 26, 15, 11);
            c.fill(s, radial({22, 26}, 15, rgb(0x000000, 0.55f), rgb(0x000000, 0)));
            Path cr;
            cr.moveTo(12, 20).lineTo(19, 26).lineTo(17, 31).lineTo(27, 35);
            // A wide dark line under a narrow bright one makes the crack seem to glow from inside
            // the brick.
            c.stroke(cr, 2.4f, rgb(0x1a0a08), false);
            c.stroke(cr, 1.f, rgb(0xff8a30), false);
        }
    };
    // The girder is drawn here instead of with slab, because it has rivets where slab would put
    // joints. It keeps the same heights, 9 for the body and 2 for the lip, so the dark cuts made
    // by solid still fit.
    m.ledge = [](Canvas& c) {  // an iron girder, lit by the fires
        Path g;
        g.rect(0, 0, T, 9);
        c.fill(g, linear({0, 0}, rgb(0x8a9098), {0, 9}, rgb(0x3a3e46)));
        Path hl;
        hl.rect(0, 0, T, 1.5f);
        c.fill(hl, rgb(0xffb070, 0.7f));
        Path lip;
        lip.rect(0, 9, T, 2);
        c.fill(lip, rgb(0x140c10, 0.9f));
        for (int i = 0; i < 3; ++i) {
            Path r;
            // Rivets are centred at 7.5, 22.5 and 37.5, so their spacing of 15 carries on into the
            // neighbouring tile.
            r.circle(i * 15.f + 7.5f, 5, 1.5f);
            c.part(r, rgb(0xb0b8c0), pal::ink, 0.6f, 0.5f);
        }
    };
    m.rimLight = rgb(0xffb080, 0.5f);
    m.rimDark = rgb(0x000000, 0.55f);
    m.back = [backM, soot](float x, float y) { return soot(flatter(masonry(backM, x, y), backM.face), x, y, 0.5f); };
    m.backDetail = [](Canvas& c, int v) {
        if (v == 1) {  // a small vent in the wall
            // Within this block the path hides the parameter v, so the variant cannot be read
            // again after this point.
            Path v;
            v.roundRect(15, 18, 15, 10, 2);
            c.part(v, rgb(0x2a2a30), pal::ink, 1.f, 0.5f);
            for (int i = 0; i < 3; ++i) {
                Path slot;
                slot.rect(17.5f, 20.f + i * 2.6f, 10, 1.2f);
                c.fill(slot, rgb(0x0a0808));
            }
        } else {  // a brick still warm from a fire behind it
            Path g;
            g.circle(22.5f, 26, 16);
            c.fill(g, radial({22.5f, 26}, 16, rgb(0xff6020, 0.22f), rgb(0xff6020, 0)));
        }
    };
    m.shadow = 0.6f;
    m.wallDeco[0] = [](Canvas& c) {  // a furnace vent glowing orange
        glow(c, 22.5f, 24, 22, rgb(0xff7a2a), 0.6f);
        Path v;
        v.roundRect(10, 14, 25, 20, 4);
        c.part(v, rgb(0x3a3a40), pal::ink, 1.4f, 1.f);
        Path fire;
        fire.rect(13, 17, 19, 14);
        c.fill(fire, linear({0, 17}, rgb(0xffd060), {0, 31}, rgb(0xd43d12)));
        // The bars are painted over the fire, from 15 to just past 30, inside the opening that
        // spans 13 to 32.
        for (int i = 0; i < 4; ++i) {
            Path b;
            b.rect(15.f + i * 4.5f, 17, 1.8f, 14);
            c.fill(b, rgb(0x2a2a30));
        }
    };
    m.wallDeco[1] = [](Canvas& c) {  // tongs and a hammer on pegs
        Path peg;
        peg.circle(15, 10, 1.8f).circle(30, 10, 1.8f);
        c.fill(peg, rgb(0x9aa0a8));
        Path t;
        t.moveTo(15, 10).lineTo(11, 36).moveTo(15, 10).lineTo(19, 36);
        c.stroke(t, 2.6f, pal::ink, false);
        c.stroke(t, 1.3f, rgb(0x8a9098), false);
        Path h;
        h.rect(29, 10, 2.5f, 24);
        c.part(h, pal::wood, pal::ink, 1.f, 0.5f);
        Path head;
        head.rect(24, 32, 13, 6);
        c.part(head, rgb(0x6a7078), pal::ink, 1.f, 1.f);
    };
    m.wallDeco[2] = [](Canvas& c) {  // a cog
        Path g;
        g.circle(22.5f, 22.5f, 11);
        for (int i = 0; i < 8; ++i) {
            float a = i * 0.785f;
            // Each tooth is a circle centred on the wheel's rim, so half of it sticks out and the
            // cog reaches 14 from its middle. All eight share the wheel's path and merge with it.
            g.circle(22.5f + std::cos(a) * 11, 22.5f + std::sin(a) * 11, 3);
        }
        c.part(g, rgb(0x6a6870), pal::ink, 1.3f, 1.5f);
        Path hub;
        hub.circle(22.5f, 22.5f, 4);
        c.part(hub, rgb(0x2a2a30), pal::ink, 1.f, 0.5f);
    };
    m.hangDeco[0] = [](Canvas& c) {  // a chain with a hook
        chainDown(c, 22.5f, -2, 26, pal::steelDark);
        Path hook;
        hook.moveTo(22.5f, 30).lineTo(22.5f, 35).quadTo(22.5f, 41, 17, 39);
        c.stroke(hook, 3.4f, pal::ink, false);
        c.stroke(hook, 2.f, pal::steel, false);
    };
    m.hangDeco[1] = [](Canvas& c) {  // a caged lamp on a chain
        chainDown(c, 22.5f, -2, 12, pal::steelDark);
        glow(c, 22.5f, 22, 20, rgb(0xff8a40), 0.5f);
        Path g;
        g.roundRect(17, 14, 11, 15, 3);
        c.fill(g, rgb(0xffb060));
        Path cage;
        cage.moveTo(17, 14).lineTo(17, 29).moveTo(22.5f, 14).lineTo(22.5f, 29).moveTo(28, 14).lineTo(28, 29);
        cage.moveTo(16, 14).lineTo(29, 14).moveTo(16, 29).lineTo(29, 29).moveTo(17, 21.5f).lineTo(28, 21.5f);
        // The bars are stroked over the lit glass, in ink and then in metal, so the light appears
        // to be behind them.
        c.stroke(cage, 2.2f, pal::ink, false);
        c.stroke(cage, 1.f, rgb(0x6a6870), false);
    };
    m.floorDeco[0] = [](Canvas& c) {  // an anvil
        Path a;
        a.moveTo(6, 26).lineTo(34, 26).quadTo(40, 27, 40, 31).lineTo(30, 32).lineTo(27, 38).lineTo(31, 45);
        a.lineTo(13, 45).lineTo(17, 38).lineTo(14, 32).lineTo(8, 31).close();
        c.part(a, rgb(0x4a4e58), pal::ink, 1.4f, 2.f);
        Path hl;
        hl.rect(8, 26.5f, 26, 1.5f);
        c.fill(hl, rgb(0xffb070, 0.7f));
    };
    m.floorDeco[1] = [](Canvas& c) {  // a heap of coal with embers
        Path h;
        for (int i = 0; i < 7; ++i)
            h.circle(9 + i * 4.5f, 42 - (i > 1 && i < 5 ? 5.f : 0.f), 4 + hash01(i, 496) * 1.5f);
        c.part(h, rgb(0x26242a), pal::ink, 1.f, 1.f);
        for (int i = 0; i < 3; ++i) {
            Path e;
            e.circle(14 + i * 8.f, 39 + hash01(i, 497) * 3, 1.2f);
            c.fill(e, rgb(0xff8a30));
        }
    };
    m.cornerDeco = [](Canvas& c) {  // a pipe out of the wall, bent down to a dripping spout
        // The pipe is 8 thick and starts at x = 0, at the wall on the left. The outline follows
        // its outer side down and its inner side back, and the flange then covers the open end at
        // 30.
        Path p;
        p.moveTo(0, 4).lineTo(14, 4).quadTo(22, 4, 22, 12).lineTo(22, 30).lineTo(14, 30).lineTo(14, 14);
        p.quadTo(14, 12, 12, 12).lineTo(0, 12).close();
        c.part(p, rgb(0x8a6a58), pal::ink, 1.2f, 1.5f);
        Path flange;
        flange.rect(12, 29, 12, 4);
        c.part(flange, rgb(0x5a4a40), pal::ink, 1.f, 0.5f);
        Path drop;
        drop.ellipse(18, 38, 1.3f, 1.8f);
        c.fill(drop, rgb(0xb0d0e0, 0.85f));
    };
    m.ladder = [](Canvas& c, bool top) {  // an iron ladder, its edges caught by the fire light
        ladder(
            c, top,
            [](Canvas& c, float x, float y0, float y1) {
                Path r;
                r.rect(x - 2.5f, y0, 5, y1 - y0);
                c.part(r, rgb(0xa8b0b8), pal::ink, 1.3f, 1.5f);
                Path hl;
                hl.rect(x - 1.5f, y0, 1, y1 - y0);
                c.fill(hl, rgb(0xffc080, 0.8f));
            },
            [](Canvas& c, float y) {
                Path r;
                r.rect(11, y, 23, 3);
                c.part(r, rgb(0xc8ccd0), pal::ink, 1.f, 1.f);
            });
    };
    m.water = rgb(0x2a4450);
    m.waterLight = rgb(0xffc890);
    m.earth = [](Canvas& c, bool top) {
        plainEarth(c, rgb(0x2e2a2c), rgb(0x4a4448), 498);  // slag and cinders
        for (int i = 0; i < 4; ++i) {
            Path e;
            e.circle(7 + hash01(i, 499) * 31, 14 + hash01(i, 500) * 26, 1.1f);
            c.fill(e, rgb(0xff7a2a, 0.9f));
        }
        // The crust comes last, over the earth and its embers, which start at y = 14 and stay
        // clear of it.
        if (top) earthTop(c, rgb(0x6a5a50), rgb(0x2e2a2c));
    };
    return m;
}

Material catacombs() {
    Material m;
    m.name = "catacombs";
    Masonry face{2, 2, 0.5f, 2.4f, 2.5f, rgb(0x6e5484), rgb(0x1a1024), 0.3f, 0.35f, 510};
    // Every bone in this material is a shade of this one colour, and darker shades push a piece
    // back into the wall.
    const Color boneC = rgb(0xe2d6b8);
    m.face = [face](float x, float y) { return masonry(face, x, y); };
    m.faceDetail = [boneC](Canvas& c, int v) {
        if (v == 1) {  // a skull set into the stone
            Path n;
            n.roundRect(12, 12, 21, 21, 6);
            c.fill(n, rgb(0x140c1a));
            skull(c, 22.5f, 21, 7, shade(boneC, 0.9f));
        } else {  // crossed bones in relief
            bone(c, 11, 14, 34, 34, shade(boneC, 0.85f));
            bone(c, 34, 14, 11, 34, shade(boneC, 0.85f));
        }
    };
    m.ledge = [boneC](Canvas& c) {  // a pale slab edged with small bones
        slab(c, rgb(0xb8a8c8), rgb(0x5e4a70), rgb(0x3a2a48));
        // Each bone is 9 long with 6 points to the next, also across the seam: the last ends at 42
        // and the next tile's first begins at 48. They lie across the slab's lower edge at 9.
        for (int i = 0; i < 3; ++i) bone(c, i * 15.f + 3, 9.5f, i * 15.f + 12, 9.5f, boneC, 1.2f);
    };
    m.rimLight = rgb(0xd8c8f0, 0.55f);
    m.rimDark = rgb(0x000000, 0.55f);
    // The back wall is an ossuary: skulls in rows between the stones, repeating every 45.
    Masonry backM{3, 3, 0.5f, 1.8f, 3.f, rgb(0x2e2238), rgb(0x0e0814), 0.3f, 0.3f, 511};
    m.back = [backM](float x, float y) { return flatter(masonry(backM, x, y), backM.face); };
    m.backDetail = [boneC](Canvas& c, int v) {
        if (v == 1) {  // a row of skulls in a niche
            Path n;
            n.rect(3, 14, 39, 17);
            c.fill(n, rgb(0x0e0812));
            // Skulls of radius 5 centred at y = 22 reach from 17.5 to 28, inside the niche that
            // runs from 14 to 31.
            for (int i = 0; i < 3; ++i) skull(c, 10 + i * 12.5f, 22, 5, shade(boneC, 0.75f));
        } else {  // bones stacked in a niche
            Path n;
            n.rect(6, 16, 33, 14);
            c.fill(n, rgb(0x0e0812));
            for (int i = 0; i < 4; ++i) bone(c, 9, 19 + i * 3.2f, 36, 19 + i * 3.2f, shade(boneC, 0.7f), 1.2f);
        }
    };
    m.shadow = 0.6f;
    m.wallDeco[0] = [](Canvas& c) {  // candles on a ledge
        Path l;
        l.rect(8, 33, 29, 4);
        c.part(l, rgb(0x5e4a70), pal::ink, 1.f, 1.f);
        // The candles stand on the ledge's top at 33 and differ in height and in phase, so that
        // their flames do not look alike.
        candle(c, 14, 33, 10, 0.1f);
        candle(c, 23, 33, 14, 0.5f);
        candle(c, 31, 33, 8, 0.8f);
    };
    m.wallDeco[1] = [boneC](Canvas& c) {  // a skull niche
        Path n;
        n.moveTo(9, 40).lineTo(9, 20).quadTo(9, 8, 22.5f, 8).quadTo(36, 8, 36, 20).lineTo(36, 40);
        c.stroke(n, 3.f, pal::ink);
        c.fill(n, rgb(0x100a16));
        skull(c, 22.5f, 29, 7, shade(boneC, 0.85f));
    };
    m.wallDeco[2] = [](Canvas& c) { wallTorch(c, rgb(0x3a2a44), rgb(0xd0a0ff), 0.7f); };
    m.hangDeco[0] = [](Canvas& c) {  // chains with shackles
        chainDown(c, 14, -2, 24, pal::steelDark);
        chainDown(c, 31, -2, 16, pal::steelDark);
        Path s;
        // The shackles overlap the last links of their chains, which end at 27 on the left and at
        // 20 on the right.
        s.ellipse(14, 29, 4, 3);
        s.ellipse(31, 21, 4, 3);
        c.stroke(s, 3.f, pal::ink);
        c.stroke(s, 1.6f, pal::steel);
    };
    m.hangDeco[1] = [boneC](Canvas& c) {  // bones hung on strings
        for (int i = 0; i < 3; ++i) {
            // A string is 10 to 24 long and the bone adds 9, so the lowest end stays above 34.
            float x = 11 + i * 11.f, l = 10 + hash01(i, 512) * 14;
            Path s;
            s.moveTo(x, 0).lineTo(x, l);
            c.stroke(s, 0.9f, rgb(0xa09080), false);
            bone(c, x, l, x, l + 9, boneC, 1.3f);
        }
    };
    m.floorDeco[0] = [boneC](Canvas& c) {  // a pile of bones and a skull
        bone(c, 6, 43, 24, 40, shade(boneC, 0.9f));
        bone(c, 20, 44, 38, 42, shade(boneC, 0.85f));
        skull(c, 26, 36, 6.5f, boneC);
    };
    m.floorDeco[1] = [](Canvas& c) {  // candle stubs on the floor
        candle(c, 14, 45, 7, 0.3f);
        candle(c, 22, 45, 11, 0.6f);
        candle(c, 31, 45, 5, 0.9f);
    };
    m.cornerDeco = [](Canvas& c) { cobweb(c, rgb(0xe8e0f0, 0.6f)); };
    m.ladder = [boneC](Canvas& c, bool top) {  // rails of long bones, rungs of ribs
        ladder(
            c, top,
            [boneC](Canvas& c, float x, float y0, float y1) {
                Path r;
                r.rect(x - 2.2f, y0, 4.4f, y1 - y0);
                c.part(r, boneC, pal::ink, 1.2f, 1.2f);
                // In a full tile the knuckles come at 14, 29 and 44, between the rungs at 6, 21
                // and 36, and the next tile continues the step of 15.
                for (float y = y0 + 14; y < y1; y += 15) {
                    Path k;
                    k.ellipse(x, y, 3.4f, 2.2f);
                    c.part(k, boneC, pal::ink, 0.9f, 0.6f);
                }
            },
            [boneC](Canvas& c, float y) {
                Path r;
                // The rung is a band between two curves that both bow upwards: its upper edge
                // rises from y + 3 at the ends to y + 0.75 in the middle.
                r.moveTo(11, y + 3)
                    .quadTo(22.5f, y - 1.5f, 34, y + 3)
                    .lineTo(34, y + 5.5f)
                    .quadTo(22.5f, y + 1, 11, y + 5.5f);
                r.close();
                c.part(r, shade(boneC, 0.95f), pal::ink, 1.f, 0.8f);
            });
    };
    m.water = rgb(0x4a3478);
    m.waterLight = rgb(0xe0c8ff);
    m.earth = [boneC](Canvas& c, bool top) {
        plainEarth(c, rgb(0x3e3040), rgb(0x5a4a60), 520);
        bone(c, 10, 30, 19, 27, shade(boneC, 0.7f), 1.1f);
        bone(c, 28, 18, 35, 22, shade(boneC, 0.7f), 1.1f);
        if (top) earthTop(c, rgb(0x7a6880), rgb(0x3e3040));
    };
    return m;
}

Material caves() {
    Material m;
    m.name = "caves";
    // Packed earth in strata with stones in it and roots running through, all repeating every 45.
    auto earthFace = [](float x, float y, Color base, uint32_t seed, float roots, float stones) {
        float n = tileNoise(x, y, 5, 45, seed) * 0.45f + tileNoise(x, y, 9, 45, seed + 1) * 0.55f;
        // The sine repeats every 15 points, giving three layers per tile. The noise moves the
        // layers up and down so they are not straight, and as it repeats too, the seam still
        // closes.
        float strata = 0.5f + 0.5f * std::sin((y + 6 * tileNoise(x, y, 15, 45, seed + 2)) * 6.2832f / 15.f);
        Color k = shade(base, 0.72f + 0.3f * n + 0.12f * strata);
        // Stones: one per 15-point cell where the cell's hash allows.
        int ci = int(x / 15.f) % 3, cj = int(y / 15.f) % 3;
        float h = hash01(uint32_t(ci), uint32_t(cj), seed + 3);
        // With stones = 0.45 a cell needs a hash above 0.55 to hold one, so a larger value means
        // more stones. The same hash also sets how far right the stone lies. A pixel tests the
        // stone of its own cell alone.
        if (h > 1.f - stones) {
            float sx = float(ci) * 15 + 4 + h * 7, sy = float(cj) * 15 + 4 + hash01(ci, cj, seed + 4) * 7;
            float d = std::hypot((x - sx) / 3.6f, (y - sy) / 2.6f);
            Color stone = mix(base, rgb(0x8a8278), 0.35f + 0.4f * stones);
            // Here d is 0 at the stone's middle and 1 at its edge. Brightness falls off towards
            // the edge and also with y, so the upper side looks lit; the ring from 1 to 1.3 is the
            // dark gap around it.
            if (d < 1.f) k = shade(stone, 0.75f + 0.35f * (1 - d) - (y - sy) * 0.04f);
            else if (d < 1.3f) k = shade(k, 0.7f);
        }
        float r = vein(x, y, 15, seed + 5, 0.05f);
        if (r > 0 && roots > 0) k = mix(k, rgb(0xa07848), r * roots);
        return k;
    };
    m.face = [earthFace](float x, float y) { return earthFace(x, y, rgb(0x7a5838), 530, 0.9f, 0.45f); };
    m.faceDetail = [](Canvas& c, int v) {
        if (v == 1) {  // a big stone
            Path s;
            s.moveTo(14, 30).quadTo(15, 20, 24, 19).quadTo(33, 20, 32, 29).quadTo(28, 35, 21, 34).close();
            c.part(s, rgb(0x8a7a68), pal::ink, 1.2f, 1.8f);
            Path hl;
            hl.moveTo(18, 24).quadTo(21, 21, 26, 21.5f);
            c.stroke(hl, 1.4f, rgb(0xc8c4bc), false);
        } else {  // a knot of roots
            Path r;
            r.moveTo(8, 12).quadTo(20, 20, 22, 30).quadTo(24, 38, 36, 36);
            r.moveTo(22, 28).quadTo(30, 22, 37, 14);
            c.stroke(r, 3.6f, pal::ink, false);
            c.stroke(r, 2.2f, rgb(0xb08858), false);
        }
    };
    m.ledge = [](Canvas& c) {  // grass on the earth
        // No slab is used here, so there is neither a dark lip nor joints: the soil band covers 8
        // points and the grass hangs over it.
        Path soil;
        soil.rect(0, 0, T, 8);
        c.fill(soil, linear({0, 0}, rgb(0x8a6a44), {0, 8}, rgb(0x5a4028)));
        Path grass;
        grass.moveTo(0, 0).lineTo(45, 0).lineTo(45, 4);
        for (int i = 15; i >= 0; --i) grass.lineTo(i * 3.f, 4 + ((i % 2) ? 3.f : 0.5f) + (i % 5 == 0 ? 2.f : 0.f));
        c.fill(grass, linear({0, 0}, rgb(0x9ad050), {0, 8}, rgb(0x4a8a2a)));
        Path hl;
        hl.rect(0, 0, T, 1.2f);
        c.fill(hl, rgb(0xe0ffb0, 0.6f));
    };
    m.rimLight = rgb(0xe0c090, 0.5f);
    m.rimDark = rgb(0x000000, 0.55f);
    m.underside = [](Canvas& c) {  // root ends poking out under the earth
        for (int i = 0; i < 3; ++i) {
            Path r;
            float x = 7 + i * 15.f + hash01(i, 531) * 4, l = 5 + hash01(i, 532) * 6;
            // Roots run to the tile's lower edge, and solid then paints its dark lip over their
            // last 3 points.
            r.moveTo(x, 45 - l).quadTo(x + 2, 45 - l / 2, x + 0.5f, 45);
            c.stroke(r, 1.6f, rgb(0xa07848), false);
        }
    };
    // The back wall has fewer roots and stones than the face and is darkened by a quarter, so it
    // stays behind.
    m.back = [earthFace](float x, float y) { return shade(earthFace(x, y, rgb(0x4a3424), 540, 0.3f, 0.2f), 0.75f); };
    m.backDetail = [](Canvas& c, int v) {
        if (v == 1) {  // a dark hollow in the rock
            Path h;
            h.ellipse(22, 24, 10, 7);
            c.fill(h, radial({22, 24}, 10, rgb(0x0a0604, 0.9f), rgb(0x0a0604, 0.2f)));
        } else {  // pale roots across the wall
            Path r;
            r.moveTo(4, 10).quadTo(18, 18, 24, 30).quadTo(28, 38, 40, 40);
            c.stroke(r, 2.4f, rgb(0x000000, 0.5f), false);
            c.stroke(r, 1.4f, rgb(0x8a6a44), false);
        }
    };
    m.shadow = 0.6f;
    // This look's light at index 0 comes from the mushrooms' glow; its torch is the second wall
    // piece.
    m.wallDeco[0] = [](Canvas& c) {  // glowing mushrooms on a root
        Path r;
        r.moveTo(4, 36).quadTo(22, 30, 41, 37);
        c.stroke(r, 3.f, rgb(0x6a4a2c), false);
        mushrooms(c, rgb(0x70e0d0), rgb(0xc8f0e8), true, 541);
    };
    m.wallDeco[1] = [](Canvas& c) { wallTorch(c, pal::woodDark, pal::torch, 0.9f); };
    m.wallDeco[2] = [](Canvas& c) {  // crystals in the rock
        const float xs[3] = {16, 23, 29}, hs[3] = {10, 16, 9};
        glow(c, 22.5f, 28, 18, rgb(0x90b0ff), 0.4f);
        for (int i = 0; i < 3; ++i) {
            Path k;
            // All three crystals stand on y = 36, and the listed heights put their tips at 26, 20
            // and 27.
            k.polygon({{xs[i] - 3, 36}, {xs[i], 36 - hs[i]}, {xs[i] + 3, 36}});
            c.part(k, rgb(0xa8c0ff), pal::ink, 1.f, 1.f);
        }
    };
    m.hangDeco[0] = [](Canvas& c) {  // long roots hanging from the ceiling
        for (int i = 0; i < 4; ++i) {
            Path r;
            float x = 7 + i * 10.f + hash01(i, 542) * 3, l = 16 + hash01(i, 543) * 24;
            // The bend changes sides from one root to the next, so that neighbours do not run
            // parallel.
            r.moveTo(x, 0).quadTo(x + 4 * ((i % 2) ? 1 : -1), l * 0.5f, x + 1, l);
            // A wide half-transparent dark line goes under the root in place of ink, which gives
            // it a soft shadow instead of a hard outline.
            c.stroke(r, 3.f, rgb(0x000000, 0.5f), false);
            c.stroke(r, 1.8f, rgb(0xb08858), false);
        }
    };
    m.hangDeco[1] = [](Canvas& c) {  // stalactites
        const float xs[3] = {12, 24, 33}, ls[3] = {16, 26, 11};
        for (int i = 0; i < 3; ++i) {
            Path s;
            s.polygon({{xs[i] - 5, 0}, {xs[i] + 5, 0}, {xs[i] + 0.5f, ls[i]}});
            c.part(s, rgb(0x7a6a5a), pal::ink, 1.f, 1.2f);
        }
    };
    m.floorDeco[0] = [](Canvas& c) { mushrooms(c, rgb(0xd04a30), rgb(0xf0e0c8), false, 544); };
    m.floorDeco[1] = [](Canvas& c) {  // stones and a stalagmite
        Path s;
        s.polygon({{16, 45}, {21, 24}, {26, 45}});
        c.part(s, rgb(0x7a6a5a), pal::ink, 1.f, 1.2f);
        Path st;
        st.ellipse(33, 42, 6, 4);
        st.ellipse(9, 43, 5, 3);
        c.part(st, rgb(0x8a8278), pal::ink, 1.f, 1.2f);
    };
    m.cornerDeco = [](Canvas& c) {  // roots growing out of the corner
        Path r;
        // Three separate roots in one path: each moveTo starts a new one, on the left wall or on
        // the ceiling, so all of them grow from the corner's two sides.
        r.moveTo(0, 4).quadTo(16, 8, 22, 26).moveTo(6, 0).quadTo(12, 14, 10, 34).moveTo(0, 16).quadTo(6, 22, 4, 40);
        c.stroke(r, 3.2f, rgb(0x000000, 0.5f), false);
        c.stroke(r, 2.f, rgb(0xb08858), false);
    };
    m.ladder = [](Canvas& c, bool top) {  // poles lashed together with rope
        ladder(
            c, top,
            [](Canvas& c, float x, float y0, float y1) {
                Path r;
                r.rect(x - 2.8f, y0, 5.6f, y1 - y0);
                c.part(r, rgb(0xd0a060), pal::ink, 1.3f, 1.5f);
            },
            [](Canvas& c, float y) {
                Path r;
                r.roundRect(9, y, 27, 4, 2);
                c.part(r, rgb(0xc89458), pal::ink, 1.f, 1.f);
                Path lash;
                lash.moveTo(8, y - 1).lineTo(13, y + 5).moveTo(37, y - 1).lineTo(32, y + 5);
                c.stroke(lash, 1.4f, rgb(0xe8d8a8), false);
            });
    };
    m.water = rgb(0x2a4a3a);
    m.waterLight = rgb(0xd0f0d8);
    m.earth = [earthFace](Canvas& c, bool top) {
        // The earth cells reuse the face pattern instead of plainEarth, with another colour and
        // seed, so the stones and roots come from the noise and no pebbles are scattered.
        fillPixels(c, [earthFace](float x, float y) { return earthFace(x, y, rgb(0x6a4a30), 550, 0.7f, 0.35f); });
        if (top) {
            Path grass;
            grass.moveTo(0, 0).lineTo(45, 0).lineTo(45, 4);
            for (int i = 15; i >= 0; --i) grass.lineTo(i * 3.f, 4 + ((i % 2) ? 3.f : 0.5f));
            c.fill(grass, linear({0, 0}, rgb(0x8ac048), {0, 7}, rgb(0x3a7a2a)));
        }
    };
    return m;
}

}  // namespace

void addMaterials() {
    // Kept alive for the whole run: the tiles' drawings refer to them.
    static const Material materials[] = {cellar(), well(), halls(), forge(), catacombs(), caves()};
    // The loop variable must remain a reference: a copy would end with each round, and the tiles
    // would be left pointing at it.
    for (const Material& m : materials) tileset(m.name, 8, materialTiles(m));
}

}  // namespace art
