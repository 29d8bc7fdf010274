/*
 * Turns XML text into a tree of elements and reads attributes of that tree as text or numbers.
 * Parser::run walks the text once from one '<' to the next with a stack of open elements: start
 * tags push, end tags pop, and character data goes to the element on top. The first error ends the
 * walk, and XmlDocument::parse then drops the partial tree but keeps the message and its offset.
 */
#include "engine/core/Xml.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace eng {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool isNameChar(char c) {
    // Bytes from 0x80 up count as name characters, so UTF-8 names pass without being decoded. The
    // cast matters because char may be signed.
    unsigned char u = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == ':' ||
           c == '-' || c == '.' || u >= 0x80;
}

bool isNameStart(char c) { return isNameChar(c) && !(c >= '0' && c <= '9') && c != '-' && c != '.'; }

// Expects a code point up to 0x10FFFF that is not a surrogate, which decodeReference checks first.
// For example 0xE9 takes the two-byte branch: 0xC0 | 3 and 0x80 | 0x29 give C3 A9.
void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Decodes the reference starting at in[i] == '&' into out; false (nothing consumed) when it is
// not one we know, so the ampersand stays as it is.
bool decodeReference(std::string_view in, size_t& i, std::string& out) {
    size_t semi = in.find(';', i + 1);
    // A semicolon more than 12 bytes away is taken as unrelated to this ampersand.
    if (semi == std::string_view::npos || semi - i > 12) return false;
    std::string_view ref = in.substr(i + 1, semi - i - 1);
    static constexpr std::pair<std::string_view, char> kNamed[] = {
        {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
    for (const auto& [name, ch] : kNamed) {
        if (ref == name) {
            out += ch;
            i = semi + 1;
            return true;
        }
    }
    if (ref.size() < 2 || ref[0] != '#') return false;
    bool hex = ref[1] == 'x' || ref[1] == 'X';
    std::string_view digits = ref.substr(hex ? 2 : 1);
    if (digits.empty()) return false;
    uint32_t cp = 0;
    for (char c : digits) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return false;
        cp = cp * (hex ? 16 : 10) + uint32_t(d);
        // Tested after each digit so cp cannot overflow: the largest value it can reach before the
        // test is 0x10FFFF * 16 + 15, which fits in 32 bits. "&#65;" goes 6, then 6 * 10 + 5 = 65,
        // which is 'A'.
        if (cp > 0x10FFFF) return false;
    }
    // Zero and the surrogate range are not characters XML allows, so such a reference stays as
    // literal text.
    if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    appendUtf8(out, cp);
    i = semi + 1;
    return true;
}

// Character data with references decoded and line ends made "\n"; attribute values also turn
// tabs and line breaks into spaces.
void decodeText(std::string_view in, std::string& out, bool attribute) {
    for (size_t i = 0; i < in.size();) {
        char c = in[i];
        // Decoded characters go straight to out and are not looked at again: "&amp;lt;" becomes
        // "&lt;", and "&#10;" stays a line break even in an attribute. An unknown reference falls
        // through and copies just the '&'.
        if (c == '&' && decodeReference(in, i, out)) continue;
        if (c == '\r') {
            out += attribute ? ' ' : '\n';
            // "\r\n" is consumed as one line end, so it yields one character rather than two.
            i += (i + 1 < in.size() && in[i + 1] == '\n') ? 2 : 1;
            continue;
        }
        if (attribute && (c == '\n' || c == '\t')) c = ' ';
        out += c;
        ++i;
    }
}

struct Parser {
    std::string_view s;
    // Offset of the next unread byte; the reading methods move it forward.
    size_t pos = 0;
    XmlDocument& doc;

    // Returns false so that run can report an error and leave in one statement.
    bool fail(const char* why, size_t at) {
        doc.error = why;
        doc.errorOffset = at;
        return false;
    }

    // Returns an empty view and leaves pos alone when no name starts here, so callers must test
    // for empty.
    std::string_view name() {
        size_t start = pos;
        if (pos < s.size() && isNameStart(s[pos]))
            while (pos < s.size() && isNameChar(s[pos])) ++pos;
        return s.substr(start, pos - start);
    }

    void skipSpace() {
        while (pos < s.size() && isSpace(s[pos])) ++pos;
    }

    bool run() {
        // The document root stays at the bottom and is never popped. The pointers stay good while
        // children are added, because a new child goes only into the top element, whose earlier
        // children are already closed and off the stack.
        std::vector<XmlElement*> open{&doc.root};
        std::vector<bool> hasText{true};  // text at the top level is ignored
        auto addText = [&](std::string_view raw, bool cdata) {
            // An element keeps its first piece of text only: "<a>x<b/>y</a>" gives a the text "x".
            if (hasText.back()) return;
            if (!cdata) {
                bool blank = true;
                for (char c : raw) blank = blank && isSpace(c);
                // Blank text does not set the flag, so indentation before a child or a comment
                // does not use up the element's one text. The test sees the raw text, so "&#32;"
                // counts as content.
                if (blank) return;
            }
            std::string& t = open.back()->text;
            if (cdata) t.assign(raw);
            else decodeText(raw, t, false);
            hasText.back() = true;
        };

        // Skips a UTF-8 byte order mark.
        if (s.substr(0, 3) == "\xEF\xBB\xBF") pos = 3;
        while (pos < s.size()) {
            size_t lt = s.find('<', pos);
            if (lt == std::string_view::npos) lt = s.size();
            if (lt > pos) addText(s.substr(pos, lt - pos), false);
            pos = lt;
            if (pos >= s.size()) break;
            size_t start = pos;
            std::string_view rest = s.substr(pos);
            // The comment and CDATA tests must come before the plain "<!" test, since both begin
            // with those characters.
            if (rest.substr(0, 4) == "<!--") {
                size_t end = s.find("-->", pos + 4);
                if (end == std::string_view::npos) return fail("comment is not closed", start);
                pos = end + 3;
            } else if (rest.substr(0, 9) == "<![CDATA[") {
                size_t end = s.find("]]>", pos + 9);
                if (end == std::string_view::npos) return fail("CDATA section is not closed", start);
                // For "<![CDATA[ab]]>" at offset 0, end is 11 and the length is 11 - 0 - 9 = 2.
                addText(s.substr(pos + 9, end - pos - 9), true);
                pos = end + 3;
            } else if (rest.substr(0, 2) == "<?") {
                size_t end = s.find("?>", pos + 2);
                if (end == std::string_view::npos) return fail("processing instruction is not closed", start);
                pos = end + 2;
            } else if (rest.substr(0, 2) == "<!") {
                // A document type declaration, perhaps with an internal subset in brackets.
                int brackets = 0;
                // A '>' inside quotes or brackets does not end the declaration. In <!DOCTYPE a
                // [<!ENTITY b "c">]> the first '>' is met with brackets at 1, and only the last
                // one stops the loop. Entities declared there are skipped, so "&b;" stays as
                // written.
                char quote = 0;
                pos += 2;
                for (; pos < s.size(); ++pos) {
                    char c = s[pos];
                    if (quote) {
                        if (c == quote) quote = 0;
                    } else if (c == '"' || c == '\'') quote = c;
                    else if (c == '[') ++brackets;
                    else if (c == ']') --brackets;
                    else if (c == '>' && brackets <= 0) break;
                }
                if (pos >= s.size()) return fail("declaration is not closed", start);
                ++pos;
            } else if (rest.substr(0, 2) == "</") {
                pos += 2;
                std::string_view n = name();
                skipSpace();
                if (n.empty() || pos >= s.size() || s[pos] != '>') return fail("bad end tag", start);
                ++pos;
                // Only the document root is left, so there is no element to close.
                if (open.size() == 1) return fail("end tag without a start tag", start);
                if (open.back()->name != n) return fail("end tag does not match its start tag", start);
                open.pop_back();
                hasText.pop_back();
            } else {
                ++pos;
                std::string_view n = name();
                if (n.empty()) return fail("bad element name", start);
                // The root is on the stack too, so open.size() equals the depth of the element
                // about to be added: 1 for a top-level one. Depth kMaxDepth itself is still
                // allowed.
                if (int(open.size()) > XmlDocument::kMaxDepth) return fail("elements nested too deeply", start);
                XmlElement& e = open.back()->children.emplace_back();
                e.name.assign(n);
                bool closed = false;
                for (;;) {
                    skipSpace();
                    if (pos >= s.size()) return fail("start tag is not closed", start);
                    if (s[pos] == '>') {
                        ++pos;
                        break;
                    }
                    if (s[pos] == '/') {
                        if (pos + 1 >= s.size() || s[pos + 1] != '>') return fail("bad empty-element tag", pos);
                        pos += 2;
                        closed = true;
                        break;
                    }
                    size_t attrAt = pos;
                    std::string_view key = name();
                    if (key.empty()) return fail("bad attribute name", attrAt);
                    skipSpace();
                    if (pos >= s.size() || s[pos] != '=') return fail("attribute without a value", attrAt);
                    ++pos;
                    skipSpace();
                    if (pos >= s.size() || (s[pos] != '"' && s[pos] != '\''))
                        return fail("attribute value is not quoted", attrAt);
                    char quote = s[pos++];
                    size_t end = s.find(quote, pos);
                    if (end == std::string_view::npos) return fail("attribute value is not closed", attrAt);
                    // Repeated keys are all stored in document order; lookups through attribute()
                    // find the first.
                    auto& [k, v] = e.attributes.emplace_back();
                    k.assign(key);
                    decodeText(s.substr(pos, end - pos), v, true);
                    pos = end + 1;
                }
                // An empty-element tag has no end tag to pop it, so it is not pushed. Both stacks
                // must grow and shrink together.
                if (!closed) {
                    open.push_back(&e);
                    hasText.push_back(false);
                }
            }
        }
        if (open.size() > 1) return fail("an element is not closed at the end of the text", s.size());
        // Several top-level elements are accepted, but a text with none is an error.
        if (doc.root.children.empty()) return fail("no element found", 0);
        return true;
    }
};

// strtoll-style reading of the start of a value, with "0x" for hexadecimal.
int numberBase(const std::string& v) {
    size_t i = 0;
    while (i < v.size() && isSpace(v[i])) ++i;
    if (i < v.size() && (v[i] == '-' || v[i] == '+')) ++i;
    // "-0x1F" gives 16 and so reads as -31. "010" gives 10 and reads as ten, where letting strtoll
    // pick the base would read it as octal 8.
    return (i + 1 < v.size() && v[i] == '0' && (v[i + 1] == 'x' || v[i + 1] == 'X')) ? 16 : 10;
}

}  // namespace

const std::string* XmlElement::attribute(std::string_view key) const {
    for (const auto& [k, v] : attributes)
        if (k == key) return &v;
    return nullptr;
}

// A missing attribute and an empty one look the same here; attribute() tells them apart. The view
// points into this element's own string.
std::string_view XmlElement::attr(std::string_view key) const {
    const std::string* v = attribute(key);
    return v ? std::string_view(*v) : std::string_view();
}

long long XmlElement::attrInt(std::string_view key, long long def) const {
    const std::string* v = attribute(key);
    // The default stands in only for a missing attribute: "abc" reads as 0, "12px" as 12, and
    // values out of range stop at the limits of long long.
    return v ? std::strtoll(v->c_str(), nullptr, numberBase(*v)) : def;
}

unsigned long long XmlElement::attrUint(std::string_view key, unsigned long long def) const {
    const std::string* v = attribute(key);
    return v ? std::strtoull(v->c_str(), nullptr, numberBase(*v)) : def;
}

float XmlElement::attrFloat(std::string_view key, float def) const {
    const std::string* v = attribute(key);
    if (!v) return def;
    double d = std::strtod(v->c_str(), nullptr);
    // Converting a finite double beyond float's range is undefined, so "1e39" is turned into
    // infinity by hand. Infinity and NaN pass through the cast.
    if (std::fabs(d) > FLT_MAX && std::isfinite(d)) return d > 0 ? HUGE_VALF : -HUGE_VALF;
    return float(d);
}

const XmlElement* XmlElement::child(std::string_view childName) const {
    for (const XmlElement& c : children)
        if (c.name == childName) return &c;
    return nullptr;
}

bool XmlDocument::parse(std::string_view text) {
    root = XmlElement();
    error.clear();
    errorOffset = 0;
    Parser p{text, 0, *this};
    if (p.run()) return true;
    root = XmlElement();
    return false;
}

}  // namespace eng
