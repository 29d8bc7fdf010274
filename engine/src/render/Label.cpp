/*
 * Loads bitmap fonts described as lines of text, and lays out and draws strings with them.
 * BMFont::init parses the description into glyph and kerning tables and loads the page pictures,
 * and FontCache keeps loaded fonts by path so that labels share them. A label decodes its UTF-8
 * string, breaks it into lines and stores the placed letters. A new text, width or alignment
 * redoes that work at once, so draw just turns stored letters into quads, one batch per page.
 */
#include "engine/render/Label.h"

#include <charconv>

#include "engine/core/Checked.h"
#include "engine/core/Director.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"

namespace eng {

// Malformed input does not stop the decoding: it turns into U+FFFD, and i moves by at least one
// byte per turn, so the loop ends. A code point takes one byte or more, so reserving s.size() is
// enough.
std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        auto c = uint8_t(s[i]);
        uint32_t cp = 0;
        int extra = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            // The mask keeps the payload bits of the lead byte; the loop below appends six more
            // per continuation byte. C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            if (i + size_t(k) >= s.size() || (uint8_t(s[i + size_t(k)]) & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (uint8_t(s[i + size_t(k)]) & 0x3F);
        }
        if (!ok) {
            // Skip just the lead byte, so that a valid character after a cut sequence survives. E2
            // 82 41 gives U+FFFD for E2, U+FFFD for the stray 82, then 'A'.
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The smallest value that needs each length, indexed by extra. C0 80 decodes to 0, below
        // 0x80, so this overlong form becomes one U+FFFD and both bytes are consumed.
        static constexpr uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return out;
}

// ---- BMFont ----

namespace {

// One "tag key=value key="quoted value" ..." line.
struct FntLine {
    // Views into the text given to splitLine, so a FntLine must not outlive that text.
    std::string_view tag;
    std::vector<std::pair<std::string_view, std::string_view>> fields;
    std::string_view get(std::string_view key) const {
        // With duplicate keys the first one wins. A missing key and an empty value look the same
        // to the caller.
        for (auto& [k, v] : fields)
            if (k == key) return v;
        return {};
    }
    // A whole number an int holds; anything else counts as absent.
    bool num(std::string_view key, long& out) const {
        std::string_view v = get(key);
        long long n = 0;
        if (v.empty()) return false;
        // Parsing into a long long first lets checkedCast judge the range: 3000000000 parses, then
        // is refused because an int cannot hold it. On failure out keeps its old value.
        auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
        auto i = ec == std::errc() ? checkedCast<int>(n) : std::nullopt;
        if (i) out = *i;
        return i.has_value();
    }
    long numOr(std::string_view key, long fallback) const {
        long v = fallback;
        return num(key, v) ? v : fallback;
    }
};

// For example, page id=0 file="my font.png" gives the tag page and the fields (id, 0) and (file,
// my font.png). Each turn of the main loop consumes at least one character, so odd input cannot
// stall it.
FntLine splitLine(std::string_view line) {
    FntLine out;
    size_t i = 0;
    auto skip = [&] {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    };
    skip();
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    out.tag = line.substr(start, i - start);
    while (true) {
        skip();
        if (i >= line.size()) break;
        size_t ks = i;
        while (i < line.size() && line[i] != '=' && line[i] != ' ' && line[i] != '\t') ++i;
        std::string_view key = line.substr(ks, i - ks);
        std::string_view value;
        // A key without '=' is still stored, with an empty value.
        if (i < line.size() && line[i] == '=') {
            ++i;
            // Quotes let a value hold spaces. There are no escapes, and a missing closing quote
            // makes the value run to the end of the line.
            if (i < line.size() && line[i] == '"') {
                size_t vs = ++i;
                while (i < line.size() && line[i] != '"') ++i;
                value = line.substr(vs, i - vs);
                if (i < line.size()) ++i;
            } else {
                size_t vs = i;
                while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
                value = line.substr(vs, i - vs);
            }
        }
        out.fields.emplace_back(key, value);
    }
    return out;
}

constexpr size_t kMaxGlyphs = 65536;
// Also bounds pages_, which is sized by the highest page id and not by the number of page lines.
constexpr size_t kMaxPages = 16;

}  // namespace

BMFont* BMFont::create(std::string_view fntPath) {
    auto text = Files::instance().readText(fntPath);
    if (!text) return nullptr;
    return createAutoreleased<BMFont>(fntPath, std::string_view(*text));
}

bool BMFont::init(std::string_view fntPath, std::string_view text) {
    std::string folder;
    // Page pictures are named relative to the font file, so the folder keeps its slash:
    // fonts/a.fnt with a.png gives fonts/a.png.
    if (size_t slash = fntPath.rfind('/'); slash != std::string_view::npos)
        folder = std::string(fntPath.substr(0, slash + 1));
    const char* name = fntPath.data();
    // A string_view need not end in a null character, so the log calls pass the length along with
    // the pointer.
    int nameLen = int(fntPath.size());
    bool haveCommon = false;
    // Ordered by id, so that the last entry gives the highest page number below.
    std::map<long, std::string> pageFiles;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        FntLine line = splitLine(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.tag == "common") {
            lineHeight_ = float(line.numOr("lineHeight", 0));
            base_ = float(line.numOr("base", 0));
            haveCommon = true;
        } else if (line.tag == "page") {
            long id = -1;
            std::string_view file = line.get("file");
            if (!line.num("id", id) || id < 0 || id >= long(kMaxPages) || file.empty()) {
                ENG_LOGE("%.*s: bad page line", nameLen, name);
                return false;
            }
            pageFiles[id] = folder + std::string(file);
        } else if (line.tag == "char") {
            long id = -1;
            // Unlike a bad page line, a bad char line costs one glyph and not the whole font.
            if (!line.num("id", id) || id < 0 || id > 0x10FFFF) continue;
            if (glyphs_.size() >= kMaxGlyphs) continue;
            Glyph g;
            g.rect = Rect(float(line.numOr("x", 0)), float(line.numOr("y", 0)), float(line.numOr("width", 0)),
                          float(line.numOr("height", 0)));
            g.xOffset = float(line.numOr("xoffset", 0));
            g.yOffset = float(line.numOr("yoffset", 0));
            g.xAdvance = float(line.numOr("xadvance", 0));
            g.page = int(line.numOr("page", 0));  // an int by num()
            if (g.rect.size.width < 0 || g.rect.size.height < 0 || g.rect.origin.x < 0 || g.rect.origin.y < 0) continue;
            glyphs_[uint32_t(id)] = g;
        } else if (line.tag == "kerning") {
            long first = 0, second = 0, amount = 0;
            // Both code points share one 64-bit key, the first in the upper half: 65 and 86 give
            // 0x0000004100000056. BMFont::kerning must build the key the same way.
            if (line.num("first", first) && line.num("second", second) && line.num("amount", amount) && first >= 0 &&
                second >= 0 && kernings_.size() < kMaxGlyphs * 4)
                kernings_[(uint64_t(uint32_t(first)) << 32) | uint32_t(second)] = float(amount);
        }
    }
    if (!haveCommon || lineHeight_ <= 0) {
        ENG_LOGE("%.*s: not a BMFont text file (no usable common line)", nameLen, name);
        return false;
    }
    if (pageFiles.empty()) {
        ENG_LOGE("%.*s: the font names no page picture", nameLen, name);
        return false;
    }
    // Ids may have gaps: pages 0 and 2 make three slots and leave slot 1 null, which is why
    // LabelBMFont::draw tests for a null page.
    pages_.resize(size_t(pageFiles.rbegin()->first) + 1);
    for (auto& [id, file] : pageFiles) {
        Texture* t = TextureCache::instance().addImage(file);
        if (!t) {
            ENG_LOGE("%.*s: page picture %s cannot be loaded", nameLen, name, file.c_str());
            return false;
        }
        pages_[size_t(id)] = t;
    }
    // Glyphs outside their page picture would read other glyphs' pixels: drop them.
    for (auto it = glyphs_.begin(); it != glyphs_.end();) {
        // A char line can name a page that no page line declared, so a null page drops the glyph
        // too. This pass has to wait until the pictures are loaded, since their sizes are the
        // limits.
        Texture* t = page(it->second.page);
        const Rect& r = it->second.rect;
        if (!t || r.getMaxX() > float(t->getPixelsWide()) || r.getMaxY() > float(t->getPixelsHigh()))
            it = glyphs_.erase(it);
        else ++it;
    }
    return true;
}

const BMFont::Glyph* BMFont::glyph(uint32_t cp) const {
    auto it = glyphs_.find(cp);
    return it == glyphs_.end() ? nullptr : &it->second;
}

float BMFont::kerning(uint32_t first, uint32_t second) const {
    if (kernings_.empty()) return 0.f;
    auto it = kernings_.find((uint64_t(first) << 32) | second);
    return it == kernings_.end() ? 0.f : it->second;
}

// ---- FontCache ----

FontCache& FontCache::instance() {
    // Allocated once and not deleted, so the purger that captures this in the constructor does not
    // outlive the cache.
    static auto* cache = new FontCache();
    return *cache;
}

FontCache::FontCache() {
    Director::instance().addCachePurger([this] { removeAll(); });
}

BMFont* FontCache::getFont(std::string_view path) {
    auto it = fonts_.find(path);
    if (it != fonts_.end()) return it->second.get();
    BMFont* f = BMFont::create(path);
    // A failure is not remembered, so the next request for the same path tries to load it again.
    if (!f) return nullptr;
    // The new font is autoreleased; the reference held by the map keeps it alive between frames.
    fonts_.emplace(std::string(path), RefPtr<BMFont>(f));
    return f;
}

// ---- LabelBMFont ----

LabelBMFont* LabelBMFont::create(std::string_view text, std::string_view fntPath, float lineWidth, TextAlignment a) {
    return createAutoreleased<LabelBMFont>(text, fntPath, lineWidth, a);
}

bool LabelBMFont::init(std::string_view text, std::string_view fntPath, float lineWidth, TextAlignment a) {
    BMFont* f = FontCache::instance().getFont(fntPath);
    if (!f) {
        ENG_LOGE("LabelBMFont: font %.*s cannot be used", int(fntPath.size()), fntPath.data());
        return false;
    }
    // layout() dereferences font_, so it must be set first. The other members are assigned
    // directly so that layout runs once, not once per setter.
    font_ = f;
    anchor_ = Vec2(0.5f, 0.5f);
    text_ = std::string(text);
    // Zero means no wrapping, and a negative width is treated the same.
    lineWidth_ = std::max(0.f, lineWidth);
    alignment_ = a;
    layout();
    return true;
}

void LabelBMFont::setString(std::string_view text) {
    if (text == text_) return;
    text_ = std::string(text);
    layout();
}

void LabelBMFont::setWidth(float w) {
    lineWidth_ = std::max(0.f, w);
    layout();
}

void LabelBMFont::setAlignment(TextAlignment a) {
    alignment_ = a;
    layout();
}

// Rebuilds letters_, lineCount_ and the content size in three passes: break into lines, measure
// them, then place the letters. Measuring comes before placing because alignment needs the final
// width.
void LabelBMFont::layout() {
    letters_.clear();
    const BMFont& font = *font_;
    std::u32string text = decodeUtf8(text_);

    auto advance = [&](char32_t c) -> float {
        // A character the font lacks takes no room and later produces no letter.
        const BMFont::Glyph* g = font.glyph(uint32_t(c));
        return g ? g->xAdvance : 0.f;
    };

    // Break into lines: explicit breaks first, then words that do not fit the line width. A word
    // longer than the whole width is cut between letters.
    std::vector<std::u32string> lines;
    std::u32string current;
    float currentWidth = 0;
    // Trailing spaces are cut so that they do not shift centred or right-aligned lines. Empty
    // lines are kept, since they take up height.
    auto pushLine = [&] {
        while (!current.empty() && current.back() == U' ') current.pop_back();
        lines.push_back(current);
        current.clear();
        currentWidth = 0;
    };
    size_t i = 0;
    // The turn with i equal to the size pushes the last line. An empty string therefore has one
    // line, and "a\n" has two.
    while (i <= text.size()) {
        if (i == text.size()) {
            pushLine();
            break;
        }
        char32_t c = text[i];
        if (c == U'\n') {
            pushLine();
            ++i;
            continue;
        }
        if (c == U'\r') {
            ++i;
            continue;
        }
        if (lineWidth_ <= 0.f) {
            currentWidth += advance(c);
            current.push_back(c);
            ++i;
            continue;
        }
        if (c == U' ') {
            // When wrapping, spaces at the start of a line are dropped, whether it follows a wrap
            // or an explicit break.
            if (!current.empty()) {
                current.push_back(c);
                currentWidth += advance(c);
            }
            ++i;
            continue;
        }
        size_t j = i;
        float wordWidth = 0;
        while (j < text.size() && text[j] != U' ' && text[j] != U'\n') wordWidth += advance(text[j++]);
        float trimmedWidth = currentWidth;
        for (size_t k = current.size(); k > 0 && current[k - 1] == U' '; --k) trimmedWidth -= advance(U' ');
        if (!current.empty() && trimmedWidth + wordWidth > lineWidth_) pushLine();
        if (wordWidth > lineWidth_) {
            for (; i < j; ++i) {
                float a = advance(text[i]);
                // With a width of 100 and letters of 30, five letters become lines of three and
                // two; the rest stays in current for the next word. The empty test lets a letter
                // wider than the line stand alone instead of pushing empty lines.
                if (!current.empty() && currentWidth + a > lineWidth_) pushLine();
                current.push_back(text[i]);
                currentWidth += a;
            }
        } else {
            current.append(text, i, j - i);
            currentWidth += wordWidth;
            i = j;
        }
    }

    // Measure.
    std::vector<float> widths;
    float widest = 0;
    for (const auto& line : lines) {
        // Must add up kerning and advances just as the placing loop below does, or aligned lines
        // would be off.
        float w = 0;
        char32_t prev = 0;
        for (char32_t c : line) {
            if (prev) w += font.kerning(uint32_t(prev), uint32_t(c));
            w += advance(c);
            prev = c;
        }
        widths.push_back(w);
        widest = std::max(widest, w);
    }
    // With wrapping on, the box keeps the full line width even if the lines are shorter, so
    // alignment works against that width.
    float width = lineWidth_ > 0 ? lineWidth_ : widest;
    float lh = font.getLineHeight();
    float height = lh * float(lines.size());
    lineCount_ = lines.size();

    for (size_t n = 0; n < lines.size(); ++n) {
        float x = 0;
        // Rounded down so that a centred line starts on a whole unit: width 101 and a line of 50
        // give 25, not 25.5.
        if (alignment_ == TextAlignment::Center) x = std::floor((width - widths[n]) * 0.5f);
        else if (alignment_ == TextAlignment::Right) x = width - widths[n];
        // The node's y axis points up and lines run down. Three lines of height 20 have their tops
        // at 60, 40 and 20; a glyph 12 high with yOffset 4 on the first has its bottom at 60 - 4 -
        // 12 = 44.
        float top = height - float(n) * lh;
        char32_t prev = 0;
        for (char32_t c : lines[n]) {
            if (prev) x += font.kerning(uint32_t(prev), uint32_t(c));
            prev = c;
            const BMFont::Glyph* g = font.glyph(uint32_t(c));
            if (!g) continue;
            // A glyph without a picture, such as a space, moves x but stores no letter.
            if (g->rect.size.width > 0 && g->rect.size.height > 0) {
                Letter l;
                l.box = Rect(x + g->xOffset, top - g->yOffset - g->rect.size.height, g->rect.size.width,
                             g->rect.size.height);
                l.uv = g->rect;
                l.page = g->page;
                l.codePoint = uint32_t(c);
                letters_.push_back(l);
            }
            x += g->xAdvance;
        }
    }
    setContentSize(Size(width, height));
}

void LabelBMFont::draw(Renderer& renderer, const Affine& t, float opacity) {
    if (letters_.empty()) return;
    float alpha = float(opacity_) / 255.f * opacity;
    Vertex colour;
    setPremultipliedColor(colour, color_, alpha);
    // One batch per page, because a batch has one texture. Where letters overlap, the page order
    // decides which is on top, not the text order.
    for (size_t p = 0; p < font_->pageCount(); ++p) {
        Texture* tex = font_->page(int(p));
        if (!tex) continue;
        float tw = float(tex->getPixelsWide()), th = float(tex->getPixelsHigh());
        quads_.clear();
        for (const Letter& l : letters_) {
            if (size_t(l.page) != p) continue;
            Quad q;
            Vec2 bl = t.apply({l.box.getMinX(), l.box.getMinY()}), br = t.apply({l.box.getMaxX(), l.box.getMinY()});
            Vec2 tl = t.apply({l.box.getMinX(), l.box.getMaxY()}), tr = t.apply({l.box.getMaxX(), l.box.getMaxY()});
            // Pixel rectangles become texture fractions: x 64 and width 32 in a picture 256 wide
            // give 0.25 to 0.375. The picture's rows run down, so the smaller v goes to the top
            // corners.
            float u0 = l.uv.getMinX() / tw, u1 = l.uv.getMaxX() / tw, v0 = l.uv.getMinY() / th,
                  v1 = l.uv.getMaxY() / th;
            Vertex* vs[4] = {&q.bl, &q.br, &q.tl, &q.tr};
            Vec2 ps[4] = {bl, br, tl, tr};
            float us[4] = {u0, u1, u0, u1}, vv[4] = {v1, v1, v0, v0};
            for (int k = 0; k < 4; ++k) {
                *vs[k] = colour;
                vs[k]->x = ps[k].x;
                vs[k]->y = ps[k].y;
                vs[k]->u = us[k];
                vs[k]->v = vv[k];
            }
            quads_.push_back(q);
        }
        renderer.drawQuads(tex, BlendFunc::premultiplied(), quads_.data(), quads_.size());
    }
}

}  // namespace eng
