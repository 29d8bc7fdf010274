// Layout files: one file, different scene classes through the loader registered for its root.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/layout/Layout.h"
#include "engine/platform/HeadlessApp.h"

using namespace eng;

namespace {

// The root's class name belongs to no class here; the library used for reading decides what is
// built for it. The shade has z -1, so the sorted children are shade, frame and the two buttons in
// file order.
const char* kMenuLayout = R"(# the decoration shared by the menu scenes
Intro {
    tag: 7
    LayerColor "shade" {
        fill: 10 20 30 128
        size: 1136 640
        z: -1
    }
    Node "frame" {
        position: 568 320
        anchor: 0.5 0.5
        scale: 2 3
        member: "frame"
    }
    Button {
        selector: "onStart"
    }
    Button {
        selector: "onNothing"
    }
}
)";

// Is both the root of the tree and its LayoutOwner. No owner is passed to the reader in these
// tests, so the root itself answers for selectors and members.
struct MainMenu : Layer, LayoutOwner {
    static MainMenu* create() { return createAutoreleased<MainMenu>(); }
    Node* frame = nullptr;
    int started = 0;
    std::function<void(Ref*)> resolveSelector(std::string_view s, Node*) override {
        if (s == "onStart") return [this](Ref*) { ++started; };
        // An empty function means the selector is unknown, and the button stays unconnected.
        return {};
    }
    void assignMember(std::string_view m, Node* n) override {
        // Stores a plain pointer without taking a reference; the node belongs to the tree.
        if (m == "frame") frame = n;
    }
};

// Not a LayoutOwner, so a layout read with this root has nobody to ask for selectors or members.
struct Shop : Layer {
    static Shop* create() { return createAutoreleased<Shop>(); }
};

// Stands in for a menu item: asks the owner for its selector when it is built.
struct Button : Node {
    static Button* create() { return createAutoreleased<Button>(); }
    std::function<void(Ref*)> onPress;
};
struct ButtonLoader : NodeLoader {
    Node* create(const LayoutNode&, LayoutReader&) override { return Button::create(); }
    bool setProperty(Node* node, const LayoutProperty& p, LayoutReader& reader) override {
        // Properties other than the selector go to the base loader, so a button still understands
        // the common ones.
        if (p.key != "selector") return NodeLoader::setProperty(node, p, reader);
        // The owner is null for a root like Shop; the selector is then accepted and leaves
        // `onPress` empty.
        if (reader.owner()) static_cast<Button*>(node)->onPress = reader.owner()->resolveSelector(p.s(0), node);
        return true;
    }
};

// Replaces only the creation step. The properties of the root, such as its tag, are still set by
// NodeLoader.
template <class T>
struct SceneLoader : NodeLoader {
    Node* create(const LayoutNode&, LayoutReader&) override { return T::create(); }
};

}  // namespace

TEST(Layout, OneFileBuildsTheClassOfTheLoaderRegisteredForItsRoot) {
    HeadlessApp app;
    NodeLoaderLibrary menuLib, shopLib;
    menuLib.registerLoader("Intro", std::make_shared<SceneLoader<MainMenu>>());
    shopLib.registerLoader("Intro", std::make_shared<SceneLoader<Shop>>());
    // Only the test's own classes are registered; LayerColor and Node in the file are built by
    // loaders the library already has.
    for (auto* lib : {&menuLib, &shopLib}) lib->registerLoader("Button", std::make_shared<ButtonLoader>());

    // The second argument is the name used in error messages. The reader is a temporary, while the
    // tree it returns is used to the end of the test.
    Node* menuRoot = LayoutReader(menuLib).read(kMenuLayout, "intro1136.ccbi");
    Node* shopRoot = LayoutReader(shopLib).read(kMenuLayout, "intro1136.ccbi");
    auto* menu = dynamic_cast<MainMenu*>(menuRoot);
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(dynamic_cast<Shop*>(shopRoot), nullptr);

    // The common decoration, the same in both.
    for (Node* root : {menuRoot, shopRoot}) {
        EXPECT_EQ(root->getTag(), 7);
        ASSERT_EQ(root->getChildrenCount(), 4u);
        Node* shade = root->getChildren()[0];  // z -1 draws first
        EXPECT_EQ(shade->getName(), "shade");
        EXPECT_EQ(shade->getColor(), (Color3B{10, 20, 30}));
        EXPECT_EQ(shade->getOpacity(), 128);
        EXPECT_EQ(shade->getContentSize(), Size(1136, 640));
        Node* frame = root->getChildren()[1];
        EXPECT_EQ(frame->getPosition(), Vec2(568, 320));
        EXPECT_FLOAT_EQ(frame->getScaleX(), 2.f);
        EXPECT_FLOAT_EQ(frame->getScaleY(), 3.f);
    }
    EXPECT_EQ(menu->frame, menuRoot->getChildren()[1]);

    // Selectors: the menu connects one and leaves the other alone; the shop connects none.
    auto* start = static_cast<Button*>(menuRoot->getChildren()[2]);
    auto* nothing = static_cast<Button*>(menuRoot->getChildren()[3]);
    // Calling an empty std::function throws, so the test stops here if the selector was not
    // connected.
    ASSERT_TRUE(start->onPress);
    start->onPress(start);
    EXPECT_EQ(menu->started, 1);
    EXPECT_FALSE(nothing->onPress);
    EXPECT_FALSE(static_cast<Button*>(shopRoot->getChildren()[2])->onPress);
}

TEST(Layout, BrokenFilesGiveTheLineAndNoTree) {
    HeadlessApp app;
    std::vector<std::string> errors;
    // The sink is global and refers to the local `errors`, so it has to be taken out again before
    // this function returns.
    setLogSink([&](LogLevel l, const std::string& m) {
        if (l == LogLevel::Error) errors.push_back(m);
    });
    NodeLoaderLibrary lib;
    // clang-format off
    const std::pair<const char*, const char*> cases[] = {
        {"Node {\n  position: 1 2\n", "line 3: Node is not closed"},
        {"Node {\n  title: \"open\n}", "line 2: a string runs past"},
        {"Node {\n}\nNode {}", "text after the root"},
        {"{ }", "expected a class name"},
        {"Mystery { }", "no loader for class \"Mystery\""},
        {"", "expected a class name"},
    };
    for (const auto& [text, expect] : cases) {
        errors.clear();
        EXPECT_EQ(LayoutReader(lib).read(text, "pre_intro1136.ccbi"), nullptr) << text;
        // One fault gives exactly one error, with no follow-up messages.
        ASSERT_EQ(errors.size(), 1u) << text;
        EXPECT_NE(errors[0].find("pre_intro1136.ccbi"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(expect), std::string::npos) << errors[0];
    }
    // An unknown child class is skipped; the rest of the tree still builds.
    errors.clear();
    Node* root = LayoutReader(lib).read("Layer { Mystery { } Node { } }", "x.ccbi");
    // An unknown class is fatal only at the root, where there is nothing to build; as a child it
    // costs one error and its own node.
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getChildrenCount(), 1u);
    EXPECT_EQ(errors.size(), 1u);
    setLogSink(nullptr);

    // Numbers no layout means are held to what the node can take, or read as the default.
    root = LayoutReader(lib).read("Layer {\n color: 300 -5 nan\n opacity: 1e300\n tag: 1e300\n z: nan\n scale: 1e300\n}",
                                  "x.ccbi");
    ASSERT_NE(root, nullptr);
    // Colours are clamped: 300 becomes 255, -5 becomes 0, and nan reads as 0. Opacity 1e300 is
    // held to 255.
    EXPECT_EQ(root->getColor().r, 255);
    EXPECT_EQ(root->getColor().g, 0);
    EXPECT_EQ(root->getColor().b, 0);
    EXPECT_EQ(root->getOpacity(), 255);
    // A tag that fits no int is not clamped but falls back to the default -1. Likewise z nan gives
    // 0, and scale 1e300, too large for a float, gives 1.
    EXPECT_EQ(root->getTag(), -1);
    EXPECT_EQ(root->getLocalZOrder(), 0);
    EXPECT_EQ(root->getScaleX(), 1.f);
}
// clang-format on
