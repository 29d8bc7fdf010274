/*
 * Turns layout text into a tree of nodes in two passes. Parser first reads the text into plain
 * LayoutNode and LayoutProperty values, knowing nothing of which classes exist.
 * LayoutReader::build() then walks that tree, looks up the loader registered under each class
 * name, and lets it create the node and take its properties. Text that does not parse yields no
 * nodes at all, while an unknown class costs its own subtree and an unknown property only a
 * warning. The reader keeps the file name and the owner between these steps.
 */
#include "engine/layout/Layout.h"

#include <cctype>
#include <charconv>
#include <cstdlib>

#include "engine/core/CharConv.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"

namespace eng {

// ---- parsing ----

namespace {

// Recursive descent over one string: node() calls itself for children and values() for properties.
// The parser holds only a view, so the text must outlive it.
class Parser {
public:
    explicit Parser(std::string_view t) : text_(t) {}

    // Accepts exactly one root node, with blanks and comments around it. The error is written only
    // when nothing is returned.
    std::optional<LayoutNode> document(std::string& error) {
        skip();
        LayoutNode root;
        if (!node(root)) {
            error = error_;
            return std::nullopt;
        }
        skip();
        if (pos_ < text_.size()) {
            error = at("text after the root node");
            return std::nullopt;
        }
        return root;
    }

private:
    std::string at(const std::string& what) const { return "line " + std::to_string(line_) + ": " + what; }
    // Keeps the first message only, so the innermost cause survives while the callers pass false
    // upwards. Returning false lets them write "return fail(...)".
    bool fail(const std::string& what) {
        if (error_.empty()) error_ = at(what);
        return false;
    }
    // Spaces, newlines and comments.
    void skip() {
        while (pos_ < text_.size()) {
            char c = text_[pos_];
            if (c == '\n') {
                ++line_;
                ++pos_;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++pos_;
            } else if (c == '#') {
                while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
            } else {
                break;
            }
        }
    }
    // Stops in front of the newline, even after a comment, because values() takes the newline as
    // the end of a property.
    void skipInline() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\r')) ++pos_;
        if (pos_ < text_.size() && text_[pos_] == '#')
            while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
    }
    // May return an empty string without moving; the callers turn that into an error. Dots and
    // signs belong to a word, so -1.5 and title.png are each read in one piece.
    std::string word() {
        size_t start = pos_;
        while (pos_ < text_.size() && (std::isalnum(uint8_t(text_[pos_])) || text_[pos_] == '_' || text_[pos_] == '.' ||
                                       text_[pos_] == '-' || text_[pos_] == '+'))
            ++pos_;
        return std::string(text_.substr(start, pos_ - start));
    }
    // Expects pos_ on the opening quote, and appends to out.
    bool quoted(std::string& out) {
        ++pos_;  // opening quote
        while (pos_ < text_.size()) {
            char c = text_[pos_++];
            if (c == '"') return true;
            if (c == '\n') return fail("a string runs past the end of its line");
            if (c == '\\' && pos_ < text_.size()) {
                char e = text_[pos_++];
                out += e == 'n' ? '\n' : e == 't' ? '\t' : e;
            } else {
                out += c;
            }
        }
        return fail("a string is not closed");
    }
    // Expects pos_ on the first character of the class name, so callers skip blanks first. On
    // success pos_ is just past the closing brace.
    bool node(LayoutNode& out, int depth = 0) {
        // The root has depth 0, so 65 levels pass. The limit keeps deeply nested input from using
        // up the call stack.
        if (depth > 64) return fail("nodes nested too deep");
        out.line = line_;
        out.className = word();
        if (out.className.empty() || !std::isalpha(uint8_t(out.className[0]))) return fail("expected a class name");
        // Only blanks on the same line are skipped here, so a quoted name has to follow its class
        // on that line; the brace may come on a later one.
        skipInline();
        if (pos_ < text_.size() && text_[pos_] == '"' && !quoted(out.name)) return false;
        skip();
        if (pos_ >= text_.size() || text_[pos_] != '{') return fail("expected { after " + out.className);
        ++pos_;
        for (;;) {
            skip();
            if (pos_ >= text_.size()) return fail(out.className + " is not closed with }");
            if (text_[pos_] == '}') {
                ++pos_;
                return true;
            }
            // A property and a child both start with a word, and only the colon after it tells
            // them apart. The place is kept so that a child can be read again from its class name
            // by node().
            size_t mark = pos_;
            int markLine = line_;
            std::string key = word();
            if (key.empty()) return fail("expected a property or a child node");
            skipInline();
            if (pos_ < text_.size() && text_[pos_] == ':') {
                ++pos_;
                LayoutProperty p;
                p.key = key;
                p.line = markLine;
                if (!values(p)) return false;
                out.properties.push_back(std::move(p));
            } else {
                pos_ = mark;
                line_ = markLine;
                LayoutNode child;
                if (!node(child, depth + 1)) return false;
                out.children.push_back(std::move(child));
            }
        }
    }
    // A property ends at the newline or at a closing brace, which is left for node() to consume.
    // An empty list is accepted, so "key:" alone gives a property without values.
    bool values(LayoutProperty& p) {
        for (;;) {
            skipInline();
            if (pos_ >= text_.size() || text_[pos_] == '\n' || text_[pos_] == '}') return true;
            if (text_[pos_] == '"') {
                std::string s;
                if (!quoted(s)) return false;
                p.values.push_back({s});
                continue;
            }
            std::string w = word();
            if (w.empty()) return fail("unexpected character '" + std::string(1, text_[pos_]) + "' in " + p.key);
            double d = 0;
            auto [end, ec] = fromChars(w.data(), w.data() + w.size(), d);
            // A word counts as a number only if the conversion used all of it: 12 is stored as a
            // double, 12px stays a string. Quoted values skip this test, so "12" in quotes remains
            // text.
            if (ec == std::errc() && end == w.data() + w.size()) p.values.push_back({d});
            else p.values.push_back({w});
        }
    }

    std::string_view text_;
    size_t pos_ = 0;
    int line_ = 1;
    std::string error_;
};

std::map<std::string, std::function<std::shared_ptr<NodeLoader>()>, std::less<>>& builtins() {
    // Created on first use, so registering a builtin from another file's static initializer works
    // whatever order those run in.
    static std::map<std::string, std::function<std::shared_ptr<NodeLoader>()>, std::less<>> table;
    return table;
}

// For classes whose create() needs nothing from the description; the properties all go through
// NodeLoader::setProperty().
template <class T>
class SimpleLoader : public NodeLoader {
public:
    Node* create(const LayoutNode&, LayoutReader&) override { return T::create(); }
};

class LayerColorLoader : public NodeLoader {
public:
    Node* create(const LayoutNode&, LayoutReader&) override { return LayerColor::create(Color4B{0, 0, 0, 0}); }
    bool setProperty(Node* node, const LayoutProperty& p, LayoutReader& reader) override {
        if (p.key == "fill") {  // r g b a
            node->setColor(Color3B{p.byte(0), p.byte(1), p.byte(2)});
            node->setOpacity(p.byte(3, 255));
            return true;
        }
        return NodeLoader::setProperty(node, p, reader);
    }
};

// Sprite { file: "title.png" } or Sprite { frame: "g1.png" } (a frame already in the cache).
class SpriteLoader : public NodeLoader {
public:
    // The image is chosen while the sprite is made, so the properties are searched beforehand. The
    // first "file" or "frame" in the text wins, and with neither the sprite is made without an
    // image.
    Node* create(const LayoutNode& desc, LayoutReader&) override {
        for (const LayoutProperty& p : desc.properties) {
            if (p.key == "file") return Sprite::create(p.s(0));
            if (p.key == "frame") return Sprite::createWithSpriteFrameName(p.s(0));
        }
        return Sprite::create();
    }
    bool setProperty(Node* node, const LayoutProperty& p, LayoutReader& reader) override {
        // Already used by create(). Answering true keeps build() from warning about a key the
        // class does take.
        if (p.key == "file" || p.key == "frame") return true;
        if (p.key == "flip") {
            node->setFlippedX(p.b(0));
            node->setFlippedY(p.b(1));
            return true;
        }
        return NodeLoader::setProperty(node, p, reader);
    }
};

// Label { font: "fonts/f8_50sd.fnt"  text: "..."  width: 600  align: center }
class LabelLoader : public NodeLoader {
public:
    // Collects everything before making the label, so the order of the keys does not matter; when
    // a key is repeated, the last one counts.
    Node* create(const LayoutNode& desc, LayoutReader&) override {
        std::string font, text, align;
        float width = 0;
        for (const LayoutProperty& p : desc.properties) {
            if (p.key == "font") font = p.s(0);
            else if (p.key == "text") text = p.s(0);
            else if (p.key == "width") width = p.f(0);
            else if (p.key == "align") align = p.s(0);
        }
        // A missing or unknown word falls through to left.
        TextAlignment a = align == "center"  ? TextAlignment::Center
                          : align == "right" ? TextAlignment::Right
                                             : TextAlignment::Left;
        return LabelBMFont::create(text, font, width, a);
    }
    bool setProperty(Node* node, const LayoutProperty& p, LayoutReader& reader) override {
        if (p.key == "font" || p.key == "text" || p.key == "width" || p.key == "align") return true;
        return NodeLoader::setProperty(node, p, reader);
    }
};

// Registers factories instead of loaders, so each library makes its own set and replacing a loader
// in one leaves the others as they were.
struct RegisterCoreLoaders {
    RegisterCoreLoaders() {
        NodeLoaderLibrary::registerBuiltin("Node", [] { return std::make_shared<SimpleLoader<Node>>(); });
        NodeLoaderLibrary::registerBuiltin("Layer", [] { return std::make_shared<SimpleLoader<Layer>>(); });
        NodeLoaderLibrary::registerBuiltin("LayerColor", [] { return std::make_shared<LayerColorLoader>(); });
        NodeLoaderLibrary::registerBuiltin("Sprite", [] { return std::make_shared<SpriteLoader>(); });
        NodeLoaderLibrary::registerBuiltin("Label", [] { return std::make_shared<LabelLoader>(); });
    }
};

}  // namespace

std::optional<LayoutNode> LayoutReader::parse(std::string_view text, std::string& error) {
    return Parser(text).document(error);
}

// ---- loaders ----

bool NodeLoader::setProperty(Node* node, const LayoutProperty& p, LayoutReader& reader) {
    // The keys shared by all classes. Loaders with keys of their own handle those first and pass
    // the rest here; false means nobody took the key.
    const std::string& k = p.key;
    if (k == "position") node->setPosition(p.f(0), p.f(1));
    else if (k == "anchor") node->setAnchorPoint(Vec2(p.f(0), p.f(1)));
    else if (k == "size") node->setContentSize(Size(p.f(0), p.f(1)));
    else if (k == "scale") {
        node->setScaleX(p.f(0, 1));
        // One value scales both axes: "scale: 2" gives 2 and 2, "scale: 2 3" gives 2 and 3.
        node->setScaleY(p.values.size() > 1 ? p.f(1, 1) : p.f(0, 1));
    } else if (k == "rotation") node->setRotation(p.f(0));
    else if (k == "visible") node->setVisible(p.b(0, true));
    else if (k == "opacity") node->setOpacity(p.byte(0, 255));
    else if (k == "color") node->setColor(Color3B{p.byte(0), p.byte(1), p.byte(2)});
    else if (k == "tag") node->setTag(p.whole(0, -1));
    else if (k == "z") node->setLocalZOrder(p.whole(0));
    else if (k == "name") node->setName(p.s(0));
    else if (k == "member") {
        // Without an owner the key is still accepted, so the same layout loads with no warning
        // under a root that is not a LayoutOwner.
        if (reader.owner()) reader.owner()->assignMember(p.s(0), node);
    } else return false;
    return true;
}

NodeLoaderLibrary::NodeLoaderLibrary() {
    // Runs once per process, before the first library copies the table. A builtin registered
    // earlier under a core name is therefore replaced by the core one; registered later, it wins.
    static RegisterCoreLoaders core;
    for (const auto& [name, make] : builtins()) loaders_[name] = make();
}

// Reaches only libraries constructed afterwards, since each copies the table in its constructor.
void NodeLoaderLibrary::registerBuiltin(std::string className, std::function<std::shared_ptr<NodeLoader>()> make) {
    builtins()[std::move(className)] = std::move(make);
}

void NodeLoaderLibrary::registerLoader(std::string className, std::shared_ptr<NodeLoader> loader) {
    loaders_[std::move(className)] = std::move(loader);
}

// The pointer is borrowed: the library's entry keeps the loader alive, so replacing that entry may
// end it.
NodeLoader* NodeLoaderLibrary::find(std::string_view className) const {
    auto it = loaders_.find(className);
    return it == loaders_.end() ? nullptr : it->second.get();
}

// ---- building ----

Node* LayoutReader::readFile(std::string_view assetPath) {
    auto text = Files::instance().readText(assetPath);
    if (!text) {
        ENG_LOGE("layout %.*s: cannot be read", int(assetPath.size()), assetPath.data());
        return nullptr;
    }
    return read(*text, assetPath);
}

Node* LayoutReader::read(std::string_view text, std::string_view nameForMessages) {
    // Kept for the messages build() logs on the way down.
    file_ = std::string(nameForMessages);
    std::string error;
    auto root = parse(text, error);
    if (!root) {
        ENG_LOGE("layout %s: %s", file_.c_str(), error.c_str());
        return nullptr;
    }
    // Forgets the owner of an earlier read, so its members cannot be assigned from this tree.
    owner_ = nullptr;
    return build(*root, nullptr);
}

// Returns null when the node cannot be made, before looking at its children. For a child the
// parent skips it and goes on; for the root the whole read gives null.
Node* LayoutReader::build(const LayoutNode& desc, Node* parent) {
    NodeLoader* loader = library_.find(desc.className);
    if (!loader) {
        ENG_LOGE("layout %s: line %d: no loader for class \"%s\"", file_.c_str(), desc.line, desc.className.c_str());
        return nullptr;
    }
    Node* node = loader->create(desc, *this);
    if (!node) {
        ENG_LOGE("layout %s: line %d: the %s could not be made", file_.c_str(), desc.line, desc.className.c_str());
        return nullptr;
    }
    // Set before the properties are applied, since the root itself may carry a "member" key.
    if (!parent) owner_ = dynamic_cast<LayoutOwner*>(node);
    // Comes before the properties, so a "name" property overrides the quoted name.
    if (!desc.name.empty()) node->setName(desc.name);
    for (const LayoutProperty& p : desc.properties)
        if (!loader->setProperty(node, p, *this))
            ENG_LOGW("layout %s: line %d: %s takes no \"%s\"", file_.c_str(), p.line, desc.className.c_str(),
                     p.key.c_str());
    for (const LayoutNode& c : desc.children)
        if (Node* child = build(c, node)) node->addChild(child, child->getLocalZOrder(), child->getTag());
    // Runs after the children were built and added, so inner nodes finish before the ones around
    // them.
    loader->finish(node, desc, *this);
    return node;
}

}  // namespace eng
