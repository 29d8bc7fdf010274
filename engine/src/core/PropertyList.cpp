/*
 * Turns property list XML into a tree of PlistValue and reads that tree leniently.
 * parsePropertyList parses the text and convert walks the elements recursively; the first error
 * stops the walk and is logged with the document's name. The accessors report no errors: a missing
 * key or a value of the wrong kind gives the caller's fallback or a shared empty value. The point,
 * size and rect parsers at the end take apart brace strings and share one number scanner.
 */
#include "engine/core/PropertyList.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "engine/core/CharConv.h"
#include "engine/core/Checked.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Xml.h"

namespace eng {

namespace {

const PlistValue kNull;
const PlistValue::Dict kEmptyDict;
const PlistValue::Array kEmptyArray;

// Accepts a string only if the number fills it, apart from blanks around it: " 12 " gives 12,
// while "12px" and an empty string fail.
bool parseDouble(std::string_view s, double& out) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
        s.remove_suffix(1);
    if (s.empty()) return false;
    // A leading plus is dropped because from_chars style parsing doesn't take one.
    if (s.front() == '+') s.remove_prefix(1);
    auto [p, ec] = fromChars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// Nesting deeper than this is refused: no real file comes close, and a hostile one must not
// exhaust the stack.
constexpr int kMaxDepth = 64;

// Returns nothing on failure, with the reason in err; callers further up pass it on unchanged, so
// the message names the innermost problem. The root value has depth 0, so depth 64 is still
// accepted and 65 is refused.
std::optional<PlistValue> convert(const XmlElement& n, int depth, std::string& err) {
    if (depth > kMaxDepth) {
        err = "nested too deeply";
        return std::nullopt;
    }
    std::string_view name = n.name;
    // Data and dates stay as their raw text; nothing is decoded here.
    if (name == "string" || name == "data" || name == "date") return PlistValue(std::string(n.text));
    if (name == "integer") {
        double d = 0;
        // Text that isn't a number and a number the cast refuses both end up as an empty optional,
        // and so in the same error.
        auto i = parseDouble(n.text, d) ? checkedCast<int64_t>(d) : std::nullopt;
        if (!i) {
            err = std::string("bad integer '") + n.text + "'";
            return std::nullopt;
        }
        return PlistValue(*i);
    }
    if (name == "real") {
        double d = 0;
        if (!parseDouble(n.text, d)) {
            err = std::string("bad real '") + n.text + "'";
            return std::nullopt;
        }
        return PlistValue(d);
    }
    if (name == "true") return PlistValue(true);
    if (name == "false") return PlistValue(false);
    if (name == "array") {
        PlistValue::Array a;
        for (const XmlElement& c : n.children) {
            auto v = convert(c, depth + 1, err);
            if (!v) return std::nullopt;
            a.push_back(std::move(*v));
        }
        return PlistValue(std::move(a));
    }
    if (name == "dict") {
        PlistValue::Dict d;
        std::string key;
        bool haveKey = false;
        // Keys and values are siblings in the XML, so a key is remembered until the next value
        // claims it. Clearing haveKey afterwards makes a second value in a row an error instead of
        // overwriting the first. When a key occurs twice, the later value wins.
        for (const XmlElement& c : n.children) {
            if (c.name == "key") {
                key = c.text;
                haveKey = true;
                continue;
            }
            if (!haveKey) {
                err = "value <" + c.name + "> without a key";
                return std::nullopt;
            }
            auto v = convert(c, depth + 1, err);
            if (!v) return std::nullopt;
            d[key] = std::move(*v);
            haveKey = false;
        }
        return PlistValue(std::move(d));
    }
    err = std::string("unknown element <") + std::string(name) + ">";
    return std::nullopt;
}

}  // namespace

// Booleans count as 1 and 0, and strings are parsed, so "2.5" reads as 2.5. Null, containers and
// unparsable strings give the fallback.
double PlistValue::asDouble(double fallback) const {
    if (auto* i = std::get_if<int64_t>(&v_)) return double(*i);
    if (auto* d = std::get_if<double>(&v_)) return *d;
    if (auto* b = std::get_if<bool>(&v_)) return *b ? 1.0 : 0.0;
    if (auto* s = std::get_if<std::string>(&v_)) {
        double d = 0;
        if (parseDouble(*s, d)) return d;
    }
    return fallback;
}

int64_t PlistValue::asInt(int64_t fallback) const {
    // Stored integers return directly, since a detour through double would round large ones.
    if (auto* i = std::get_if<int64_t>(&v_)) return *i;
    return checkedCast<int64_t>(asDouble(double(fallback))).value_or(fallback);
}

float PlistValue::asFloat(float fallback) const {
    return checkedCast<float>(asDouble(double(fallback))).value_or(fallback);
}

// Strings are compared exactly, case included, before the numeric test.
bool PlistValue::asBool(bool fallback) const {
    if (auto* b = std::get_if<bool>(&v_)) return *b;
    if (auto* s = std::get_if<std::string>(&v_)) {
        if (*s == "true" || *s == "YES" || *s == "1") return true;
        if (*s == "false" || *s == "NO" || *s == "0") return false;
    }
    if (isNumber()) return asDouble() != 0.0;
    return fallback;
}

// Numbers and booleans are not formatted: an integer 5 gives the fallback, not "5".
std::string PlistValue::asString(std::string_view fallback) const {
    if (auto* s = std::get_if<std::string>(&v_)) return *s;
    return std::string(fallback);
}

// Returns a reference to the shared empty dictionary for values of another kind, so lookups need
// no type check first.
const PlistValue::Dict& PlistValue::asDict() const {
    if (auto* d = std::get_if<std::shared_ptr<Dict>>(&v_)) return **d;
    return kEmptyDict;
}

const PlistValue::Array& PlistValue::asArray() const {
    if (auto* a = std::get_if<std::shared_ptr<Array>>(&v_)) return **a;
    return kEmptyArray;
}

// A missing key gives a reference to kNull, which itself reads as an empty dictionary. Chains such
// as v["a"]["b"] therefore work even when "a" is absent.
const PlistValue& PlistValue::operator[](std::string_view key) const {
    const Dict& d = asDict();
    auto it = d.find(key);
    return it == d.end() ? kNull : it->second;
}

bool PlistValue::has(std::string_view key) const {
    const Dict& d = asDict();
    return d.find(key) != d.end();
}

std::optional<PlistValue> parsePropertyList(std::string_view xml, std::string_view nameForLog) {
    XmlDocument doc;
    if (!doc.parse(xml)) {
        // The name is a string_view, which need not end in a null, hence the explicit length.
        ENG_LOGE("%.*s: not a readable property list (%s at byte %zu)", int(nameForLog.size()), nameForLog.data(),
                 doc.error.c_str(), doc.errorOffset);
        return std::nullopt;
    }
    const XmlElement* root = doc.element("plist");
    if (!root) {
        ENG_LOGE("%.*s: no <plist> element", int(nameForLog.size()), nameForLog.data());
        return std::nullopt;
    }
    if (root->children.empty()) {
        ENG_LOGE("%.*s: empty property list", int(nameForLog.size()), nameForLog.data());
        return std::nullopt;
    }
    std::string err;
    // Only the first child of <plist> is converted; later siblings are ignored.
    auto v = convert(root->children.front(), 0, err);
    if (!v) ENG_LOGE("%.*s: %s", int(nameForLog.size()), nameForLog.data(), err.c_str());
    return v;
}

std::optional<PlistValue> readPropertyList(std::string_view assetPath) {
    auto text = Files::instance().readText(assetPath);
    if (!text) return std::nullopt;  // Files has logged why
    return parsePropertyList(*text, assetPath);
}

namespace {
// Pulls the numbers out of a brace string, e.g. "{{1,2},{3,4}}" -> 1 2 3 4.
bool braceNumbers(std::string_view s, float* out, int count) {
    // Braces, commas and blanks are only separators, and their nesting isn't checked: "1,2" reads
    // like "{1,2}". A token runs up to the next comma or brace, so "{1 2}" yields the token "1 2"
    // and fails. True is returned only for exactly count numbers; after a failure, out may be
    // partly filled.
    int n = 0;
    size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        if (c == '{' || c == '}' || c == ',' || c == ' ' || c == '\t') {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < s.size() && s[j] != ',' && s[j] != '}' && s[j] != '{') ++j;
        double d = 0;
        std::optional<float> v = parseDouble(s.substr(i, j - i), d) ? checkedCast<float>(d) : std::nullopt;
        // Testing n before the write keeps an extra number from running past the end of out.
        if (n >= count || !v) return false;
        out[n++] = *v;
        i = j;
    }
    return n == count;
}
}  // namespace

std::optional<Vec2> parsePointString(std::string_view s) {
    float v[2];
    if (!braceNumbers(s, v, 2)) return std::nullopt;
    return Vec2(v[0], v[1]);
}

std::optional<Size> parseSizeString(std::string_view s) {
    float v[2];
    if (!braceNumbers(s, v, 2)) return std::nullopt;
    return Size(v[0], v[1]);
}

std::optional<Rect> parseRectString(std::string_view s) {
    float v[4];
    if (!braceNumbers(s, v, 4)) return std::nullopt;
    return Rect(v[0], v[1], v[2], v[3]);
}

}  // namespace eng
