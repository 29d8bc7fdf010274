// The keys' and pads' focus: moving through items as they are drawn, pressing, the back key,
// popups keeping it, the first touch hiding it, and keys left to the game while no menu is up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/input/InputEvents.h"
#include "engine/platform/HeadlessApp.h"
#include "engine/ui/FocusNavigator.h"
#include "engine/ui/Menu.h"

using namespace eng;

namespace {

struct Focus : ::testing::Test {
    HeadlessApp app;
    InputEvents& input = InputEvents::instance();
    FocusNavigator& nav = FocusNavigator::instance();
    Scene* scene = nullptr;
    std::vector<std::string> fired;
    std::vector<Key> heard;  // keys that reached the game's listener
    int backs = 0;

    void SetUp() override {
        nav.install();
        nav.clearBindings();
        nav.bindKey(Key::Left, FocusNavigator::Action::Left);
        nav.bindKey(Key::Right, FocusNavigator::Action::Right);
        nav.bindKey(Key::Up, FocusNavigator::Action::Up);
        nav.bindKey(Key::Down, FocusNavigator::Action::Down);
        nav.bindKey(Key::Enter, FocusNavigator::Action::Press);
        nav.bindKey(Key::Backspace, FocusNavigator::Action::Back);
        nav.bindButton(GamepadButton::A, FocusNavigator::Action::Press);
        nav.bindButton(GamepadButton::B, FocusNavigator::Action::Back);
        input.notePointer();
        scene = Scene::create();
        Director::instance().runWithScene(scene);
        app.step();
        input.addKeyListener(scene, [this](const KeyEvent& e) {
            if (e.pressed) heard.push_back(e.key);
        });
        input.addBackKeyHandler(scene, [this] { ++backs; });
    }
    void TearDown() override {
        input.removeAllHandlers();
        TouchDispatcher::instance().cancelAllTouches();
        TouchDispatcher::instance().removeAllHandlers();
        input.notePointer();
        Director::instance().end();
    }
    Menu* menu(int priority = 0) {
        Menu* m = Menu::create();
        m->setPosition(0, 0);
        m->setFocusPriority(priority);
        scene->addChild(m);
        return m;
    }
    MenuItemLabel* item(Menu* m, const std::string& name, Vec2 at) {
        Node* box = Node::create();
        box->setContentSize(Size(80, 40));
        auto* it = MenuItemLabel::create(box, [this, name](Ref*) { fired.push_back(name); });
        it->setPosition(at);
        m->addChild(it);
        return it;
    }
    void key(Key k) {
        KeyEvent e;
        e.key = k;
        e.pressed = true;
        input.dispatchKey(e);
        e.pressed = false;
        input.dispatchKey(e);
        app.step();
    }
    void keys(const std::string& moves) {
        for (char c : moves)
            key(c == 'L' ? Key::Left : c == 'R' ? Key::Right : c == 'U' ? Key::Up : c == 'D' ? Key::Down : Key::Enter);
    }
    void pad(GamepadEvent::Type type, GamepadButton b = GamepadButton::Unknown, GamepadAxis axis = GamepadAxis::Unknown,
             float v = 0) {
        GamepadEvent e;
        e.type = type;
        e.button = b;
        e.axis = axis;
        e.value = v;
        input.dispatchGamepad(e);
        app.step();
    }
    std::string focusedName(const std::vector<std::pair<std::string, MenuItem*>>& names) const {
        for (const auto& [n, i] : names)
            if (nav.focused() == i && i->isFocused()) return n;
        return nav.isShown() ? "?" : "-";
    }
};

// Two rows of three doors, as the level selection draws them, the middle of the top row closed,
// and a return button in the lower left corner.
TEST_F(Focus, ArrowsGoToTheNearestItemThatWayInRowsAndColumnsAsDrawnPassingOverClosedOnes) {
    Menu* doors = menu();
    Menu* back = menu();
    std::vector<std::pair<std::string, MenuItem*>> n = {
        {"1", item(doors, "1", {250, 410})},   {"2", item(doors, "2", {500, 410})}, {"3", item(doors, "3", {750, 410})},
        {"4", item(doors, "4", {250, 260})},   {"5", item(doors, "5", {500, 260})}, {"6", item(doors, "6", {750, 260})},
        {"back", item(back, "back", {80, 60})}};
    n[1].second->setEnabled(false);
    app.step();
    struct Case {
        const char* moves;
        const char* ends;
    };
    // The first key only shows the focus, on the first item; of two as near, the first wins.
    const Case cases[] = {{"D", "1"},      {"DR", "3"},   {"DD", "4"},    {"DDR", "5"}, {"DDRU", "1"},
                          {"DDD", "back"}, {"DDDU", "4"}, {"DRRRR", "3"}, {"DUUU", "1"}};
    for (const Case& c : cases) {
        input.notePointer();
        nav.forget();
        keys(c.moves);
        EXPECT_EQ(focusedName(n), c.ends) << c.moves;
    }
    EXPECT_TRUE(fired.empty());
    keys("E");
    EXPECT_EQ(fired, std::vector<std::string>{"1"});
    // Arrows and Enter were the menu's; the game heard none of them.
    EXPECT_TRUE(heard.empty());
}

TEST_F(Focus, APopupKeepsTheFocusAndTheDefaultItemIsWhereItStarts) {
    Menu* scenery = menu();
    MenuItem* start = item(scenery, "start", {568, 300});
    MenuItem* options = item(scenery, "options", {568, 250});
    app.step();
    keys("DD");
    EXPECT_EQ(nav.focused(), options);

    Menu* popup = menu(2);
    item(popup, "no", {468, 300});
    MenuItem* yes = item(popup, "yes", {668, 300});
    popup->setDefaultFocus(yes);
    app.step();
    EXPECT_EQ(nav.focused(), yes);  // keys are in use: the popup's default takes it at once
    EXPECT_FALSE(options->isFocused());
    keys("DDL");  // nothing of the scene below is reachable
    keys("E");
    EXPECT_EQ(fired, std::vector<std::string>{"no"});

    popup->removeFromParent(true);
    app.step();
    EXPECT_EQ(nav.focused(), start);
}

TEST_F(Focus, TheFirstTouchHidesTheFocusAndKeysBringItBack) {
    Menu* m = menu();
    MenuItem* a = item(m, "a", {568, 300});
    MenuItem* b = item(m, "b", {568, 200});
    app.step();
    keys("DD");
    EXPECT_TRUE(b->isFocused());
    TouchDispatcher::instance().touchBegan(1, {568, 300});
    EXPECT_FALSE(b->isFocused());
    EXPECT_TRUE(a->isSelected());  // the finger's own press look
    TouchDispatcher::instance().touchEnded(1, {568, 300});
    app.step();
    EXPECT_EQ(fired, std::vector<std::string>{"a"});
    EXPECT_FALSE(nav.isShown());
    keys("U");  // shows it where it was, without moving
    EXPECT_TRUE(b->isFocused());
}

TEST_F(Focus, ThePadMovesWithTheDpadAndTheStickPressesWithAAndGoesBackWithB) {
    Menu* m = menu();
    item(m, "a", {568, 300});
    MenuItem* b = item(m, "b", {568, 200});
    item(m, "c", {568, 100});
    app.step();
    pad(GamepadEvent::Type::ButtonDown, GamepadButton::DpadDown);  // shows
    pad(GamepadEvent::Type::ButtonDown, GamepadButton::DpadDown);
    EXPECT_TRUE(b->isFocused());
    // A lean past half-way moves once; it must come back to rest to move again.
    pad(GamepadEvent::Type::Axis, {}, GamepadAxis::LeftY, 0.9f);
    pad(GamepadEvent::Type::Axis, {}, GamepadAxis::LeftY, 1.0f);
    pad(GamepadEvent::Type::Axis, {}, GamepadAxis::LeftY, 0.1f);
    pad(GamepadEvent::Type::Axis, {}, GamepadAxis::LeftY, -0.8f);
    EXPECT_TRUE(b->isFocused());
    pad(GamepadEvent::Type::ButtonDown, GamepadButton::A);
    EXPECT_EQ(fired, std::vector<std::string>{"b"});
    pad(GamepadEvent::Type::ButtonDown, GamepadButton::B);
    key(Key::Backspace);
    EXPECT_EQ(backs, 2);
}

TEST_F(Focus, WithoutAMenuOnScreenEveryKeyIsTheGames) {
    Menu* offscreen = menu();
    item(offscreen, "resume", {-700, 300});  // a dialog slid off to the left
    Menu* pause = menu();
    pause->setFocusable(false);
    item(pause, "pause", {1000, 600});
    app.step();
    keys("DLE");
    key(Key::Backspace);
    EXPECT_EQ(heard, (std::vector<Key>{Key::Down, Key::Left, Key::Enter, Key::Backspace}));
    EXPECT_EQ(backs, 0);
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(nav.focused(), nullptr);
}

}  // namespace
