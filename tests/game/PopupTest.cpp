// The question popup: its row of buttons, title and wrapped text, the spring-open scale, the
// modal touch claim, and the callback followed by its own removal.
#include <gtest/gtest.h>

#include "HudSupport.h"
#include "hud/SwipeJoystick.h"
#include "hud/TAPopup.h"
#include "shell/Utils.h"
#include "engine/core/Director.h"
#include "engine/input/InputEvents.h"
#include "engine/input/Touch.h"
#include "engine/platform/HeadlessApp.h"

using namespace eng;

namespace {

// Receives the popup's callback. It notes each button's tag and whether the popup was still
// running at that moment, so the tests can check both the answer and its timing.
struct Caller : Layer {
    static Caller* create() { return createAutoreleased<Caller>(); }
    std::vector<int> answers;
    bool popupOnStage = false;
    // Not retained: make() points it at the latest popup. It stays null in a test that never calls
    // make(), hence the null check in onAnswer.
    TAPopup* popup = nullptr;
    bool dropPopupFirst = false;
    // The stage check comes before the optional removal; the other way round, popupOnStage would
    // be read from a popup already taken off.
    void onAnswer(Node* button) {
        answers.push_back(button->getTag());
        popupOnStage = popup && popup->isRunning();
        if (dropPopupFirst) popup->removeFromParent();
    }
};

struct Popup : ::testing::Test {
    test::TempDir root{"popup"};
    HeadlessApp app;
    Scene* scene = nullptr;
    Caller* caller = nullptr;

    void SetUp() override {
        hud::fillRoot(root, false);
        Utils::sharedUtils()->purgeMem();
        scene = Scene::create();
        Director::instance().runWithScene(scene);
        caller = Caller::create();
        scene->addChild(caller);
    }
    // The notification centre outlives each test, so observers left in it would be called during
    // the next one.
    void TearDown() override { NotificationCenter::instance().removeAll(); }
    // Builds a popup that is not yet on stage, with buttons tagged 0, 1, 2 in the order added: the
    // first is "No", the others "Yes". The buttons have to go in before open(), because the row is
    // laid out when the popup enters the stage.
    TAPopup* make(int buttons) {
        TAPopup* p = TAPopup::create("dlgbody.png");  // 600 x 400
        EXPECT_NE(p, nullptr);
        p->setContentSize(Size(800, 450));
        p->setTitle("Question", 20);
        p->setContentText("Do you want exit the game?", 20, 30, 100);
        p->setCallbackFunc(caller, &Caller::onAnswer);
        for (int i = 0; i < buttons; ++i) p->addButton("", "", i == 0 ? "No" : "Yes", i);
        caller->popup = p;
        return p;
    }
    // One frame more than the 14 after which the spring test finds the scale back at 1.
    void open(TAPopup* p) {
        caller->addChild(p, 999);
        app.stepFrames(15);  // sprung open
    }
    // No frame is stepped between the two halves or after them, so a callback checked right after
    // tap() ran inside the dispatch itself.
    static void tap(Vec2 p) {
        TouchDispatcher::instance().touchBegan(1, p);
        TouchDispatcher::instance().touchEnded(1, p);
    }
};

}  // namespace

TEST_F(Popup, ButtonsAreSpreadEvenlyOverTheBackground) {
    // The gap is the picture's width over n + 1, not the 800 of the content size. Its left edge is
    // 568 - 300 = 268, so two buttons stand 600 / 3 = 200 apart at 468 and 668, and three stand
    // 150 apart from 418.
    const std::vector<std::vector<float>> xs = {{568}, {468, 668}, {418, 568, 718}};
    for (int n = 1; n <= 3; ++n) {
        TAPopup* p = make(n);
        open(p);
        const auto& buttons = p->getMenuButton()->getChildren();
        ASSERT_EQ(buttons.size(), size_t(n));
        for (int i = 0; i < n; ++i) {
            EXPECT_FLOAT_EQ(buttons[size_t(i)]->getPositionX(), xs[size_t(n - 1)][size_t(i)])
                << n << " buttons, #" << i;
            EXPECT_FLOAT_EQ(buttons[size_t(i)]->getPositionY(), 240);  // 400 / 5 below the centre
            EXPECT_EQ(buttons[size_t(i)]->getTag(), i);
            EXPECT_EQ(buttons[size_t(i)]->getColor(), TAPopup::kColor);
        }
        p->removeFromParent();
    }
}

TEST_F(Popup, TitleAndWrappedTextAreLaidOutAndItSpringsOpen) {
    TAPopup* p = make(2);
    // Replaces the text set by make(). At 14 points a letter, 1400 points need at least three
    // lines of 540, which is why the line count must exceed 2.
    p->setContentText(std::string(100, 'x'), 20, 30, 100);  // 1400 points of text
    caller->addChild(p, 999);
    EXPECT_FLOAT_EQ(p->getScale(), 0.f);
    EXPECT_EQ(p->getSpriteBackGround()->getPosition(), Vec2(568, 320));
    EXPECT_EQ(p->getLabelTitle()->getPosition(), Vec2(568, 485));  // 35 below the top edge
    EXPECT_EQ(p->getLabelTitle()->getColor(), TAPopup::kColor);
    EXPECT_NEAR(p->getLabelContentText()->getPositionY(), 358.4f, 1e-3);
    EXPECT_FLOAT_EQ(p->getLabelContentText()->getWidth(), 540);  // 600 less twice the padding
    EXPECT_GT(p->getLabelContentText()->getLineCount(), 2u);
    EXPECT_EQ(p->getPadding(), 30);
    EXPECT_EQ(p->getPaddingTop(), 100);
    // Children in the order background, menu, title, text.
    const auto& kids = p->getChildren();
    ASSERT_EQ(kids.size(), 4u);
    EXPECT_EQ(kids[0], p->getSpriteBackGround());
    EXPECT_EQ(kids[1], p->getMenuButton());
    EXPECT_EQ(kids[3], p->getLabelContentText());

    // The scale overshoots 1 and settles back, so it is sampled every frame; the final value alone
    // would not show the spring. The tolerance allows for frames that miss the exact top.
    float peak = 0;
    for (int f = 0; f < 14; ++f) {
        app.step();
        peak = std::max(peak, p->getScale());
    }
    EXPECT_NEAR(peak, 1.05f, 0.02f);
    EXPECT_FLOAT_EQ(p->getScale(), 1.f);

    // A button added on stage is not laid out: it stays at the window centre.
    p->addButton("", "", "Late", 5);
    EXPECT_EQ(p->getMenuButton()->getChildren().back()->getPosition(), Vec2(568, 320));
}

TEST_F(Popup, AButtonCallsBackOnceWhileOnStageThenThePopupGoes) {
    TAPopup* p = make(2);
    // Keeps the popup alive after it leaves the stage, so its parent can still be read.
    RefPtr<TAPopup> watch(p);
    open(p);
    tap(Vec2(668, 240));  // "Yes"
    EXPECT_EQ(caller->answers, std::vector<int>{1});
    EXPECT_TRUE(caller->popupOnStage);
    EXPECT_EQ(p->getParent(), nullptr);
    // Both button places are tapped again: a popup that has gone must not answer a second time.
    tap(Vec2(668, 240));
    tap(Vec2(468, 240));
    EXPECT_EQ(caller->answers, std::vector<int>{1});
}

TEST_F(Popup, TouchesBelowThePopupAreTakenByIt) {
    // Below: a menu button of the caller and the touch stick.
    int pressedBelow = 0;
    auto* below =
        MenuItemLabel::create(LabelBMFont::create("Play", "fonts/f8_50sd.fnt"), [&](Ref*) { ++pressedBelow; });
    below->setPosition(200, 100);
    Menu* menu = Menu::create({below});
    // With the menu at the origin, the item's position is also its place on stage, so tap(200,
    // 100) hits it.
    menu->setPosition(0, 0);
    caller->addChild(menu);
    SwipeJoystick* stick = SwipeJoystick::create(JOYPOS_RIGHT, 150);
    caller->addChild(stick, 10);
    test::BusRecorder rec;
    hud::observeControls(rec);
    struct Back : Ref {
        int n = 0;
    } back;
    InputEvents::instance().addBackKeyHandler(&back, [&] { ++back.n; });

    open(make(1));
    // The popup's picture covers x 268..868 and y 120..520, so this tap and the next fall outside
    // it, while the swipe at (400, 400) starts inside. The claim has to hold for the whole screen.
    tap(Vec2(200, 100));
    tap(Vec2(852, 80));  // the jump button
    TouchDispatcher::instance().touchBegan(2, Vec2(400, 400));
    TouchDispatcher::instance().touchMoved(2, Vec2(390, 400));
    TouchDispatcher::instance().touchEnded(2, Vec2(390, 400));
    EXPECT_EQ(pressedBelow, 0);
    EXPECT_TRUE(rec.empty());
    EXPECT_TRUE(caller->answers.empty());
    InputEvents::instance().dispatchBackKey();  // not a touch: it still reaches the layer below
    EXPECT_EQ(back.n, 1);
    // The handler refers to locals of this test, so it must be gone before they are.
    InputEvents::instance().removeHandlers(&back);

    tap(Vec2(568, 240));  // the one button closes it; then the menu below works again
    EXPECT_EQ(caller->answers, std::vector<int>{0});
    tap(Vec2(200, 100));
    EXPECT_EQ(pressedBelow, 1);
}

TEST_F(Popup, RetainedPropertiesAndWorkingWithoutTheOptionalParts) {
    RefPtr<TAPopup> p(TAPopup::create("dlgbody.png"));
    ASSERT_TRUE(p);
    Sprite* back = p->getSpriteBackGround();
    // Other holders may count too, so the checks compare with this value instead of a fixed
    // number.
    const uint32_t held = back->getReferenceCount();
    p->setSpriteBackGround(back);  // the same object: nothing changes
    EXPECT_EQ(back->getReferenceCount(), held);
    RefPtr<Sprite> other(Sprite::create("gmode.png"));
    const uint32_t otherHeld = other->getReferenceCount();
    RefPtr<Sprite> keepOld(back);
    p->setSpriteBackGround(other.get());
    EXPECT_EQ(other->getReferenceCount(), otherHeld + 1);
    EXPECT_EQ(back->getReferenceCount(), held);  // our own reference replaced the popup's

    // No title, text or callback; a missing background: the button still closes it.
    TAPopup* bare = TAPopup::create("nothing-here.png");
    ASSERT_NE(bare, nullptr);
    RefPtr<TAPopup> watch(bare);
    bare->addButton("", "", "OK", 3);
    caller->addChild(bare);
    app.stepFrames(15);
    // Without a picture both the spread and the drop of a fifth of the height come to 0, which
    // leaves the button at the window centre, where the next tap looks for it.
    EXPECT_EQ(bare->getMenuButton()->getChildren()[0]->getPosition(), Vec2(568, 320));  // 0 wide
    tap(Vec2(568, 320));
    EXPECT_EQ(bare->getParent(), nullptr);
    EXPECT_TRUE(caller->answers.empty());
}

TEST_F(Popup, ACallbackThatDropsThePopupItselfIsSafe) {
    // No RefPtr is held here, unlike in the tests above, so p must not be used after the tap. The
    // two frames at the end give anything still queued for the popup a chance to run.
    TAPopup* p = make(2);
    caller->dropPopupFirst = true;
    open(p);
    tap(Vec2(468, 240));
    EXPECT_EQ(caller->answers, std::vector<int>{0});
    app.stepFrames(2);
}
