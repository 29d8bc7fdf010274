// fontgen: renders one bitmap font of the game from its recipe (art/fonts/*.font).
//   fontgen art/fonts/f8_50sd.font FONT_DIR OUT_DIR
// Writes OUT_DIR/<name>.fnt (BMFont text) and OUT_DIR/<name>.png (its page). Glyphs are white with a
// soft dark shadow and an optional dark outline baked in, so a label's tint colours the letters and
// leaves the rest dark: texts stay readable over a busy level.
// On a bad recipe or a missing glyph it says why and leaves any previous output untouched.
#include <ft2build.h>

#include "PngWriter.h"
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Renders each character of a recipe into its own RGBA cell, packs the cells on one page and
// writes the page with its BMFont description. readRecipe() checks the settings and gathers the
// characters; main() then sets the pixel size on the FreeType face, which renderGlyph() and the
// line metrics depend on. renderGlyph() fills a Glyph's size, offsets and pixels, pack() adds its
// place, and main() uses both for the page and the text. Results go to ".part" files that are
// renamed at the end, so a run that fails earlier leaves the old output alone.
struct Recipe {
    std::string face;
    int size = 0;
    // These values apply when a recipe has no 'shadow' line; an opacity of 0 turns the shadow off.
    int shadowX = 2, shadowY = 2, blur = 2;
    double shadowAlpha = 0.7;
    double outline = 0, outlineAlpha = 0;  // a dark ring this many pixels wide round each letter
    // A set drops characters listed twice and keeps them in code order, which is also the order of
    // the char and kerning lines.
    std::set<uint32_t> chars;
};

// A character without pixels, such as a space, keeps width and height 0 and an empty rgba; pack()
// skips it, but it still gets a char line for its advance.
struct Glyph {
    uint32_t code = 0;
    int width = 0, height = 0;  // the cell, shadow included
    int xoffset = 0, yoffset = 0, xadvance = 0;
    int x = 0, y = 0;  // place on the page
    std::vector<uint8_t> rgba;
};

// Returns false so that a check can report and leave in one statement; main() adds ", 1" to turn
// that into an exit code.
bool fail(const std::string& what) {
    std::fprintf(stderr, "fontgen: %s\n", what.c_str());
    return false;
}

std::string dirOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Cuts at the first dot of the file name, so "a.b.font" gives "a". Without a slash, npos + 1 wraps
// to 0 and the whole path is taken.
std::string baseName(const std::string& path) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    return name.substr(0, name.find('.'));
}

// UTF-8 to code points; false on a malformed sequence.
bool decodeUtf8(const std::string& s, std::vector<uint32_t>& out) {
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte's top bits tell how many bytes follow; -1 marks a byte that cannot start a
        // character.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || (extra > 0 && i + size_t(extra) >= s.size())) return false;
        uint32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1f) : extra == 2 ? (c & 0x0f) : (c & 0x07);
        for (int k = 1; k <= extra; ++k) {
            unsigned char d = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((d >> 6) != 2) return false;
            // Each following byte adds six bits. For C3 A9 the lead leaves 3, and 3 * 64 + 0x29
            // gives U+00E9.
            cp = (cp << 6) | (d & 0x3f);
        }
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return true;
}

// The character list: "U+0020..U+007E" lines add ranges, any other line adds its own characters.
bool readCharset(const std::string& path, std::set<uint32_t>& chars) {
    std::ifstream in(path);
    if (!in) return fail(path + ": cannot open");
    int n = 0;
    for (std::string line; std::getline(in, line);) {
        ++n;
        // Lines from files with Windows line ends keep a carriage return, which would break the
        // range test below.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        unsigned a = 0, b = 0;
        char tail = 0;
        if (line.rfind("U+", 0) == 0) {
            // The extra %c catches anything after the second number: a clean line converts exactly
            // 2 items, trailing text makes it 3. The span limit stops a mistyped range from asking
            // for a huge number of glyphs.
            if (std::sscanf(line.c_str(), "U+%x..U+%x%c", &a, &b, &tail) != 2 || a > b || b > 0x10ffff || b - a > 4096)
                return fail(path + ":" + std::to_string(n) + ": a range reads U+0020..U+007E");
            for (unsigned c = a; c <= b; ++c) chars.insert(c);
            continue;
        }
        std::vector<uint32_t> cps;
        // Decoded into a list of its own, so a malformed line adds none of its characters to the
        // set.
        if (!decodeUtf8(line, cps)) return fail(path + ":" + std::to_string(n) + ": not UTF-8");
        for (uint32_t c : cps)
            if (c >= 0x20) chars.insert(c);
    }
    return true;
}

bool readRecipe(const std::string& path, Recipe& r) {
    std::ifstream in(path);
    if (!in) return fail(path + ": cannot open");
    int n = 0;
    for (std::string line; std::getline(in, line);) {
        ++n;
        // A '#' starts a comment anywhere in a line, so file names in a recipe cannot contain one.
        std::istringstream words(line.substr(0, line.find('#')));
        std::string key;
        if (!(words >> key)) continue;
        auto bad = [&](const std::string& what) { return fail(path + ":" + std::to_string(n) + ": " + what); };
        if (key == "face") {
            // Refusing a slash keeps the face directly inside the font folder given on the command
            // line.
            if (!(words >> r.face) || r.face.find('/') != std::string::npos) return bad("'face' needs a file name");
        } else if (key == "size") {
            if (!(words >> r.size) || r.size < 6 || r.size > 200) return bad("'size' needs pixels from 6 to 200");
        } else if (key == "shadow") {
            if (!(words >> r.shadowX >> r.shadowY >> r.blur >> r.shadowAlpha) || std::abs(r.shadowX) > 16 ||
                std::abs(r.shadowY) > 16 || r.blur < 0 || r.blur > 16 || r.shadowAlpha < 0 || r.shadowAlpha > 1)
                return bad("'shadow' needs offset x and y, blur radius (pixels, up to 16) and opacity 0..1");
        } else if (key == "outline") {
            if (!(words >> r.outline >> r.outlineAlpha) || r.outline < 0 || r.outline > 8 || r.outlineAlpha < 0 ||
                r.outlineAlpha > 1)
                return bad("'outline' needs a width (pixels, up to 8) and opacity 0..1");
        } else if (key == "charset") {
            std::string file;
            if (!(words >> file) || file.find("..") != std::string::npos)
                return bad("'charset' needs a file beside the recipe");
            // The path is taken from the recipe's folder, not the working directory. Several
            // 'charset' lines add up, while a repeated line of another kind replaces the earlier
            // values.
            if (!readCharset(dirOf(path) + "/" + file, r.chars)) return false;
        } else {
            return bad("unknown line '" + key + "'");
        }
    }
    // Size 0 can only mean that the line was absent, since a written size must be at least 6.
    if (r.face.empty() || r.size == 0 || r.chars.empty()) return fail(path + ": needs 'face', 'size' and 'charset'");
    return true;
}

// Two passes of a box blur: close enough to a gaussian for a soft shadow.
void blur(std::vector<float>& img, int w, int h, int radius) {
    // Each pass averages 2 * radius + 1 pixels along rows into tmp, then along columns back into
    // img; the second buffer keeps a pass from reading values it has just changed. Two passes
    // carry ink up to 2 * radius pixels outwards, the margin that renderGlyph() reserves.
    if (radius <= 0) return;
    std::vector<float> tmp(img.size());
    for (int pass = 0; pass < 2; ++pass) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float sum = 0;
                for (int k = -radius; k <= radius; ++k) {
                    int xx = x + k;
                    if (xx >= 0 && xx < w) sum += img[size_t(y * w + xx)];
                }
                // Pixels outside the image count as 0 while the divisor stays the same, so the
                // shadow fades towards the border.
                tmp[size_t(y * w + x)] = sum / float(2 * radius + 1);
            }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float sum = 0;
                for (int k = -radius; k <= radius; ++k) {
                    int yy = y + k;
                    if (yy >= 0 && yy < h) sum += tmp[size_t(yy * w + x)];
                }
                img[size_t(y * w + x)] = sum / float(2 * radius + 1);
            }
    }
}

// Returns false when the face lacks the character or FreeType cannot load or render it; main()
// lists both cases as missing. `base` is the distance in pixels from the top of a line to its
// baseline.
bool renderGlyph(FT_Face face, const Recipe& r, uint32_t code, int base, Glyph& g) {
    g.code = code;
    FT_UInt index = FT_Get_Char_Index(face, code);
    if (index == 0) return false;
    if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_LIGHT) || FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL))
        return false;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    // FreeType gives advances in 1/64 pixel: 640 becomes 10. The margins added below do not enter
    // into it, so shadow and outline leave the letter spacing as the face has it.
    g.xadvance = int(std::lround(double(slot->advance.x) / 64.0));
    if (bm.width == 0 || bm.rows == 0) return true;  // a space: advance only

    // The cell holds the glyph, its outline and its shadow: the blur and the outline spread both
    // ways, the offset one way.
    const int ringSide = r.outline > 0 ? int(std::ceil(r.outline + 1)) : 0;
    // The larger of the two reaches is enough, because outline and shadow overlap instead of
    // adding up. With blur 2, no outline and a shadow 2 to the right, spread is 4, left 4 and
    // right 6, so the cell is 10 wider than the letter.
    const int spread = std::max(2 * r.blur, ringSide);
    const int left = spread + std::max(0, -r.shadowX), right = spread + std::max(0, r.shadowX);
    const int top = spread + std::max(0, -r.shadowY), bottom = spread + std::max(0, r.shadowY);
    const int gw = int(bm.width), gh = int(bm.rows);
    g.width = gw + left + right;
    g.height = gh + top + bottom;
    // Both offsets step back by the margin so that the letter itself, not its cell, lands where
    // the face puts it. With base 20, bitmap_top 14 and top 4, yoffset is 2.
    g.xoffset = slot->bitmap_left - left;
    g.yoffset = base - slot->bitmap_top - top;

    std::vector<float> glyph(size_t(g.width * g.height), 0.0f), shadow(glyph.size(), 0.0f);
    for (int y = 0; y < gh; ++y)
        for (int x = 0; x < gw; ++x) {
            // Rows are stepped by pitch, not by width, because FreeType may pad them.
            float a = float(bm.buffer[y * bm.pitch + x]) / 255.0f;
            glyph[size_t((y + top) * g.width + x + left)] = a;
            shadow[size_t((y + top + r.shadowY) * g.width + x + left + r.shadowX)] = a;
        }
    blur(shadow, g.width, g.height, r.blur);
    // The outline: the letter grown by a disc of the outline's width, with a soft rim one pixel
    // wide beyond it.
    std::vector<float> ring(glyph.size(), 0.0f);
    if (r.outline > 0) {
        const float reach = float(r.outline) + 1.0f;
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x) {
                float best = 0.0f;
                for (int dy = -ringSide; dy <= ringSide; ++dy)
                    for (int dx = -ringSide; dx <= ringSide; ++dx) {
                        const int xx = x + dx, yy = y + dy;
                        if (xx < 0 || yy < 0 || xx >= g.width || yy >= g.height) continue;
                        // Weight is 1 up to the outline's width and falls to 0 one pixel further
                        // out. For an outline of 2, a pixel at distance 2 counts fully, one at
                        // (2,1) about 0.76 and one at distance 3 not at all.
                        const float weight = std::clamp(reach - std::sqrt(float(dx * dx + dy * dy)), 0.0f, 1.0f);
                        // Taking the maximum instead of a sum keeps the ring even where several
                        // letter pixels are in reach.
                        best = std::max(best, weight * glyph[size_t(yy * g.width + xx)]);
                    }
                ring[size_t(y * g.width + x)] = best * float(r.outlineAlpha);
            }
    }
    g.rgba.assign(size_t(g.width * g.height) * 4, 0);
    for (size_t i = 0; i < glyph.size(); ++i) {
        const float a = glyph[i];
        // The darker of ring and shadow wins, so they do not build up where they overlap.
        const float s = std::max(ring[i], std::min(1.0f, shadow[i] * float(r.shadowAlpha)));
        const float out = a + s * (1.0f - a);
        // The page stores colour not multiplied by alpha, so the letter's share is divided by the
        // total coverage. With a = 0.5 and s = 0.5, out is 0.75 and white 2/3, stored as 170 with
        // alpha 191. The test avoids dividing by zero in empty pixels.
        const float white = out > 0.0f ? a / out : 0.0f;  // white letter over a black shadow
        const uint8_t v = uint8_t(std::lround(white * 255.0f));
        g.rgba[i * 4 + 0] = g.rgba[i * 4 + 1] = g.rgba[i * 4 + 2] = v;
        g.rgba[i * 4 + 3] = uint8_t(std::lround(out * 255.0f));
    }
    return true;
}

// Shelf packing, tallest first, into the smallest power-of-two page that takes every glyph.
bool pack(std::vector<Glyph>& glyphs, int& pageW, int& pageH) {
    const int gap = 2;  // keeps neighbours out of each other under linear filtering
    std::vector<Glyph*> order;
    for (auto& g : glyphs)
        if (g.width > 0) order.push_back(&g);
    std::stable_sort(order.begin(), order.end(), [](const Glyph* a, const Glyph* b) { return a->height > b->height; });
    // Sizes go 64 x 64, 128 x 64, 128 x 128 and so on up to 4096 x 4096. Each size starts over and
    // overwrites the places from the try before.
    for (int w = 64, h = 64; w <= 4096;) {
        int x = gap, y = gap, shelf = 0;
        bool fits = true;
        for (Glyph* g : order) {
            if (x + g->width + gap > w) {
                x = gap;
                y += shelf + gap;
                shelf = 0;
            }
            // Tested after the wrap, so it also catches a glyph too wide for an empty shelf. The
            // gap is kept at the page's edges as well as between glyphs.
            if (g->width + 2 * gap > w || y + g->height + gap > h) {
                fits = false;
                break;
            }
            g->x = x;
            g->y = y;
            x += g->width + gap;
            shelf = std::max(shelf, g->height);
        }
        if (fits) {
            pageW = w;
            pageH = h;
            return true;
        }
        if (w == h) w *= 2;
        else h *= 2;
    }
    return fail("the glyphs do not fit a 4096 x 4096 page");
}

bool writeText(const std::string& path, const std::string& text) {
    const std::string temp = path + ".part";
    {
        std::ofstream out(temp, std::ios::binary);
        // The flush brings a write error, such as a full disk, to light before the old file is
        // replaced; the block's end then closes the file ahead of the rename.
        if (!(out << text) || !out.flush()) return fail("cannot write " + temp);
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return fail("cannot write " + path);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: fontgen RECIPE.font FONT_DIR OUT_DIR\n");
        return 2;
    }
    const std::string recipePath = argv[1], fontDir = argv[2], outDir = argv[3];
    const std::string name = baseName(recipePath);
    Recipe r;
    if (!readRecipe(recipePath, r)) return 1;

    FT_Library lib;
    FT_Face face;
    if (FT_Init_FreeType(&lib)) return fail("FreeType did not start"), 1;
    const std::string facePath = fontDir + "/" + r.face;
    if (FT_New_Face(lib, facePath.c_str(), 0, &face)) return fail(facePath + ": not a font FreeType can read"), 1;
    // Width 0 means the same as the height. This has to come before the metrics are read and any
    // glyph is loaded, since both are scaled to this size.
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(r.size));
    const int base = int(std::lround(double(face->size->metrics.ascender) / 64.0));
    const int lineHeight = int(std::lround(double(face->size->metrics.height) / 64.0));

    std::vector<Glyph> glyphs;
    // Missing characters are gathered over the whole set, so one run names them all.
    std::string missing;
    for (uint32_t code : r.chars) {
        Glyph g;
        if (renderGlyph(face, r, code, base, g)) glyphs.push_back(std::move(g));
        else
            missing += " U+" + [code] {
                char b[16];
                std::snprintf(b, sizeof b, "%04X", code);
                return std::string(b);
            }();
    }
    if (!missing.empty()) return fail(r.face + " has no glyph for" + missing), 1;

    int pageW = 0, pageH = 0;
    if (!pack(glyphs, pageW, pageH)) return 1;
    // The page starts fully transparent, and the cells are copied in without blending, which works
    // because pack() keeps them apart.
    std::vector<uint8_t> page(size_t(pageW) * size_t(pageH) * 4, 0);
    for (const Glyph& g : glyphs)
        for (int y = 0; y < g.height; ++y)
            std::copy_n(g.rgba.begin() + long(y * g.width * 4), g.width * 4,
                        page.begin() + long(((g.y + y) * pageW + g.x) * 4));

    // Kerning pairs between every two carried characters that the face moves closer or apart.
    std::vector<std::string> kernings;
    if (FT_HAS_KERNING(face)) {
        // Order matters in a pair, so each character is tried first and second: 95 characters make
        // 9025 lookups.
        for (uint32_t a : r.chars)
            for (uint32_t b : r.chars) {
                FT_Vector k;
                if (FT_Get_Kerning(face, FT_Get_Char_Index(face, a), FT_Get_Char_Index(face, b), FT_KERNING_DEFAULT,
                                   &k))
                    continue;
                // Kerning also comes in 1/64 pixel: -128 becomes -2. Pairs that round to 0 are
                // left out.
                const long amount = std::lround(double(k.x) / 64.0);
                if (amount != 0)
                    kernings.push_back("kerning first=" + std::to_string(a) + " second=" + std::to_string(b) +
                                       " amount=" + std::to_string(amount));
            }
    }

    std::ostringstream fnt;
    // spacing=2,2 repeats the gap in pack() and should change with it.
    fnt << "info face=\"" << face->family_name << "\" size=" << r.size
        << " bold=" << ((face->style_flags & FT_STYLE_FLAG_BOLD) ? 1 : 0)
        << " italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1"
        << " padding=0,0,0,0 spacing=2,2 outline=0\n";
    fnt << "common lineHeight=" << lineHeight << " base=" << base << " scaleW=" << pageW << " scaleH=" << pageH
        << " pages=1 packed=0 alphaChnl=0 redChnl=0 greenChnl=0 blueChnl=0\n";
    fnt << "page id=0 file=\"" << name << ".png\"\n";
    fnt << "chars count=" << glyphs.size() << "\n";
    for (const Glyph& g : glyphs)
        fnt << "char id=" << g.code << " x=" << g.x << " y=" << g.y << " width=" << g.width << " height=" << g.height
            << " xoffset=" << g.xoffset << " yoffset=" << g.yoffset << " xadvance=" << g.xadvance
            << " page=0 chnl=15\n";
    fnt << "kernings count=" << kernings.size() << "\n";
    for (const auto& k : kernings) fnt << k << "\n";
    // Released only here because the info line above still reads the family name and style from
    // the face.
    FT_Done_Face(face);
    FT_Done_FreeType(lib);

    const std::string pngPath = outDir + "/" + name + ".png";
    // The page is written and renamed before the .fnt, so if it fails, the old description is not
    // replaced by one that refers to a page that was never written.
    if (!tools::writePng(pngPath + ".part", pageW, pageH, page)) return 1;
    if (std::rename((pngPath + ".part").c_str(), pngPath.c_str()) != 0) return fail("cannot write " + pngPath), 1;
    if (!writeText(outDir + "/" + name + ".fnt", fnt.str())) return 1;
    std::printf("fontgen: fonts/%s.fnt %zu glyphs, %zu kerning pairs, page %dx%d\n", name.c_str(), glyphs.size(),
                kernings.size(), pageW, pageH);
    return 0;
}
