// The engine's XML reader: what the property lists and tile maps rely on, and refusing broken text
// with a reason and the place.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Xml.h"

using namespace eng;

// Parses strings into an XmlDocument and checks either the element tree or the error and its
// offset. Well-formed text is read back through child, attr and text, numbers through the typed
// attribute getters, and broken or too deeply nested text has to be refused. This first text packs
// in a byte order mark, CRLF line ends and a DOCTYPE with "]>" inside a quoted entity, which must
// not end it early.
TEST(Xml, ReadsElementsAttributesAndTextAsTheFilesWriteThem) {
    const char* text =
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<!DOCTYPE plist PUBLIC \"-//x//DTD PLIST 1.0//EN\" \"http://x/y.dtd\" [ <!ENTITY e \"]>\"> ]>\n"
        "<!-- a comment with <tags> -->\n"
        "<map a='1' b=\"two words\" c=\"tab\there\nnewline\" amp=\"&lt;&amp;&gt;&quot;&apos;\">\n"
        "  <layer name=\"Back\"><data encoding=\"csv\">\r\n1,2,\r\n3</data></layer>\n"
        "  <empty/>\n"
        "  <string>caf&#233; &#x1F600; &unknown; & 5</string>\n"
        "  <raw><![CDATA[<not> &amp; parsed]]></raw>\n"
        "  <first>  <!-- -->  <inner/>after</first>\n"
        "</map>\n";
    XmlDocument doc;
    ASSERT_TRUE(doc.parse(text)) << doc.error;
    const XmlElement* map = doc.element("map");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->attr("a"), "1");
    EXPECT_EQ(map->attr("b"), "two words");
    // A tab or line break inside an attribute value becomes a space.
    EXPECT_EQ(map->attr("c"), "tab here newline");
    EXPECT_EQ(map->attr("amp"), "<&>\"'");
    EXPECT_EQ(map->attribute("missing"), nullptr);
    ASSERT_EQ(map->children.size(), 5u);
    // CRLF turns into a single newline, and the whitespace at the start stays because the run also
    // holds other characters.
    EXPECT_EQ(map->child("layer")->child("data")->text, "\n1,2,\n3");
    EXPECT_EQ(map->child("empty")->text, "");
    // Numeric references become UTF-8, while an unknown entity and a bare ampersand stay as
    // written.
    EXPECT_EQ(map->child("string")->text, "caf\xC3\xA9 \xF0\x9F\x98\x80 &unknown; & 5");
    EXPECT_EQ(map->child("raw")->text, "<not> &amp; parsed");
    EXPECT_EQ(map->child("first")->text, "after");  // whitespace-only runs are not text
}

TEST(Xml, NumbersInAttributesReadLikeTheCLibrary) {
    XmlDocument doc;
    ASSERT_TRUE(doc.parse("<o i=\" 42\" h=\"0x1F\" neg=\"-7px\" f=\"2.5e1\" big=\"1e60\" junk=\"abc\" o=\"010\"/>"));
    // The root is only a holder; the document's own element is its first child.
    const XmlElement& o = doc.root.children[0];
    EXPECT_EQ(o.attrInt("i", -1), 42);
    EXPECT_EQ(o.attrInt("h", -1), 31);
    EXPECT_EQ(o.attrInt("neg", -1), -7);
    EXPECT_EQ(o.attrInt("o", -1), 10);  // never octal
    // An attribute that is present but not a number gives 0; the default is for an absent one.
    EXPECT_EQ(o.attrInt("junk", -1), 0);
    EXPECT_EQ(o.attrInt("absent", -1), -1);
    EXPECT_EQ(o.attrUint("h", 0), 31u);
    EXPECT_FLOAT_EQ(o.attrFloat("f", 0), 25.f);
    // 1e60 is beyond the float range and reads as infinity, not as the default.
    EXPECT_TRUE(std::isinf(o.attrFloat("big", 0)));
    EXPECT_FLOAT_EQ(o.attrFloat("absent", 1.5f), 1.5f);
}

TEST(Xml, BrokenTextIsRefusedWithWhereItBroke) {
    const struct {
        std::string text;
        size_t offset;
    } cases[] = {
        {"", 0},
        {"   <!-- only a comment -->", 0},
        {"<a><b></a>", 6},
        {"<a>", 3},
        {"</a>", 0},
        {"<a x=1/>", 3},
        {"<a x=\"1/>", 3},
        {"<a x/>", 3},
        {"<a><!-- open", 3},
        {"<a><![CDATA[ open</a>", 3},
        {"<a><?pi", 3},
        {"<!DOCTYPE x [ <a>", 0},
        {"<1a/>", 0},
        {"<a / >", 3},
    };
    for (const auto& c : cases) {
        XmlDocument doc;
        EXPECT_FALSE(doc.parse(c.text)) << c.text;
        EXPECT_FALSE(doc.error.empty()) << c.text;
        // The offset points at the start of the offending piece: in "<a><b></a>" it is 6, the
        // closing tag that does not match. For an element never closed it is the end of the text,
        // 3 for "<a>".
        EXPECT_EQ(doc.errorOffset, c.offset) << c.text << ": " << doc.error;
        // A refused text leaves no half-built tree behind.
        EXPECT_TRUE(doc.root.children.empty());
    }
}

TEST(Xml, DeepNestingIsRefusedNotFollowedDownTheStack) {
    auto nested = [](int depth) {
        std::string s;
        for (int i = 0; i < depth; ++i) s += "<d>";
        for (int i = 0; i < depth; ++i) s += "</d>";
        return s;
    };
    XmlDocument doc;
    // The limit itself is allowed; one level more is not.
    EXPECT_TRUE(doc.parse(nested(XmlDocument::kMaxDepth)));
    EXPECT_FALSE(doc.parse(nested(XmlDocument::kMaxDepth + 1)));
    EXPECT_FALSE(doc.parse(std::string(200000, '<').insert(0, "<a>")));
    std::string many;
    for (int i = 0; i < 100000; ++i) many += "<d>";
    EXPECT_FALSE(doc.parse(many));
    // These tags are never closed either, so the wording proves that the depth limit stopped the
    // parse before the end of the text was reached.
    EXPECT_NE(doc.error.find("deep"), std::string::npos);
}
