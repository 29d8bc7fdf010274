// Menus: pressing items with touches, enabled and disabled items, the three item kinds,
// colour tint and the alignments. Items are built over plain nodes of a given size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/input/InputNode.h"
#include "engine/platform/HeadlessApp.h"
#include "engine/ui/Menu.h"

using namespace eng;

namespace {

// Stands in for text or a picture: an item takes its size, and with it the area that reacts to
// touches, from this node.
Node* box(float w, float h) {
    Node* n = Node::create();
    n->setContentSize(Size(w, h));
    return n;
}

// Fixture with a running scene, a menu in it and a catch-all handler behind the menu. A touch ends
// up either in `fired`, through an item's callback, or in `behind`, when the menu did not claim
// it. `scene` and `menu` are plain pointers that the stage keeps alive.
struct Menus : ::testing::Test {
    HeadlessApp app;
    TouchDispatcher& touch = TouchDispatcher::instance();
    Scene* scene = nullptr;
    Menu* menu = nullptr;
    std::vector<std::string> fired;
    int behind = 0;  // touches that reached the handler below the menu

    void SetUp() override {
        scene = Scene::create();
        Director::instance().runWithScene(scene);
        menu = Menu::create();
        menu->setPosition(0, 0);  // items in window coordinates
        scene->addChild(menu);
        // Priority 0 puts this handler after the menu's. It claims whatever reaches it, so
        // `behind` goes up once per touch the menu let through.
        touch.addOneTouchHandler(nullptr, 0, true,
                                 {[&](const Touch&) {
                                      ++behind;
                                      return true;
                                  },
                                  {},
                                  {},
                                  {}});
    }
    void TearDown() override {
        // The touches go first, then the handlers that capture this fixture, and only then the
        // scene with its menu.
        touch.cancelAllTouches();
        touch.removeAllHandlers();
        Director::instance().end();
    }
    MenuItemLabel* label(const std::string& name, Vec2 at, float w = 100, float h = 40) {
        // The callback copies `name`, because it runs long after this function has returned.
        auto* item = MenuItemLabel::create(box(w, h), [this, name](Ref*) { fired.push_back(name); });
        item->setPosition(at);
        menu->addChild(item);
        return item;
    }
    void tap(Vec2 p, int id = 0) {
        // No move in between: the begin selects the item and the end alone must fire it.
        touch.touchBegan(id, p);
        touch.touchEnded(id, p);
    }
};

}  // namespace

TEST_F(Menus, AnItemFiresOnceWhenReleasedOnItAndNotWhenDraggedOff) {
    label("a", {200, 300});  // covers x 150..250, y 280..320
    label("b", {400, 300});
    // The path holds the begin, any number of moves and the end. Items a and b leave the gap x
    // 250..350 between them, so (300, 300) in the sliding row lies on neither.
    struct Case {
        const char* name;
        std::vector<Vec2> path;  // began, moves..., ended
        std::vector<std::string> fired;
    } cases[] = {
        {"tap", {{200, 300}, {200, 300}}, {"a"}},
        {"wobble inside", {{160, 290}, {240, 310}, {245, 315}}, {"a"}},
        {"dragged off", {{200, 300}, {200, 500}, {200, 500}}, {}},
        {"off and back on", {{200, 300}, {200, 500}, {210, 300}, {210, 300}}, {"a"}},
        {"slid onto another", {{200, 300}, {300, 300}, {400, 300}, {400, 300}}, {"b"}},
        {"lifted off after the last move", {{200, 300}, {200, 300}, {600, 600}}, {}},
    };
    for (const Case& c : cases) {
        fired.clear();
        behind = 0;
        touch.touchBegan(0, c.path.front());
        // Sends only the points between the first and the last, so a two-point path has no move at
        // all. The end point is sent separately and counts by itself: in the last row the final
        // move is on the item, but the lift at (600, 600) fires nothing.
        for (size_t i = 1; i + 1 < c.path.size(); ++i) touch.touchMoved(0, c.path[i]);
        touch.touchEnded(0, c.path.back());
        EXPECT_EQ(fired, c.fired) << c.name;
        EXPECT_EQ(behind, 0) << c.name << ": the menu claims and swallows a touch on an item";
        EXPECT_EQ(menu->getSelectedItem(), nullptr) << c.name;
    }
    tap({800, 100});  // on no item: not claimed, goes on
    EXPECT_EQ(behind, 1);
}

TEST_F(Menus, NoPressWhileTheItemOrTheMenuCannotTakeIt) {
    MenuItemLabel* item = label("a", {200, 300});
    Node* holder = Node::create();
    scene->addChild(holder);
    // `apply` brings the menu into a state where it must refuse the touch, and `undo` takes it
    // back. The rows run in order on the same menu, so each has to leave it working for the next.
    struct Case {
        const char* name;
        std::function<void()> apply, undo;
    } cases[] = {
        {"item disabled", [&] { item->setEnabled(false); }, [&] { item->setEnabled(true); }},
        {"item hidden", [&] { item->setVisible(false); }, [&] { item->setVisible(true); }},
        {"menu disabled", [&] { menu->setEnabled(false); }, [&] { menu->setEnabled(true); }},
        {"menu hidden", [&] { menu->setVisible(false); }, [&] { menu->setVisible(true); }},
        {"parent hidden",
         [&] {
             // Leaving the parent gives up the parent's reference. The extra one keeps the menu
             // alive until the holder has taken it and is dropped right after.
             menu->retain();
             menu->removeFromParent();
             holder->addChild(menu);
             menu->release();
             holder->setVisible(false);
         },
         [&] { holder->setVisible(true); }},
        {"menu off the stage",
         [&] {
             // Here the reference is held across the whole tap, while the menu has no parent, and
             // is given back in `undo` once the scene owns it again. The menu comes from `holder`,
             // where the previous row left it.
             menu->retain();
             menu->removeFromParent();
         },
         [&] {
             scene->addChild(menu);
             menu->release();
         }},
    };
    for (const Case& c : cases) {
        behind = 0;
        c.apply();
        tap({200, 300});
        EXPECT_TRUE(fired.empty()) << c.name;
        EXPECT_EQ(behind, 1) << c.name << ": an unclaimed touch goes on";
        c.undo();
        // The same tap has to work again, which shows that the state refused it and not the
        // position.
        tap({200, 300});
        EXPECT_EQ(fired.size(), 1u) << c.name << " undone";
        fired.clear();
    }

    // Disabling the menu while an item is held releases it: the lift fires nothing.
    touch.touchBegan(0, {200, 300});
    // The touch was claimed when the menu was still enabled, so the end does arrive; it must find
    // no item selected.
    menu->setEnabled(false);
    touch.touchEnded(0, {200, 300});
    EXPECT_TRUE(fired.empty());
}

TEST_F(Menus, OneFingerAtATimeAndItWorksWhileThePauseHoldsTheGame) {
    label("a", {200, 300});
    label("b", {400, 300});
    Director::instance().pause();
    touch.touchBegan(1, {200, 300});
    touch.touchBegan(2, {400, 300});  // a second finger is not the menu's
    // This finger went to the handler behind, so its lift over b fires nothing and leaves the
    // first finger's hold on a alone.
    touch.touchEnded(2, {400, 300});
    app.step();
    touch.touchEnded(1, {200, 300});
    EXPECT_EQ(fired, (std::vector<std::string>{"a"}));
    EXPECT_EQ(behind, 1);
}

TEST_F(Menus, LabelItemsShowPressAndDisabledStatesAndTakeTheMenuTint) {
    MenuItemLabel* item = label("a", {200, 300});
    // A scale other than 1 shows that the press zoom multiplies the item's own scale and that the
    // release restores 2, not 1.
    item->setScale(2.f);
    Node* text = item->getLabel();
    menu->setColor({85, 212, 0});
    MenuItemLabel* later = label("later", {600, 300});
    EXPECT_EQ(text->getColor(), (Color3B{85, 212, 0}));
    EXPECT_EQ(later->getLabel()->getColor(), (Color3B{85, 212, 0})) << "added after the tint";

    touch.touchBegan(0, {200, 300});
    EXPECT_FLOAT_EQ(item->getScaleX(), 2.f * MenuItemLabel::kPressZoom);
    touch.touchMoved(0, {200, 600});
    EXPECT_FLOAT_EQ(item->getScaleX(), 2.f);
    touch.touchEnded(0, {200, 600});

    // The disabled colour covers the tint without losing it: enabling the item again brings back
    // the menu's colour.
    item->setEnabled(false);
    EXPECT_EQ(text->getColor(), MenuItemLabel::kDefaultDisabledColor);
    item->setEnabled(true);
    EXPECT_EQ(text->getColor(), (Color3B{85, 212, 0}));

    // A label whose text grew: the item follows by the next frame, so it stays centred.
    text->setContentSize(Size(160, 40));
    // Nothing tells the item that its label has changed; it picks up the new size while the frame
    // runs.
    app.step();
    EXPECT_EQ(item->getContentSize(), Size(160, 40));
}

TEST_F(Menus, SpriteItemsShowTheImageOfTheirState) {
    Node* normal = box(80, 80);
    Node* pressed = box(80, 80);
    Node* disabled = box(80, 80);
    auto* door = MenuItemSprite::create(normal, pressed, disabled, [&](Ref* sender) {
        // The sender is the item itself, not the menu or the image. Door is the menu's only child,
        // so the front child must be it.
        fired.push_back(sender == menu->getChildren().front() ? "door" : "?");
    });
    door->setPosition(500, 200);
    menu->addChild(door);
    // Spells out which images are visible as letters. A result of one letter therefore also proves
    // that the other two are hidden.
    auto visible = [&] {
        return std::string(normal->isVisible() ? "n" : "") + (pressed->isVisible() ? "s" : "") +
               (disabled->isVisible() ? "d" : "");
    };
    EXPECT_EQ(visible(), "n");
    touch.touchBegan(0, {500, 200});
    EXPECT_EQ(visible(), "s");
    touch.touchEnded(0, {500, 200});
    EXPECT_EQ(visible(), "n");
    EXPECT_EQ(fired, (std::vector<std::string>{"door"}));
    door->setEnabled(false);
    EXPECT_EQ(visible(), "d");
    // The tint must reach the disabled image even though it is set while the item is disabled.
    menu->setColor({10, 20, 30});
    EXPECT_EQ(disabled->getColor(), (Color3B{10, 20, 30}));

    // Without a disabled picture a disabled item shows its normal one.
    Node* plain = box(10, 10);
    auto* back = MenuItemSprite::create(plain, box(10, 10));
    back->setEnabled(false);
    EXPECT_TRUE(plain->isVisible());
    EXPECT_EQ(back->getShownImage(), plain);
}

TEST_F(Menus, ATogglesCyclesWrapsAndCallsBackAfterTheChange) {
    std::vector<size_t> seen;
    MenuItemToggle* toggle = nullptr;
    toggle = MenuItemToggle::create(
        [&](Ref* sender) { seen.push_back(static_cast<MenuItemToggle*>(sender)->getSelectedIndex()); },
        {MenuItemLabel::create(box(60, 30)), MenuItemLabel::create(box(90, 30)), MenuItemLabel::create(box(40, 30))});
    toggle->setPosition(300, 300);
    menu->addChild(toggle);
    EXPECT_EQ(toggle->getContentSize(), Size(60, 30));
    for (int i = 0; i < 4; ++i) tap({300, 300});
    // From index 0, four taps on three entries give 1, 2, then the wrap to 0, then 1. The entry
    // left showing is the 90 wide one.
    EXPECT_EQ(seen, (std::vector<size_t>{1, 2, 0, 1}));
    EXPECT_EQ(toggle->getContentSize(), Size(90, 30)) << "takes the size of the shown entry";
    EXPECT_EQ(toggle->getSelectedItem()->getParent(), toggle);
    EXPECT_EQ(toggle->getChildrenCount(), 1u) << "only the shown entry is a child";

    toggle->setSelectedIndex(2);  // set by the game: no callback
    // Valid indices are 0 to 2, so 7 changes nothing and the index stays at the 2 set just before.
    toggle->setSelectedIndex(7);  // refused
    EXPECT_EQ(toggle->getSelectedIndex(), 2u);
    EXPECT_EQ(seen.size(), 4u);
    toggle->setEnabled(false);
    tap({300, 300});
    EXPECT_EQ(seen.size(), 4u);
}

TEST_F(Menus, AlignmentInARowAColumnAndAGrid) {
    std::vector<MenuItem*> items;
    for (int i = 0; i < 6; ++i) items.push_back(label(std::to_string(i), {0, 0}, 100, 40));
    // No frame is stepped before the alignment, so the alignment itself must see this new size and
    // not the 100 by 40 the item was created with.
    static_cast<MenuItemLabel*>(items[1])->getLabel()->setContentSize(Size(60, 80));  // the item follows its label
    // Both helpers read `items` when they are called, so after the pop below they return five
    // values instead of six.
    auto xs = [&] {
        std::vector<float> v;
        for (auto* i : items) v.push_back(i->getPositionX());
        return v;
    };
    auto ys = [&] {
        std::vector<float> v;
        for (auto* i : items) v.push_back(i->getPositionY());
        return v;
    };

    // Sizes: 100, 60, 100, 100, 100, 100 wide; total 560 + 5 gaps of 10.
    menu->alignItemsHorizontally(10);
    // The row is 610 wide and centred on 0, so it starts at -305. The first centre is -305 + 50 =
    // -255; the next item starts at -195 and is 60 wide, so its centre is -165.
    EXPECT_EQ(xs(), (std::vector<float>{-255, -165, -75, 35, 145, 255}));
    EXPECT_EQ(ys(), std::vector<float>(6, 0.f));

    // Heights: 40, 80, 40, 40, 40, 40 with the default gap of 5: 280 + 25 = 305.
    menu->alignItemsVertically();
    // The column runs downwards from 305 / 2 = 152.5. The first centre is 152.5 - 20 = 132.5; the
    // tall item starts at 107.5, which puts its centre at 67.5.
    EXPECT_EQ(ys(), (std::vector<float>{132.5f, 67.5f, 2.5f, -42.5f, -87.5f, -132.5f}));
    EXPECT_EQ(xs(), std::vector<float>(6, 0.f));

    // Six items, three per row: columns of the widest item (100), rows as high as their tallest.
    menu->alignItemsInGrid(3, 20);
    EXPECT_EQ(xs(), (std::vector<float>{-120, 0, 120, -120, 0, 120}));
    // The rows are 80 and 40 high with a gap of 20, 140 in all, so the top is at 70. The first
    // row's centre is 70 - 40 = 30, the second's 70 - 80 - 20 - 20 = -50. Columns are 100 + 20 =
    // 120 apart.
    EXPECT_EQ(ys(), (std::vector<float>{30, 30, 30, -50, -50, -50}));

    // A short last row is centred.
    items[5]->removeFromParent();
    items.pop_back();
    menu->alignItemsInGrid(3, 20);
    // Two items span 220, so they start at -110 and their centres are -60 and 60. Keeping to the
    // columns would have given -120 and 0.
    EXPECT_EQ(xs(), (std::vector<float>{-120, 0, 120, -60, 60}));
}

namespace {
// A modal box: claims every touch at the menus' priority; its own menu is added on entering.
struct Popup : InputEnabled<Layer> {
    static Popup* create(std::vector<std::string>* fired) {
        auto* p = createAutoreleased<Popup>();
        p->fired_ = fired;
        // Same priority as the menus, so between the popup and a menu the order of registration
        // decides: whichever came last is asked first.
        p->setSingleTouchEnabled(true, Menu::kHandlerPriority, true);
        return p;
    }
    void onEnter() override {
        // Must run before the menu is added. The popup's own handler is then registered first and
        // its menu's after it, so the button is asked ahead of the layer; the other way round, the
        // layer would claim the touches meant for its button.
        InputEnabled::onEnter();
        auto* yes = MenuItemLabel::create(box(100, 40), [this](Ref*) {
            fired_->push_back("yes");
            removeFromParent();  // closes itself from inside its own button
        });
        yes->setPosition(568, 300);
        Menu* m = Menu::create({yes});
        m->setPosition(0, 0);
        addChild(m);
    }
    bool onTouchBegan(const Touch&) override {
        // Counts the touches that none of the popup's own buttons took.
        ++eaten;
        return true;
    }
    std::vector<std::string>* fired_ = nullptr;
    int eaten = 0;
};
}  // namespace

TEST_F(Menus, AModalPopupTakesEveryTouchButItsOwnButtonsAndClosesFromOne) {
    label("below", {200, 300});
    Popup* popup = Popup::create(&fired);
    // The popup removes itself in its button's callback; this reference keeps it alive so that its
    // parent can still be checked afterwards.
    RefPtr<Popup> hold(popup);
    scene->addChild(popup, 999);
    tap({200, 300});  // the menu below is not reached
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(popup->eaten, 1);
    tap({568, 300});  // the popup's own button, asked first at the same priority
    EXPECT_EQ(fired, (std::vector<std::string>{"yes"}));
    EXPECT_EQ(popup->getParent(), nullptr);
    // Gives up the test's reference, so the popup can really go before the menu below is tried
    // again.
    hold.reset();
    app.step();
    tap({200, 300});  // gone: the menu below works again
    EXPECT_EQ(fired, (std::vector<std::string>{"yes", "below"}));
}

TEST_F(Menus, AButtonThatReplacesTheSceneLeavesNothingDangling) {
    // Replaces the callback the helper installed, which would have logged "go" as well; the single
    // entry at the end comes from this one.
    label("go", {200, 300})->setCallback([&](Ref*) {
        fired.push_back("go");
        Director::instance().replaceScene(Scene::create());
        menu->removeFromParent();  // and the menu leaves at once, mid-dispatch
    });
    // The callback runs inside the menu's own handling of the lift, so the menu is taken off the
    // stage before that call has returned.
    tap({200, 300});
    app.step();
    app.step();
    // Two frames later the new, empty scene has nothing at this spot, and the removed menu must
    // not fire a second time.
    tap({200, 300});
    EXPECT_EQ(fired, (std::vector<std::string>{"go"}));
}
