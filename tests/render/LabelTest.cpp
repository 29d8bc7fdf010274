// Bitmap-font labels: layout (wrapping, alignment, kerning, line breaks, broken text and fonts)
// headless, and glyphs on screen through GLES2.
#include "RenderTestSupport.h"
#include "engine/core/Node.h"
#include "engine/platform/HeadlessApp.h"
#include "engine/render/Label.h"

using namespace eng;

namespace {

// Every glyph an 8 x 8 block advancing 10; 'W' is wide; "AV" kerns by -3.
void writeBlockFont(const rt::TempAssets& assets) {
    // The picture is as large as the scaleW and scaleH below, so each glyph rectangle in the font
    // lies inside its page; a glyph that reaches past the page would be dropped by the loader.
    assets.solidPng("fonts/blocks.png", 64, 16, Color4B{255, 255, 255, 255});
    std::string fnt =
        "info face=\"blocks\" size=10\ncommon lineHeight=10 base=8 scaleW=64 scaleH=16 pages=1\n"
        "page id=0 file=\"blocks.png\"\nchars count=8\n"
        "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=10 page=0\n";
    // With the space, the wide W and the Cyrillic letter, these five make the eight glyphs that
    // the chars line announces and that the cache test counts.
    for (char c : std::string("ABCVX"))
        fnt +=
            "char id=" + std::to_string(int(c)) + " x=0 y=0 width=8 height=8 xoffset=1 yoffset=1 xadvance=10 page=0\n";
    fnt += "char id=87 x=0 y=0 width=16 height=8 xoffset=1 yoffset=1 xadvance=20 page=0\n";
    fnt += "char id=1046 x=0 y=0 width=8 height=8 xoffset=1 yoffset=1 xadvance=10 page=0\n";  // Ж
    // Only A followed by V is pulled together; V followed by A keeps its full advance, which is
    // what the "AVA" case tells apart.
    fnt += "kernings count=1\nkerning first=65 second=86 amount=-3\n";
    assets.write("fonts/blocks.fnt", fnt);
}

// Members are destroyed in reverse order: the app goes first, then the asset folder, and the reset
// last.
struct LabelLayout : ::testing::Test {
    rt::EngineReset reset;
    rt::TempAssets assets;
    HeadlessApp app;
    void SetUp() override { writeBlockFont(assets); }
    // Left edges of each laid-out letter, grouped by line (by their box's bottom).
    static std::vector<std::vector<float>> lines(const LabelBMFont& l) {
        // The world's y axis points up, so sorting the keys from high to low puts the top line
        // first. Exact float keys work because the font's visible glyphs share one height and
        // yoffset, so letters on one line have the same bottom edge.
        std::map<float, std::vector<float>, std::greater<>> byLine;
        for (auto& letter : l.getLetters()) byLine[letter.box.getMinY()].push_back(letter.box.getMinX());
        std::vector<std::vector<float>> out;
        for (auto& [y, xs] : byLine) out.push_back(xs);
        return out;
    }
};

}  // namespace

// Without kerning, a left edge is the line's start plus the advances before the letter plus the
// xoffset of 1. Centred "AAA BBB" is 70 wide in 75, leaving 5; half of that is cut to 2, so its
// first letter stands at 3. Right aligned, the whole 5 goes before it and gives 6. In "AVA" the V
// stands at 10 - 3 + 1 = 8 and the last A at 7 + 10 + 1 = 18.
TEST_F(LabelLayout, WrapsAtTheLineWidthAndAligns) {
    using Lines = std::vector<std::vector<float>>;
    struct Case {
        const char* name;
        const char* text;
        // Zero means no wrapping, and then only a line break in the text starts a new line.
        float width;
        TextAlignment align;
        Lines expect;  // letter left edges (glyph xoffset 1) per line
        // The width is the wrap width if one is given, otherwise the widest line's advance; the
        // height is 10 per line. Empty text has no letters but still takes up one line, hence 0 x
        // 10.
        Size size;
    };
    // clang-format off
    const Case cases[] = {
        {"one line, no width", "AB C", 0, TextAlignment::Left, {{1, 11, 31}}, {40, 10}},
        {"explicit break", "AB\nC", 0, TextAlignment::Left, {{1, 11}, {1}}, {20, 20}},
        {"wraps between words, centred", "AAA BBB CC", 75, TextAlignment::Center,
         {{3, 13, 23, 43, 53, 63}, {28, 38}}, {75, 20}},
        {"right aligned", "AAA BBB CC", 75, TextAlignment::Right, {{6, 16, 26, 46, 56, 66}, {56, 66}}, {75, 20}},
        {"a word longer than the width is cut", "ABCABC", 35, TextAlignment::Left, {{1, 11, 21}, {1, 11, 21}},
         {35, 20}},
        {"spaces at a break vanish", "AB   CX", 30, TextAlignment::Left, {{1, 11}, {1, 11}}, {30, 20}},
        {"kerning pulls pairs together", "AVA", 0, TextAlignment::Left, {{1, 8, 18}}, {27, 10}},
        {"wide glyphs count their advance", "WA", 25, TextAlignment::Left, {{1}, {1}}, {25, 20}},
        {"Cyrillic code points", "ЖЖ", 0, TextAlignment::Left, {{1, 11}}, {20, 10}},
        {"empty", "", 0, TextAlignment::Center, {}, {0, 10}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LabelBMFont* l = LabelBMFont::create(c.text, "fonts/blocks.fnt", c.width, c.align);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(lines(*l), c.expect);
        EXPECT_EQ(l->getContentSize(), c.size);
    }
}

// The text is split after \x80 because a hex escape swallows each hex digit that follows it: with
// the B directly behind, the compiler would read \x80B as one escape.
TEST_F(LabelLayout, BrokenTextAndMissingGlyphsDoNotStopTheLabel) {
    // A lone continuation byte, a cut-off sequence and a glyph the font lacks: all skipped.
    LabelBMFont* l = LabelBMFont::create(
        "A\x80"
        "B\xE2\x82"
        "Q",
        "fonts/blocks.fnt");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->getLetters().size(), 2u);
    // A label that began with damaged text must lay out a new string in full, with nothing left
    // over from the old one.
    l->setString("ABC");
    EXPECT_EQ(l->getLetters().size(), 3u);
    EXPECT_EQ(l->getString(), "ABC");
}

TEST_F(LabelLayout, BadFontsAreRefusedWithAReason) {
    struct Case {
        const char* name;
        std::string fnt;
        // Part of the message expected in the error log, so that a font refused for some other
        // reason fails the test.
        const char* reason;
    };
    // clang-format off
    const Case cases[] = {
        {"not a font", "hello\x01\x02", "no usable common line"},
        {"no page", "common lineHeight=10 base=8\nchar id=65 x=0 y=0 width=8 height=8", "no page picture"},
        {"page outside the root", "common lineHeight=10 base=8\npage id=0 file=\"../../x.png\"\n", "cannot be loaded"},
        {"page missing", "common lineHeight=10 base=8\npage id=0 file=\"none.png\"\n", "cannot be loaded"},
        {"silly page id", "common lineHeight=10 base=8\npage id=999999 file=\"blocks.png\"\n", "bad page line"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        assets.write("fonts/bad.fnt", c.fnt);
        // Each case rewrites the same path, so the cache is emptied to keep an earlier round from
        // answering for this one.
        FontCache::instance().removeAll();
        rt::LogCapture log;
        EXPECT_EQ(LabelBMFont::create("A", "fonts/bad.fnt"), nullptr);
        EXPECT_NE(log.errors.find(c.reason), std::string::npos) << log.errors;
    }
    // Glyphs that point outside their page are dropped rather than drawn from stray pixels.
    assets.write("fonts/stray.fnt",
                 "common lineHeight=10 base=8\npage id=0 file=\"blocks.png\"\n"
                 "char id=65 x=60 y=0 width=8 height=8 xadvance=10\nchar id=66 x=0 y=0 width=8 height=8 xadvance=10\n");
    // The A spans x from 60 to 68 on a page 64 wide and is dropped alone; the font still loads and
    // keeps its B.
    BMFont* f = FontCache::instance().getFont("fonts/stray.fnt");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->glyph('A'), nullptr);
    EXPECT_NE(f->glyph('B'), nullptr);
}

TEST_F(LabelLayout, TheFontCacheKeepsOneFontUntilThePurge) {
    BMFont* f = FontCache::instance().getFont("fonts/blocks.fnt");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(FontCache::instance().getFont("fonts/blocks.fnt"), f);
    // The label is held by a RefPtr because it is in no scene, and it has to outlive the purge
    // below. The plain pointer `f` owns nothing and is not used after that.
    RefPtr<LabelBMFont> label = LabelBMFont::create("AB", "fonts/blocks.fnt");
    Director::instance().purgeCachedData();
    EXPECT_EQ(FontCache::instance().size(), 0u);
    EXPECT_EQ(label->getFont()->glyphCount(), 8u);  // a label keeps its font alive
}

TEST(LabelDraw, CyrillicAndLatinGlyphsReachTheScreenWrappedAndCentred) {
    rt::EngineReset reset;
    rt::TempAssets assets;
    rt::GlApp gl;
    ASSERT_TRUE(gl.ok());
    assets.copyFixture("cyrillic.fnt", "fonts/cyrillic.fnt");
    assets.copyFixture("cyrillic.png", "fonts/cyrillic.png");
    Scene* scene = Scene::create();
    Director::instance().runWithScene(scene);

    LabelBMFont* l = LabelBMFont::create("Привет мир Hello", "fonts/cyrillic.fnt", 140, TextAlignment::Center);
    ASSERT_NE(l, nullptr);
    // The middle of the 1136 x 640 screen; the centring checks below measure from this x.
    l->setPosition(568, 320);
    // Blue is zero and red is below green, so a lit pixel that shows blue, or more red than green,
    // was not tinted properly. The threshold of 100 used below is about half of the full green.
    l->setColor(Color3B{85, 212, 0});
    scene->addChild(l);
    gl.frame();
    ASSERT_EQ(l->getLetters().size(), 14u);  // every letter has a glyph; spaces have none
    EXPECT_EQ(l->getLineCount(), 2u);

    // Every glyph box has lit pixels, in the tint's colour.
    Affine toWorld = l->getNodeToWorldTransform();
    auto px = gl.gl().readPixels(0, 0, 1136, 640);
    // The pixels come with the top row first while y counts upwards, so the row is flipped: y =
    // 320 is read from row 639 - 320 = 319. Nothing checks the range; callers must stay on the
    // screen.
    auto at = [&](int x, int y) { return &px[(size_t(639 - y) * 1136 + size_t(x)) * 4]; };
    for (const auto& letter : l->getLetters()) {
        Rect box = toWorld.applyToRect(letter.box);
        int lit = 0;
        for (int y = int(box.getMinY()); y < int(box.getMaxY()); ++y)
            for (int x = int(box.getMinX()); x < int(box.getMaxX()); ++x) {
                const uint8_t* p = at(x, y);
                if (p[1] > 100) {
                    ++lit;
                    EXPECT_EQ(p[2], 0);
                    EXPECT_LE(p[0], p[1]);
                }
            }
        EXPECT_GT(lit, 10) << "glyph U+" << std::hex << letter.codePoint << " did not draw";
    }
    // Each line is centred: its lit pixels are as far from the left edge as from the right.
    for (auto [top, bottom] : {std::pair{334, 320}, std::pair{320, 306}}) {
        // Start values that any lit pixel replaces. If the line is empty, maxX stays at -1 and the
        // ASSERT below stops the test before a meaningless middle is computed.
        int minX = 1136, maxX = -1;
        for (int y = bottom; y < top; ++y)
            for (int x = 400; x < 736; ++x)
                if (at(x, y)[1] > 100) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                }
        ASSERT_GE(maxX, 0);
        // The few pixels of slack allow for the blank margins inside the first and last glyph,
        // which differ from letter to letter.
        EXPECT_NEAR((minX + maxX) / 2.0, 568.0, 3.0) << "line from " << minX << " to " << maxX;
        EXPECT_LE(maxX - minX, 140);
    }
}
