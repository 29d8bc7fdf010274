#pragma once
// Menu layout files: a node tree written as text, built into live nodes by loaders registered
// under class names. The root's class picks the loader, so one file can yield different scene
// classes depending on which loader the caller registered under that name.
//
//   # comment
//   Intro {
//       size: 1136 640
//       Sprite "title" {              # class, optional name
//           file: "title.png"
//           position: 568 560
//       }
//       Menu {
//           MenuItemImage {
//               normal: "btnN.png"
//               selected: "btnS.png"
//               selector: "onPlay"      # resolved by the root's owner
//           }
//       }
//   }
//
// Properties every node takes: position x y, anchor x y, size w h, scale s | sx sy, rotation deg,
// visible bool, opacity 0..255, color r g b, tag n, z n, name "text", member "text" (handed to
// the owner as a named node). Other keys belong to the class's loader.

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/Checked.h"
#include "engine/core/Node.h"

namespace eng {

// One value of a property line: a number, a quoted string or a bare word (true, false, ...).
struct LayoutValue {
    std::variant<double, std::string> v;
    bool isNumber() const { return std::holds_alternative<double>(v); }
    double number(double def = 0) const { return isNumber() ? std::get<double>(v) : def; }
    std::string text() const { return isNumber() ? std::string() : std::get<std::string>(v); }
};

struct LayoutProperty {
    std::string key;
    std::vector<LayoutValue> values;
    int line = 0;
    // The i-th value as a float, a whole number, or a colour or opacity byte (0 to 255, held there);
    // the default when it is absent or a number of no such kind (a word, nan, 1e300).
    float f(size_t i, float def = 0) const {
        return i < values.size() ? checkedCast<float>(values[i].number(def)).value_or(def) : def;
    }
    int whole(size_t i, int def = 0) const {
        return i < values.size() ? checkedCast<int>(values[i].number(def)).value_or(def) : def;
    }
    uint8_t byte(size_t i, uint8_t def = 0) const {
        if (i >= values.size() || !values[i].isNumber()) return def;
        double v = values[i].number();
        if (std::isnan(v)) return def;
        return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
    }
    std::string s(size_t i) const { return i < values.size() ? values[i].text() : std::string(); }
    bool b(size_t i, bool def = false) const {
        std::string t = s(i);
        return t == "true" ? true : t == "false" ? false : def;
    }
};

struct LayoutNode {
    std::string className;
    std::string name;
    std::vector<LayoutProperty> properties;
    std::vector<LayoutNode> children;
    int line = 0;
};

// What the owner of a layout (the root node) answers about names in it.
class LayoutOwner {
public:
    virtual ~LayoutOwner() = default;
    // The callback for a menu selector, or an empty function to leave the item unconnected.
    virtual std::function<void(Ref*)> resolveSelector(std::string_view selector, Node* item) {
        (void)selector;
        (void)item;
        return {};
    }
    // A node that the file marks with "member".
    virtual void assignMember(std::string_view member, Node* node) {
        (void)member;
        (void)node;
    }
};

class LayoutReader;

// Builds one class of node. The default property handling covers the common node properties;
// loaders override `create` and add their own keys in `setProperty`.
class NodeLoader {
public:
    virtual ~NodeLoader() = default;
    virtual Node* create(const LayoutNode& desc, LayoutReader& reader) = 0;
    // Returns false for a key it does not know (the reader logs it and goes on).
    virtual bool setProperty(Node* node, const LayoutProperty& p, LayoutReader& reader);
    // Called after all properties and children are in place.
    virtual void finish(Node* node, const LayoutNode& desc, LayoutReader& reader) {
        (void)node;
        (void)desc;
        (void)reader;
    }
};

// Class name -> loader. Engine classes ("Node", "Layer", "LayerColor", and those other modules
// add) are always there; a scene registers its own class names for the root.
class NodeLoaderLibrary {
public:
    NodeLoaderLibrary();
    void registerLoader(std::string className, std::shared_ptr<NodeLoader> loader);
    NodeLoader* find(std::string_view className) const;

    // Engine modules add their node classes here once; every new library starts with them.
    static void registerBuiltin(std::string className, std::function<std::shared_ptr<NodeLoader>()> make);

private:
    std::map<std::string, std::shared_ptr<NodeLoader>, std::less<>> loaders_;
};

class LayoutReader {
public:
    explicit LayoutReader(const NodeLoaderLibrary& library) : library_(library) {}

    // Builds the tree of an asset file; nullptr (and a logged reason) when it cannot.
    Node* readFile(std::string_view assetPath);
    Node* read(std::string_view text, std::string_view nameForMessages);

    static std::optional<LayoutNode> parse(std::string_view text, std::string& error);

    LayoutOwner* owner() const { return owner_; }
    const std::string& fileName() const { return file_; }

private:
    Node* build(const LayoutNode& desc, Node* parent);
    const NodeLoaderLibrary& library_;
    LayoutOwner* owner_ = nullptr;
    std::string file_;
};

}  // namespace eng
