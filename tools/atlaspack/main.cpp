// atlaspack: packs the frames artgen drew for one atlas group, their transparent borders cut off,
// into a power-of-two picture and its frame list, and draws the labelled contact sheets the art is reviewed on.
//
//   atlaspack pack GROUP FRAMES_DIR OUT_DIR      -> OUT_DIR/GROUP.png, OUT_DIR/GROUP.plist
//   atlaspack sheet FRAMES_DIR ASSET_DIR OUT_DIR -> OUT_DIR/<group>.png, one sheet per group
//   atlaspack zoom IN.png OUT.png FACTOR         -> an enlarged copy for a close look
#include <PngWriter.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PixelFont.h"

namespace fs = std::filesystem;

namespace {

// Turns a group's listed PNG frames into an atlas, or into pictures for people to look at. Image,
// an RGBA buffer with four bytes a pixel and rows from the top, carries the pixels between the
// steps. pack() reads and trims every frame before packInto() assigns places, because places
// depend on trimmed sizes; the picture and the plist are then both written from the same Placed
// records. The sheet and zoom commands instead draw Images onto a Sheet, over its checkerboard. An
// unreadable picture ends a command with exit code 1, wrong arguments with 2.
struct Image {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
};

// Uses libpng's simplified API, which needs the struct zeroed and its version set before the first
// call. Asking for RGBA makes libpng convert grey or palette files, so the rest of the code can
// count on four bytes a pixel.
bool readPng(const fs::path& path, Image& img) {
    png_image pi;
    std::memset(&pi, 0, sizeof pi);
    pi.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&pi, path.c_str())) {
        std::fprintf(stderr, "atlaspack: cannot read %s: %s\n", path.c_str(), pi.message);
        return false;
    }
    // Must come before the buffer is sized: PNG_IMAGE_SIZE works from the format as well as from
    // the width and height.
    pi.format = PNG_FORMAT_RGBA;
    img.w = int(pi.width), img.h = int(pi.height);
    img.px.assign(PNG_IMAGE_SIZE(pi), 0);
    if (!png_image_finish_read(&pi, nullptr, img.px.data(), 0, nullptr)) {
        std::fprintf(stderr, "atlaspack: cannot decode %s: %s\n", path.c_str(), pi.message);
        png_image_free(&pi);
        return false;
    }
    return true;
}

// A file that cannot be opened gives an empty list, not an error; pack() turns that into its "no
// frames" message. Lines are kept as they stand, so a trailing space becomes part of a name.
std::vector<std::string> readList(const fs::path& path) {
    std::vector<std::string> out;
    std::ifstream f(path);
    for (std::string line; std::getline(f, line);)
        if (!line.empty()) out.push_back(line);
    return out;
}

// One frame on its way into the atlas: readPng() fills img, trim() shrinks it and records the
// source fields, packInto() sets the place. x and y are the corner of the stored pixels, inside
// the extruded border.
struct Placed {
    std::string name;
    Image img;                                  // the stored pixels: the frame trimmed
    int x = 0, y = 0;                           // where they are in the atlas
    int srcW = 0, srcH = 0, left = 0, top = 0;  // the whole frame, and where the stored pixels sit in it
};

// Cuts the transparent border off a frame, keeping one clear texel around what shows, so that a
// sprite drawn between pixels or scaled samples the same nothing at its edge as before the cut.
void trim(Placed& f) {
    const Image& in = f.img;
    f.srcW = in.w, f.srcH = in.h;
    // The box starts inside out, so the first visible pixel sets all four sides, and x1 still at
    // -1 after the scan means that every alpha was 0.
    int x0 = in.w, y0 = in.h, x1 = -1, y1 = -1;
    for (int y = 0; y < in.h; ++y)
        for (int x = 0; x < in.w; ++x)
            if (in.px[(size_t(y) * in.w + x) * 4 + 3] != 0) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                // Rows are scanned downwards, so the current y is already the largest one and
                // needs no max.
                y0 = std::min(y0, y), y1 = y;
            }
    if (x1 < 0) x0 = y0 = x1 = y1 = 0;  // nothing shows: one clear texel
    x0 = std::max(0, x0 - 1), y0 = std::max(0, y0 - 1);
    // Both sides are clamped to the frame, so art touching its edge gets no clear texel there. In
    // a frame 10 wide with visible columns 1 to 5, x0 becomes 0 and x1 becomes 6: 7 columns are
    // stored and left is 0.
    x1 = std::min(in.w - 1, x1 + 1), y1 = std::min(in.h - 1, y1 + 1);
    Image out;
    out.w = x1 - x0 + 1, out.h = y1 - y0 + 1;
    out.px.resize(size_t(out.w) * out.h * 4);
    for (int y = 0; y < out.h; ++y)
        std::copy_n(&in.px[(size_t(y0 + y) * in.w + x0) * 4], size_t(out.w) * 4, &out.px[size_t(y) * out.w * 4]);
    f.left = x0, f.top = y0;
    // `in` refers to f.img, so the replacement has to wait until the last row is copied.
    f.img = std::move(out);
}

// A number of half pixels as the frame list writes it.
std::string halves(int twice) {
    // Integer division rounds towards zero, so -1 / 2 loses its sign and the minus is put back
    // below: -1 gives "-0.5", -3 gives "-1.5" and 4 gives "2".
    std::string s = std::to_string(twice / 2);
    if (twice % 2) s = (twice < 0 && twice / 2 == 0 ? "-" : "") + s + ".5";
    return s;
}

// packInto() reserves this margin and pack() paints it; if the two used different values, one
// frame's border could run over its neighbour.
constexpr int kPad = 2;  // extruded border around every frame; neighbours are 2 * kPad apart

// Shelf packing, tallest first; the smallest power-of-two square-ish picture that fits wins.
bool packInto(std::vector<Placed*>& order, int W, int H) {
    int x = 0, y = 0, shelf = 0;
    for (Placed* p : order) {
        int w = p->img.w + 2 * kPad, h = p->img.h + 2 * kPad;
        // Tested before the wrap, because a frame wider than the picture would not fit on a fresh
        // shelf either.
        if (w > W) return false;
        if (x + w > W) {
            x = 0;
            y += shelf;
            shelf = 0;
        }
        if (y + h > H) return false;
        // Places are written even in a try that fails further on. The next try starts again at 0,0
        // and overwrites them, so the ones that count come from the try that returns true.
        p->x = x + kPad;
        p->y = y + kPad;
        x += w;
        shelf = std::max(shelf, h);
    }
    return true;
}

int pack(const std::string& group, const fs::path& framesDir, const fs::path& outDir) {
    auto names = readList(framesDir / (group + ".list"));
    if (names.empty()) {
        std::fprintf(stderr, "atlaspack: no frames for group %s\n", group.c_str());
        return 1;
    }
    // Sized once, because `order` points into this vector and growing it would leave those
    // pointers dangling. Sorting the pointers keeps the frames themselves in list order, which is
    // the order of the plist.
    std::vector<Placed> frames(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        frames[i].name = names[i];
        if (!readPng(framesDir / group / (names[i] + ".png"), frames[i].img)) return 1;
        trim(frames[i]);
    }
    std::vector<Placed*> order;
    for (auto& f : frames) order.push_back(&f);
    // Wider frames go first among equal heights, and full ties keep their list order, so the same
    // list and frames give the same layout.
    std::stable_sort(order.begin(), order.end(), [](const Placed* a, const Placed* b) {
        if (a->img.h != b->img.h) return a->img.h > b->img.h;
        return a->img.w > b->img.w;
    });
    int W = 64, H = 64;
    // The picture grows width first: 64 x 64, 128 x 64, 128 x 128, 256 x 128 and so on. It is
    // therefore square or twice as wide as high, and 4096 x 4096 is the last size tried.
    while (!packInto(order, W, H)) {
        if (W <= H) W *= 2;
        else H *= 2;
        if (W > 4096) {
            std::fprintf(stderr, "atlaspack: group %s does not fit in 4096 pixels\n", group.c_str());
            return 1;
        }
    }
    std::vector<uint8_t> pic(size_t(W) * H * 4, 0);
    for (const auto& f : frames)
        for (int y = -kPad; y < f.img.h + kPad; ++y)
            for (int x = -kPad; x < f.img.w + kPad; ++x) {
                // Coordinates outside the frame are clamped to its nearest edge pixel, which makes
                // the extruded border. For a frame 6 wide, x runs from -2 to 7 and reads columns
                // 0,0,0,1,2,3,4,5,5,5. Linear filtering at the edge then meets the frame's own
                // colours.
                int sx = std::clamp(x, 0, f.img.w - 1), sy = std::clamp(y, 0, f.img.h - 1);
                std::copy_n(&f.img.px[(size_t(sy) * f.img.w + sx) * 4], 4, &pic[(size_t(f.y + y) * W + f.x + x) * 4]);
            }
    fs::create_directories(outDir);
    if (!tools::writePng((outDir / (group + ".png")).string(), W, H, pic)) return 1;

    std::ostringstream o;
    o << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">\n<dict>\n  <key>frames</key>\n  <dict>\n";
    for (const auto& f : frames) {
        o << "    <key>" << f.name << ".png</key>\n    <dict>\n";
        // The rectangle leaves out the extruded border, so a sprite is drawn at its trimmed size.
        o << "      <key>frame</key><string>{{" << f.x << "," << f.y << "},{" << f.img.w << "," << f.img.h
          << "}}</string>\n";
        // Centre of the stored pixels from the centre of the whole frame, y up.
        const int ox = 2 * f.left + f.img.w - f.srcW, oy = f.srcH - 2 * f.top - f.img.h;
        // ox and oy count half pixels, which keeps the sums in integers. With a frame 10 wide, 7
        // columns stored and left 0, ox is 0 + 7 - 10 = -3, written as "-1.5": the stored part's
        // centre lies left of the frame's centre.
        o << "      <key>offset</key><string>{" << halves(ox) << "," << halves(oy) << "}</string>\n";
        o << "      <key>rotated</key><false/>\n";
        o << "      <key>sourceColorRect</key><string>{{" << f.left << "," << f.top << "},{" << f.img.w << ","
          << f.img.h << "}}</string>\n";
        o << "      <key>sourceSize</key><string>{" << f.srcW << "," << f.srcH << "}</string>\n";
        o << "    </dict>\n";
    }
    o << "  </dict>\n  <key>metadata</key>\n  <dict>\n";
    o << "    <key>format</key><integer>2</integer>\n";
    o << "    <key>textureFileName</key><string>" << group << ".png</string>\n";
    o << "    <key>size</key><string>{" << W << "," << H << "}</string>\n";
    o << "  </dict>\n</dict>\n</plist>\n";
    std::ofstream pl(outDir / (group + ".plist"), std::ios::binary);
    pl << o.str();
    return pl ? 0 : 1;
}

// ---- contact sheets --------------------------------------------------------------------------

struct Sheet {
    int w, h;
    std::vector<uint8_t> px;
    Sheet(int w_, int h_) : w(w_), h(h_), px(size_t(w_) * h_ * 4) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // A checkerboard shows transparency.
                uint8_t v = ((x / 8 + y / 8) % 2) ? 58 : 74;
                uint8_t* p = &px[(size_t(y) * w + x) * 4];
                p[0] = v, p[1] = v, p[2] = uint8_t(v + 6), p[3] = 255;
            }
    }
    // Blends over what is there and leaves the sheet's own alpha at 255. Points outside the sheet
    // are dropped, so callers need not clip. Colour 200 with alpha 160 over 74 gives 153; the
    // added 0.5 rounds to nearest.
    void put(int x, int y, const uint8_t* c, float alpha = 1.f) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        uint8_t* p = &px[(size_t(y) * w + x) * 4];
        float a = c[3] / 255.f * alpha;
        for (int k = 0; k < 3; ++k) p[k] = uint8_t(p[k] * (1 - a) + c[k] * a + 0.5f);
    }
    // scale > 0 enlarges by that factor, scale < 0 shrinks by its magnitude.
    void blit(const Image& img, int ox, int oy, int scale) {
        int ww = extent(img.w, scale), hh = extent(img.h, scale);
        for (int y = 0; y < hh; ++y)
            for (int x = 0; x < ww; ++x) {
                // Shrinking takes every n-th pixel without averaging. Because extent() rounds
                // down, the source stays in range: 605 pixels at scale -2 give 302 columns, and
                // the last one reads column 602.
                int sx = scale > 0 ? x / scale : x * -scale, sy = scale > 0 ? y / scale : y * -scale;
                put(ox + x, oy + y, &img.px[(size_t(sy) * img.w + sx) * 4]);
            }
    }
    static int extent(int n, int scale) { return scale > 0 ? n * scale : n / -scale; }
    void rect(int x0, int y0, int ww, int hh, const uint8_t* c) {
        for (int x = x0; x < x0 + ww; ++x) put(x, y0, c), put(x, y0 + hh - 1, c);
        for (int y = y0; y < y0 + hh; ++y) put(x0, y, c), put(x0 + ww - 1, y, c);
    }
    void text(int x, int y, const std::string& s, const uint8_t* c) {
        for (char ch : s) {
            const uint8_t* g = pixelfont::glyph(ch);
            for (int r = 0; r < pixelfont::kHeight; ++r)
                for (int col = 0; col < pixelfont::kWidth; ++col)
                    if (g[r] & (1 << (pixelfont::kWidth - 1 - col))) put(x + col, y + r, c);
            // One clear column follows each character. The 6 pixels per character in
            // writeSheet()'s cell width stand for this same step and must change with it.
            x += pixelfont::kWidth + 1;
        }
    }
};

struct Cell {
    std::string label;
    Image img;
};

bool writeSheet(const std::string& title, std::vector<Cell>& cells, const fs::path& out) {
    const uint8_t white[4] = {240, 236, 220, 255}, frameC[4] = {120, 200, 255, 160}, titleC[4] = {255, 200, 90, 255};
    const int W = 1600, gap = 8, labelH = 10;
    // Sprites are shown twice their size so details can be judged; large pictures are shrunk.
    std::vector<int> scale(cells.size(), 1);
    for (size_t i = 0; i < cells.size(); ++i) {
        if (std::max(cells[i].img.w, cells[i].img.h) <= 128) scale[i] = 2;
        // Doubles the divisor until the width is at most 600. A picture 1300 wide goes from 1 to
        // -2 (650 wide) and then to -4 (325 wide). Height is not limited, and a sprite already set
        // to 2 never enters the loop.
        for (int k = 2; cells[i].img.w / -scale[i] > 600 || (scale[i] == 1 && cells[i].img.w > 600); k *= 2)
            scale[i] = -k;
    }
    auto ext = [&](size_t i, int n) { return Sheet::extent(n, scale[i]); };
    // Lay out once to find the height.
    auto layout = [&](Sheet* s) {
        // Row 24 leaves room for the title, which is drawn at row 8 and is 7 pixels high.
        int x = gap, y = 24, rowH = 0;
        for (size_t i = 0; i < cells.size(); ++i) {
            std::string l = cells[i].label + (scale[i] < 0 ? " 1/" + std::to_string(-scale[i]) : "");
            // A cell is as wide as its picture or its label, whichever is wider, so labels do not
            // run into each other. A sprite 20 wide is shown 40 wide, but an 8-character label
            // makes its cell 48.
            int cw = std::max(ext(i, cells[i].img.w), int(l.size()) * 6), ch = ext(i, cells[i].img.h);
            if (x + cw + gap > W) {
                x = gap;
                y += rowH + labelH + gap;
                rowH = 0;
            }
            if (s) {
                s->blit(cells[i].img, x, y, scale[i]);
                s->rect(x - 1, y - 1, ext(i, cells[i].img.w) + 2, ch + 2, frameC);
                s->text(x, y + ch + 2, l, white);
            }
            x += cw + gap;
            rowH = std::max(rowH, ch);
        }
        return y + rowH + labelH + gap;
    };
    // A Sheet needs its height when it is built, so the first pass only measures. The second runs
    // the same arithmetic and draws, which keeps the two in step.
    int H = layout(nullptr);
    Sheet s(W, H);
    s.text(gap, 8, title, titleC);
    layout(&s);
    fs::create_directories(out.parent_path());
    return tools::writePng(out.string(), s.w, s.h, s.px);
}

// Stops at the first picture that cannot be read; sheets written before that stay.
int sheets(const fs::path& framesDir, const fs::path& assetDir, const fs::path& outDir) {
    for (const auto& entry : fs::directory_iterator(framesDir)) {
        if (entry.path().extension() != ".list") continue;
        std::string group = entry.path().stem().string();
        std::vector<Cell> cells;
        for (const auto& name : readList(entry.path())) {
            Cell c;
            c.label = name;
            // Lines of the "loose" list are paths below the asset folder with their extension;
            // other lists hold bare frame names.
            fs::path src = group == "loose" ? assetDir / name : framesDir / group / (name + ".png");
            if (!readPng(src, c.img)) return 1;
            // The frame size is gameplay: show it in the label of every atlas frame.
            if (group != "loose") c.label += " " + std::to_string(c.img.w) + "x" + std::to_string(c.img.h);
            cells.push_back(std::move(c));
        }
        std::string title = group == "loose"     ? "loose pictures"
                            : group == "preview" ? "review pictures (not assets): a mock room and a seam check"
                                                 : "atlas " + group;
        if (!writeSheet(title, cells, outDir / (group + ".png"))) return 1;
    }
    fs::path tiles = framesDir / "tiles";
    if (fs::exists(tiles))
        for (const auto& entry : fs::directory_iterator(tiles)) {
            if (entry.path().extension() != ".list") continue;
            std::string name = entry.path().stem().string();
            std::vector<Cell> cells;
            for (const auto& line : readList(entry.path())) {
                Cell c;
                // A tile line is a file name, optionally followed by a space and a note. "012.png
                // grass" reads 012.png and is labelled "012 grass"; without a space, npos makes
                // the whole line the file name.
                auto sp = line.find(' ');
                c.label = line.substr(0, 3) + (sp == std::string::npos ? "" : " " + line.substr(sp + 1));
                if (!readPng(tiles / name / line.substr(0, sp), c.img)) return 1;
                cells.push_back(std::move(c));
            }
            // The prefix keeps a tileset from overwriting the sheet of a group with the same name.
            if (!writeSheet("tileset " + name, cells, outDir / ("tiles-" + name + ".png"))) return 1;
        }
    return 0;
}

// A picture enlarged by an integer factor, for a close look at a few frames.
int zoom(const fs::path& in, const fs::path& out, int factor) {
    Image img;
    if (!readPng(in, img)) return 1;
    // atoi() gives 0 for text that is no number, so that is refused here too.
    if (factor < 1 || factor > 16) {
        std::fprintf(stderr, "atlaspack: zoom factor must be 1 to 16\n");
        return 2;
    }
    // Drawing on a Sheet puts the checkerboard behind transparent parts, so the enlarged picture
    // is opaque.
    Sheet s(img.w * factor, img.h * factor);
    s.blit(img, 0, 0, factor);
    return tools::writePng(out.string(), s.w, s.h, s.px) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "zoom") return zoom(argv[2], argv[3], std::atoi(argv[4]));
    if (argc == 5 && std::string(argv[1]) == "pack") return pack(argv[2], argv[3], argv[4]);
    if (argc == 5 && std::string(argv[1]) == "sheet") return sheets(argv[2], argv[3], argv[4]);
    std::fprintf(stderr,
                 "usage: atlaspack pack GROUP FRAMES_DIR OUT_DIR\n"
                 "       atlaspack sheet FRAMES_DIR ASSET_DIR OUT_DIR\n"
                 "       atlaspack zoom IN.png OUT.png FACTOR\n");
    return 2;
}
