// The property-list reader behind frame lists and particle files.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/PropertyList.h"

using namespace eng;

namespace {
// Checks the XML property-list reader and the parsers of brace strings. This helper adds the XML
// header and the plist element, so the first test supplies only the value inside. The
// broken-document test calls parsePropertyList directly, because some of its cases are about that
// wrapper being absent or empty. A failed parse gives an empty result and reports its reason
// through the log, together with the name passed as second argument.
std::optional<PlistValue> parse(const std::string& body) {
    return parsePropertyList("<?xml version=\"1.0\"?><plist version=\"1.0\">" + body + "</plist>", "test");
}
}  // namespace

TEST(PropertyList, ReadsEveryValueKindAndConvertsNumbersLeniently) {
    auto v = parse(
        "<dict><key>s</key><string>text</string><key>i</key><integer>-3</integer><key>r</key><real>0.25</real>"
        "<key>t</key><true/><key>f</key><false/><key>n</key><string> 12.5 </string>"
        "<key>list</key><array><real>1</real><dict><key>x</key><integer>2</integer></dict></array>"
        "<key>nested</key><dict><key>deep</key><string>yes</string></dict></dict>");
    ASSERT_TRUE(v);
    const PlistValue& d = *v;
    EXPECT_EQ(d["s"].asString(), "text");
    EXPECT_EQ(d["i"].asInt(), -3);
    EXPECT_DOUBLE_EQ(d["r"].asDouble(), 0.25);
    EXPECT_DOUBLE_EQ(d["i"].asDouble(), -3.0);
    // Reading a real as an integer drops the fraction, so 0.25 gives 0 and not the fallback.
    EXPECT_EQ(d["r"].asInt(), 0);
    EXPECT_TRUE(d["t"].asBool());
    // The fallback is true on purpose: only the stored false can make this pass.
    EXPECT_FALSE(d["f"].asBool(true));
    EXPECT_DOUBLE_EQ(d["n"].asDouble(), 12.5);  // numbers written as strings still count
    ASSERT_EQ(d["list"].asArray().size(), 2u);
    EXPECT_EQ(d["list"].asArray()[1]["x"].asInt(), 2);
    EXPECT_EQ(d["nested"]["deep"].asString(), "yes");
    // Missing keys and wrong kinds give the fallback, never a crash.
    EXPECT_TRUE(d["missing"].isNull());
    // A missing key gives a null value that can itself be indexed, so a chain of lookups needs no
    // check between its steps; the fallback 7 comes out at the end.
    EXPECT_EQ(d["missing"]["deeper"].asInt(7), 7);
    // Only text that reads as a number converts: " 12.5 " does, "text" falls back to 1.5.
    EXPECT_DOUBLE_EQ(d["s"].asDouble(1.5), 1.5);
    EXPECT_TRUE(d["s"].asArray().empty());
    EXPECT_EQ(d["list"].asString("none"), "none");
}

TEST(PropertyList, BrokenDocumentsGiveNothingAndSayWhy) {
    struct Case {
        const char* name;
        std::string xml;
        // A fragment to look for in the logged text, not the whole message.
        const char* reason;
    };
    // A hundred arrays, each properly closed, so the depth is the only thing wrong with this
    // document.
    std::string deep;
    for (int i = 0; i < 100; ++i) deep += "<array>";
    for (int i = 0; i < 100; ++i) deep += "</array>";
    // clang-format off
    const Case cases[] = {
        {"not XML", "\x01\x02 nonsense <", "not a readable property list"},
        {"no plist element", "<dict/>", "no <plist> element"},
        {"empty plist", "<plist></plist>", "empty property list"},
        {"bad integer", "<plist><integer>12abc</integer></plist>", "bad integer"},
        {"integer far outside 64 bits", "<plist><integer>1e30</integer></plist>", "bad integer"},
        {"integer not a number", "<plist><integer>nan</integer></plist>", "bad integer"},
        {"bad real", "<plist><real></real></plist>", "bad real"},
        {"unknown element", "<plist><dict><key>a</key><blob/></dict></plist>", "unknown element"},
        {"nested without end", "<plist>" + deep + "</plist>", "nested too deeply"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string errors;
        // The sink holds a reference to errors, which lives for one pass of the loop, so it must
        // be replaced before the pass ends.
        setLogSink([&](LogLevel, const std::string& s) { errors += s; });
        EXPECT_FALSE(parsePropertyList(c.xml, "x.plist"));
        setLogSink({});
        EXPECT_NE(errors.find(c.reason), std::string::npos) << errors;
        // The message must also name the document, or a log line couldn't be traced to its file.
        EXPECT_NE(errors.find("x.plist"), std::string::npos);
    }
}

TEST(PropertyList, BraceStringsOfPointsSizesAndRects) {
    // The first pair is the origin and the second the size: x 1, y 2, width 30, height 40.
    EXPECT_EQ(parseRectString("{{1,2},{30,40}}"), Rect(1, 2, 30, 40));
    EXPECT_EQ(parseRectString("{{ -1.5 , 2 }, { 3 , 4.25 }}"), Rect(-1.5f, 2, 3, 4.25f));
    EXPECT_EQ(parsePointString("{-2,2}"), Vec2(-2, 2));
    EXPECT_EQ(parseSizeString("{13,34}"), Size(13, 34));
    // Wrong for both parsers: too few or too many numbers, a half-complete rect, letters, or a
    // value that isn't finite.
    for (const char* bad : {"", "{}", "{1}", "{1,2,3}", "{{1,2},{3}}", "{a,b}", "{1,inf}", "{{1,2},{3,4},{5,6}}"}) {
        EXPECT_FALSE(parseRectString(bad)) << bad;
        EXPECT_FALSE(parsePointString(bad)) << bad;
    }
    // Well formed, but of the other kind: a point is no rect, and below, a rect is no point.
    EXPECT_FALSE(parseRectString("{1,2}"));
    EXPECT_FALSE(parsePointString("{{1,2},{3,4}}"));
    EXPECT_FALSE(parsePointString("{1,nan}"));
}
