#pragma once
// A small XML reader for the engine's own files (property lists, tile maps, tilesets): elements,
// attributes and text, with the five named entities and numeric character references decoded,
// comments, processing instructions and the document type skipped, CDATA kept as text, and line
// ends normalised to "\n". It builds a plain tree; nothing is validated against a schema.
//
// Text of an element is its first run of character data that is not only white space (or its
// first CDATA section); whitespace-only runs between elements are dropped. Tabs and line breaks
// inside attribute values read as spaces. Elements nested deeper than kMaxDepth are refused, so a
// hostile file cannot exhaust the stack.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

struct XmlElement {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;  // in file order
    std::vector<XmlElement> children;                             // elements only, in file order
    std::string text;

    // The attribute's value, or nullptr when the element has none of that name.
    const std::string* attribute(std::string_view key) const;
    // The value, or "" when absent.
    std::string_view attr(std::string_view key) const;
    // Numbers read like C's strtol/strtod on the start of the value ("0x" for hex integers);
    // `def` when the attribute is absent, 0 when it does not start with a number.
    long long attrInt(std::string_view key, long long def) const;
    unsigned long long attrUint(std::string_view key, unsigned long long def) const;
    float attrFloat(std::string_view key, float def) const;
    // The first child element of that name, or nullptr.
    const XmlElement* child(std::string_view childName) const;
};

struct XmlDocument {
    static constexpr int kMaxDepth = 256;

    XmlElement root;  // holds the top-level elements as its children; has no name itself
    std::string error;
    size_t errorOffset = 0;

    // False with `error` and `errorOffset` set when the text is not well-formed or holds no element.
    bool parse(std::string_view text);
    // The first top-level element of that name.
    const XmlElement* element(std::string_view name) const { return root.child(name); }
};

}  // namespace eng
