// Touch dispatch (order, claiming, swallowing, set handlers), the back key, and the translation
// of SDL events into touches, keys and gamepad events. SDL events are built by hand: no window.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/input/InputNode.h"
#include "engine/input/SdlInput.h"
#include "engine/platform/HeadlessApp.h"

using namespace eng;

namespace {

// Fixture for the dispatcher tests. The dispatcher, the event hub and the director are
// process-wide singletons, and the helper handlers capture `this` to write into `log`, so whatever
// a test registers has to be gone before the fixture is destroyed.
struct Input : ::testing::Test {
    // Declared first, so it is constructed before the other members and destroyed after them.
    HeadlessApp app;
    TouchDispatcher& touch = TouchDispatcher::instance();
    InputEvents& events = InputEvents::instance();
    std::vector<std::string> log;

    void TearDown() override {
        // Cancelling comes before the removal, while claiming handlers can still hear it. The test
        // body has already returned by now, so a handler whose cancel callback uses the test's
        // local variables must have had its touches ended there.
        touch.cancelAllTouches();
        touch.removeAllHandlers();
        events.removeAllHandlers();
        Director::instance().end();
    }

    // A one-touch handler that writes "<name>:b/m/e/c" and claims when told to.
    TouchDispatcher::HandlerId one(const std::string& name, int priority, bool swallows, bool claims,
                                   Ref* owner = nullptr) {
        // The callbacks run in the order began, moved, ended, cancelled. They copy `name` and
        // `claims`, because they are called long after this function has returned; only the
        // fixture is reached through a pointer.
        return touch.addOneTouchHandler(owner, priority, swallows,
                                        {[=, this](const Touch&) {
                                             log.push_back(name + ":b");
                                             return claims;
                                         },
                                         [=, this](const Touch&) { log.push_back(name + ":m"); },
                                         [=, this](const Touch&) { log.push_back(name + ":e"); },
                                         [=, this](const Touch&) { log.push_back(name + ":c"); }});
    }
    // A set handler that writes "<name>:b<count>" and so on.
    TouchDispatcher::HandlerId set(const std::string& name, int priority = 0) {
        // Builds the callback for one phase: for "s", put('b') with two touches in the event logs
        // "s:b2". `name + ":"` is already a std::string, so adding the char `phase` appends a
        // letter.
        auto put = [=, this](char phase) {
            return [=, this](const TouchSet& t) { log.push_back(name + ":" + phase + std::to_string(t.size())); };
        };
        return touch.addTouchSetHandler(nullptr, priority, {put('b'), put('m'), put('e'), put('c')});
    }
};

using Log = std::vector<std::string>;

}  // namespace

// Within -10 and within 0 the later registration comes first, so e leads b and c leads a. The set
// handler has priority 0 and is still heard after d at priority 5: set handlers come after the
// one-touch handlers rather than being sorted in among them.
TEST_F(Input, LowerPriorityIsAskedFirstAndTheLastRegisteredLeadsAmongEquals) {
    one("a0", 0, false, false);
    one("b-10", -10, false, false);
    one("c0", 0, false, false);
    one("d5", 5, false, false);
    one("e-10", -10, false, false);
    set("s");
    // No helper here claims, so the offer runs through the whole list and the log shows the full
    // order.
    touch.touchBegan(0, {10, 10});
    EXPECT_EQ(log, (Log{"e-10:b", "b-10:b", "c0:b", "a0:b", "d5:b", "s:b1"}));
}

TEST_F(Input, ClaimingAndSwallowing) {
    // One row per combination of the front handler's flags, with the full log expected for a touch
    // that begins, moves and ends.
    struct Case {
        const char* name;
        bool swallows, claims;
        Log expected;
    } cases[] = {
        // The front handler claims and swallows: nobody behind it hears of the touch.
        {"swallowed", true, true, {"front:b", "front:m", "front:e"}},
        // A claim without swallowing: later handlers are asked, set handlers see it all.
        {"shared", false, true, {"front:b", "back:b", "s:b1", "front:m", "s:m1", "front:e", "s:e1"}},
        // Swallowing only counts for a claim: a handler that declines hides nothing.
        {"declined", true, false, {"front:b", "back:b", "s:b1", "s:m1", "s:e1"}},
    };
    for (const Case& c : cases) {
        log.clear();
        // The handlers live in the singleton, so those of the previous row would otherwise log
        // into this one.
        touch.removeAllHandlers();
        set("s");
        // This handler always declines. It therefore logs the begin at most, never a move or an
        // end, and its own swallow flag keeps nothing from the set handler.
        one("back", 0, true, false);
        one("front", -1, c.swallows, c.claims);
        touch.touchBegan(3, {1, 1});
        touch.touchMoved(3, {2, 2});
        touch.touchEnded(3, {3, 3});
        EXPECT_EQ(log, c.expected) << c.name;
        // Also checked for the declined row: a touch that nobody claimed must still be forgotten
        // when it ends.
        EXPECT_EQ(touch.activeTouchCount(), 0u) << c.name;
    }
}

TEST_F(Input, SetHandlersSeeEveryTouchOfEveryEventWithItsHistory) {
    // Swallows but declines, and is asked ahead of the set handler, so the set handler must still
    // get both touches.
    one("btn", -5, true, false);
    std::vector<TouchSet> seen;
    touch.addTouchSetHandler(
        nullptr, 0,
        {[&](const TouchSet& t) { seen.push_back(t); }, [&](const TouchSet& t) { seen.push_back(t); },
         [&](const TouchSet& t) { seen.push_back(t); }, [&](const TouchSet& t) { seen.push_back(t); }});
    TouchPoint two[] = {{1, {10, 20}}, {2, {300, 40}}};
    touch.touchesBegan(two);
    // Only finger 2 moves, so this event's set holds one touch although two are down.
    touch.touchMoved(2, {310, 50});
    TouchPoint lift[] = {{1, {12, 22}}, {2, {320, 60}}};
    // Three events were sent, so three sets are expected. Finger 2 began at (300, 40), moved to
    // (310, 50) and lifts at (320, 60): the last set must carry the lift point as location, the
    // move as previous location and the begin as start.
    touch.touchesEnded(lift);

    // An ASSERT rather than an EXPECT, because the lines below index into the vector and must not
    // run if it is shorter.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].size(), 2u);
    ASSERT_EQ(seen[1].size(), 1u);
    EXPECT_EQ(seen[1][0].id, 2);
    EXPECT_EQ(seen[1][0].previousLocation, Vec2(300, 40));
    ASSERT_EQ(seen[2].size(), 2u);
    EXPECT_EQ(seen[2][1].location, Vec2(320, 60));
    EXPECT_EQ(seen[2][1].previousLocation, Vec2(310, 50));
    EXPECT_EQ(seen[2][1].startLocation, Vec2(300, 40));
    // Moves and ends of a touch nobody began are dropped.
    touch.touchMoved(9, {0, 0});
    // The count below stays at three: an unknown id must not even produce a call with an empty
    // set.
    touch.touchEnded(9, {0, 0});
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(Input, AClaimFollowsItsTouchOnlyAmongSeveralFingers) {
    // The claimer takes finger 1 only; finger 2 goes on to the handler behind.
    touch.addOneTouchHandler(nullptr, 0, true,
                             {[&](const Touch& t) {
                                  log.push_back("front:b" + std::to_string(t.id));
                                  // Declining finger 2 lets it travel on despite the swallow flag,
                                  // which counts only for the finger that was claimed.
                                  return t.id == 1;
                              },
                              [&](const Touch& t) { log.push_back("front:m" + std::to_string(t.id)); },
                              {},
                              {}});
    touch.addOneTouchHandler(nullptr, 1, true,
                             {[&](const Touch& t) {
                                  log.push_back("back:b" + std::to_string(t.id));
                                  return true;
                              },
                              [&](const Touch& t) { log.push_back("back:m" + std::to_string(t.id)); },
                              {},
                              {}});
    touch.touchBegan(1, {0, 0});
    touch.touchBegan(2, {5, 5});
    TouchPoint both[] = {{1, {1, 1}}, {2, {6, 6}}};
    // One event carries both fingers, and each claimer must be handed only its own: front logs m1,
    // back logs m2. Neither touch is ended here, so the fixture's teardown cancels them while
    // these handlers have empty cancel callbacks.
    touch.touchesMoved(both);
    EXPECT_EQ(log, (Log{"front:b1", "front:b2", "back:b2", "front:m1", "back:m2"}));
}

TEST_F(Input, HandlersRemovedDuringAnEventAreNotCalledAndDeadOwnersNeverAgain) {
    // The front handler removes the one behind it while the touch is being offered.
    TouchDispatcher::HandlerId behind = one("behind", 0, false, false);
    touch.addOneTouchHandler(nullptr, -1, false,
                             {[&](const Touch&) {
                                  // Removes a handler that was registered when this dispatch
                                  // started and would be next in line. Its "behind:b" must not
                                  // appear in the log.
                                  touch.removeHandler(behind);
                                  log.push_back("front:b");
                                  return true;
                              },
                              {},
                              [&](const Touch&) {
                                  // Removes the very handler that is running, and the next line
                                  // still uses a captured variable. The callback object therefore
                                  // has to stay alive until it returns, even though it is no
                                  // longer registered.
                                  touch.removeAllHandlers();
                                  log.push_back("front:e");
                              },
                              {}});
    set("s");  // removed by the front handler's end: must not hear that end
    touch.touchBegan(0, {1, 1});
    touch.touchEnded(0, {1, 1});
    // The set handler hears the begin, when it was still registered, but not the end.
    EXPECT_EQ(log, (Log{"front:b", "s:b1", "front:e"}));
    EXPECT_EQ(touch.handlerCount(), 0u);

    // A handler whose owner is gone, also in the middle of a touch it claimed.
    log.clear();
    // Created with plain `new` rather than a create function, so the test holds the one reference
    // and decides exactly when the owner dies.
    Node* owner = new Node();
    one("owned", 0, false, true, owner);
    events.addBackKeyHandler(owner, [&] { log.push_back("back"); });
    touch.touchBegan(0, {1, 1});
    // The touch is still down and claimed. From here on, the end and the back key both have a
    // registered callback whose owner no longer exists, and neither may be called.
    owner->release();  // destroyed
    touch.touchEnded(0, {1, 1});
    events.dispatchBackKey();
    EXPECT_EQ(log, (Log{"owned:b"}));
    // The entry is dropped from the list as well, not merely skipped.
    EXPECT_EQ(touch.handlerCount(), 0u);
}

TEST_F(Input, ATouchBeganTwiceIsCancelledFirst) {
    one("h", 0, true, true);
    touch.touchBegan(0, {1, 1});
    // The claimer gets a cancel for the old touch before the new one is offered, so its begins
    // always pair with an end or a cancel: b, c, b, e.
    touch.touchBegan(0, {2, 2});  // its end went missing
    touch.touchEnded(0, {2, 2});
    EXPECT_EQ(log, (Log{"h:b", "h:c", "h:b", "h:e"}));
    touch.touchBegan(0, {1, 1});
    touch.cancelAllTouches();
    // The claimer hears of the forced cancel, and the touch is no longer counted as active.
    EXPECT_EQ(log.back(), "h:c");
    EXPECT_EQ(touch.activeTouchCount(), 0u);
}

namespace {
// A layer that takes everything and writes down what it heard.
struct Panel : InputEnabled<Layer> {
    static Panel* create(std::string name, Log* log) {
        auto* p = createAutoreleased<Panel>();
        p->name_ = std::move(name);
        p->log_ = log;
        // Called before the panel has a parent. This records the wish to listen; the panel hears
        // touches only once it is on the stage, which is why "off" never shows up in the log.
        p->setSingleTouchEnabled(true, 0, true);
        p->setBackKeyEnabled(true);
        return p;
    }
    bool onTouchBegan(const Touch&) override {
        log_->push_back(name_ + ":b");
        // False by default, so the swallow flag set in `create` hides nothing and several panels
        // can log the same touch.
        return claims;
    }
    void onTouchEnded(const Touch&) override { log_->push_back(name_ + ":e"); }
    void onKey(const KeyEvent&) override { log_->push_back(name_ + ":key"); }
    void onGamepad(const GamepadEvent&) override { log_->push_back(name_ + ":pad"); }
    void onBackKey() override {
        log_->push_back(name_ + ":back");
        // Runs after the log entry, so the entry is there even when the hook takes this layer or
        // another one off the stage.
        if (onBack) onBack();
    }
    std::string name_;
    Log* log_ = nullptr;
    bool claims = false;
    std::function<void()> onBack;
};
}  // namespace

TEST_F(Input, LayersListenOnlyWhileOnStageAndChildrenAreAskedBeforeTheirParent) {
    Scene* scene = Scene::create();
    Director::instance().runWithScene(scene);
    Panel* parent = Panel::create("parent", &log);
    // The child joins while the parent is still off the stage; adding the parent to the running
    // scene brings both on. They share a priority, so the child is asked first because it counts
    // as registered after its parent.
    parent->addChild(Panel::create("child", &log));
    Panel* offStage = Panel::create("off", &log);
    (void)offStage;
    scene->addChild(parent);
    Panel* later = Panel::create("later", &log);
    scene->addChild(later);

    touch.touchBegan(0, {5, 5});
    touch.touchEnded(0, {5, 5});
    EXPECT_EQ(log, (Log{"later:b", "child:b", "parent:b"}));

    // The back key goes to every enabled layer, the most recently enabled first.
    log.clear();
    events.dispatchBackKey();
    EXPECT_EQ(log, (Log{"later:back", "child:back", "parent:back"}));

    // A modal layer keeps the back key from the layers under it, even as it closes itself.
    log.clear();
    Panel* modal = Panel::create("modal", &log);
    // The second argument makes the layer modal for the back key: the layers enabled before it are
    // not told.
    modal->setBackKeyEnabled(true, true);
    scene->addChild(modal);
    // The removal happens during the dispatch. The layers beneath must still not hear this press,
    // only the next one.
    modal->onBack = [&] { modal->removeFromParent(); };
    events.dispatchBackKey();
    EXPECT_EQ(log, (Log{"modal:back"}));
    log.clear();
    events.dispatchBackKey();
    EXPECT_EQ(log, (Log{"later:back", "child:back", "parent:back"}));

    // A back-key handler that takes a layer off the stage mid-dispatch: the removed one is skipped.
    log.clear();
    // Taking `parent` off also takes its child off, so two layers that were listening when the
    // dispatch began have to be skipped.
    later->onBack = [&] { parent->removeFromParent(); };
    events.dispatchBackKey();
    EXPECT_EQ(log, (Log{"later:back"}));
    log.clear();
    touch.touchBegan(1, {5, 5});
    EXPECT_EQ(log, (Log{"later:b"}));
    // Turning the one-touch handler off while on stage takes effect at once.
    log.clear();
    later->setSingleTouchEnabled(false);
    // A new id, because touch 1 was never ended and beginning it again would cancel it first.
    touch.touchBegan(2, {5, 5});
    EXPECT_TRUE(log.empty());

    // Keys and pads the same way: heard on stage only.
    later->setKeyboardEnabled(true);
    later->setGamepadEnabled(true);
    parent->setKeyboardEnabled(true);  // off the stage now
    events.dispatchKey(KeyEvent{Key::Left, true});
    events.dispatchGamepad(GamepadEvent{});
    EXPECT_EQ(log, (Log{"later:key", "later:pad"}));
    later->removeFromParent();
    events.dispatchKey(KeyEvent{Key::Left, true});
    events.dispatchBackKey();
    // The two entries are the ones already checked above. A layer that has left the stage adds
    // none, neither for keys nor for the back key.
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(Input, TouchesReachHandlersWhileTheDirectorIsPaused) {
    one("h", 0, true, true);
    Director::instance().pause();
    touch.touchBegan(0, {1, 1});
    // A frame passes between begin and end while paused, and the claim must survive it.
    app.step();
    touch.touchEnded(0, {1, 1});
    Director::instance().resume();
    EXPECT_EQ(log, (Log{"h:b", "h:e"}));
}

// ---- SDL translation ----

namespace {
SDL_Event mouseButton(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    // `which` names the mouse device. SDL marks mouse events it made from touches with
    // SDL_TOUCH_MOUSEID, and the tests pass that value to get such an event.
    e.button.which = which;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}
SDL_Event mouseMotion(int x, int y, Uint32 state, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    // `state` is the mask of the buttons held during the motion, so 0 means a plain hover.
    e.motion.state = state;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 7) {
    SDL_Event e{};
    e.type = type;
    // SDL gives finger positions as fractions of the window, 0 to 1 from the top left, not in
    // pixels. The default device id only has to differ from SDL_MOUSE_TOUCHID, which marks touches
    // made from the mouse.
    e.tfinger.touchId = device;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}
SDL_Event key(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
}

// Adds the SDL side to the fixture. Hand-made events go into `sdl`, which feeds the dispatcher,
// and one handler that claims everything keeps a copy of the touch at each phase, so ids and
// positions can be checked afterwards.
struct SdlTranslation : Input {
    SdlInput& sdl = SdlInput::instance();
    std::vector<std::pair<std::string, Touch>> seen;
    void SetUp() override {
        // A window of half the design size: one pixel is two design points.
        Director::instance().setFrameSize(568, 320);
        touch.addOneTouchHandler(nullptr, 0, true,
                                 {[&](const Touch& t) {
                                      seen.push_back({"b", t});
                                      // Without the claim the handler would get no move, end or
                                      // cancel for this touch.
                                      return true;
                                  },
                                  [&](const Touch& t) {
                                      seen.push_back({"m", t});
                                  },
                                  [&](const Touch& t) {
                                      seen.push_back({"e", t});
                                  },
                                  [&](const Touch& t) {
                                      seen.push_back({"c", t});
                                  }});
    }
    void TearDown() override {
        // The translator is a singleton that remembers the mouse button and the fingers, so it is
        // reset or a held one would leak into the next test. The base version is hidden by this
        // override and has to be called explicitly; it removes the handler, which writes into
        // `seen`.
        sdl.reset();
        Director::instance().setFrameSize(1136, 640);
        Input::TearDown();
    }
    std::string phases() const {
        std::string s;
        // Every entry ends with a space, the last one too, so expected strings such as "b0 e0 "
        // need the trailing space.
        for (const auto& [p, t] : seen) s += p + std::to_string(t.id) + " ";
        return s;
    }
};
}  // namespace

TEST_F(SdlTranslation, TheLeftMouseButtonIsTouchZeroInDesignPoints) {
    EXPECT_TRUE(sdl.handleEvent(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 20)));
    sdl.handleEvent(mouseMotion(110, 30, SDL_BUTTON_LMASK));
    sdl.handleEvent(mouseButton(SDL_MOUSEBUTTONUP, 120, 40));
    // Moves without the button, other buttons, and SDL's mouse-made-from-touch are not touches.
    EXPECT_FALSE(sdl.handleEvent(mouseMotion(5, 5, 0)));
    EXPECT_FALSE(sdl.handleEvent(mouseButton(SDL_MOUSEBUTTONDOWN, 5, 5, 0, SDL_BUTTON_RIGHT)));
    EXPECT_FALSE(sdl.handleEvent(mouseButton(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_TOUCH_MOUSEID)));
    // The button mask alone would make this a drag; the device id is what rules it out.
    EXPECT_FALSE(sdl.handleEvent(mouseMotion(5, 5, SDL_BUTTON_LMASK, SDL_TOUCH_MOUSEID)));

    // Also proves that the four refused events left no entry. The points double the pixels and
    // flip y in a height of 640: (100, 20) becomes (200, 640 - 40) = (200, 600), and (120, 40)
    // becomes (240, 560).
    ASSERT_EQ(phases(), "b0 m0 e0 ");
    EXPECT_EQ(seen[0].second.location, Vec2(200, 600));  // top-left pixels to bottom-left points
    EXPECT_EQ(seen[2].second.location, Vec2(240, 560));
    EXPECT_EQ(seen[2].second.startLocation, Vec2(200, 600));

    // A button released outside the window shows up as a move without the button: the touch ends.
    seen.clear();
    sdl.handleEvent(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10));
    // The mask is 0 although the button went down and no release was seen, so the touch is closed
    // with an end, not a cancel.
    sdl.handleEvent(mouseMotion(12, 12, 0));
    EXPECT_EQ(phases(), "b0 e0 ");
    EXPECT_FALSE(sdl.isMouseDown());
}

TEST_F(SdlTranslation, FingersAreSeparateTouchesAndTouchFromMouseIsDropped) {
    // SDL's finger ids are mapped to small touch ids: 100 becomes 1 and 200 becomes 2. Zero stays
    // with the mouse.
    sdl.handleEvent(finger(SDL_FINGERDOWN, 100, 0.25f, 0.5f));
    sdl.handleEvent(finger(SDL_FINGERDOWN, 200, 0.75f, 0.5f));
    sdl.handleEvent(finger(SDL_FINGERMOTION, 200, 0.5f, 0.25f));
    sdl.handleEvent(finger(SDL_FINGERUP, 100, 0.25f, 0.5f));
    sdl.handleEvent(finger(SDL_FINGERDOWN, 300, 0.f, 0.f));  // takes the freed number 1
    EXPECT_FALSE(sdl.handleEvent(finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID)));
    EXPECT_FALSE(sdl.handleEvent(finger(SDL_FINGERUP, 999, 0.5f, 0.5f)));  // never went down

    EXPECT_EQ(phases(), "b1 b2 m2 e1 b1 ");
    // A quarter of 568 pixels is 142, or 284 points; half of 320 pixels is 160, or 320 points, and
    // 640 - 320 = 320. The top-left corner (0, 0) becomes (0, 640) in the same way.
    EXPECT_EQ(seen[0].second.location, Vec2(284, 320));
    EXPECT_EQ(seen[2].second.location, Vec2(568, 480));
    EXPECT_EQ(seen[4].second.location, Vec2(0, 640));
    // Fingers 200 and 300 are still down. They hold the touch ids 2 and 1, which is why the focus
    // loss below cancels c1 and c2.
    EXPECT_EQ(sdl.fingerCount(), 2);

    // Losing the focus lets go of everything.
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    sdl.handleEvent(focus);
    EXPECT_EQ(phases(), "b1 b2 m2 e1 b1 c1 c2 ");
    EXPECT_EQ(sdl.fingerCount(), 0);
}

TEST_F(SdlTranslation, EscapeAndTheSystemBackKeyAreTheBackKeyAndEveryKeyReachesListeners) {
    int backs = 0;
    std::vector<KeyEvent> keys;
    events.addBackKeyHandler(nullptr, [&] { ++backs; });
    events.addKeyListener(nullptr, [&](const KeyEvent& k) { keys.push_back(k); });

    sdl.handleEvent(key(SDL_KEYDOWN, SDLK_ESCAPE));
    sdl.handleEvent(key(SDL_KEYDOWN, SDLK_ESCAPE, 1));  // held: repeats are no new presses
    sdl.handleEvent(key(SDL_KEYUP, SDLK_ESCAPE));
    sdl.handleEvent(key(SDL_KEYDOWN, SDLK_AC_BACK));
    // Four key events but two presses: the repeat and the release of Escape do not count.
    EXPECT_EQ(backs, 2);

    // Drops the events of the presses above, so that the entries line up one to one with the table
    // rows.
    keys.clear();
    // clang-format off
    struct { SDL_Keycode sym; Key expected; } table[] = {
        {SDLK_LEFT, Key::Left}, {SDLK_d, Key::D}, {SDLK_z, Key::Z}, {SDLK_SPACE, Key::Space},
        {SDLK_7, Key::Num7}, {SDLK_F12, Key::F12}, {SDLK_KP_ENTER, Key::Enter}, {SDLK_CAPSLOCK, Key::Unknown},
    };
    // clang-format on
    for (auto& row : table) sdl.handleEvent(key(SDL_KEYUP, row.sym));
    // A key without a mapping is delivered too, as Key::Unknown with its SDL code in `native`; the
    // Caps Lock row would be missing otherwise.
    ASSERT_EQ(keys.size(), std::size(table));
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i].key, table[i].expected) << i;
        EXPECT_FALSE(keys[i].pressed);
        EXPECT_EQ(keys[i].native, table[i].sym);
    }
    EXPECT_EQ(backs, 2);
}

TEST_F(SdlTranslation, GameControllerButtonsAxesAndUnplugging) {
    std::vector<GamepadEvent> pads;
    events.addGamepadListener(nullptr, [&](const GamepadEvent& g) { pads.push_back(g); });
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    // No added event was sent for pad 4, yet its input is passed on under this id.
    e.cbutton.which = 4;
    e.cbutton.button = SDL_CONTROLLER_BUTTON_DPAD_LEFT;
    sdl.handleEvent(e);
    e = {};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = 4;
    e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
    e.caxis.value = -32768;
    sdl.handleEvent(e);
    // The same event is sent again with only the axis and the value changed.
    e.caxis.axis = SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
    e.caxis.value = 32767;
    sdl.handleEvent(e);
    e = {};
    e.type = SDL_CONTROLLERDEVICEREMOVED;
    // For a removal SDL puts the instance id here, the same number the button and axis events
    // carry. For an added event the field is a device index instead, and 99 below is one that
    // cannot be opened.
    e.cdevice.which = 4;
    sdl.handleEvent(e);
    // A hot-plug event for a device that cannot be opened is logged, not fatal.
    e = {};
    e.type = SDL_CONTROLLERDEVICEADDED;
    e.cdevice.which = 99;
    sdl.handleEvent(e);

    // Button, two axes and the disconnect; the failed hot-plug must not report a pad.
    ASSERT_EQ(pads.size(), 4u);
    EXPECT_EQ(pads[0].type, GamepadEvent::Type::ButtonDown);
    EXPECT_EQ(pads[0].button, GamepadButton::DpadLeft);
    EXPECT_EQ(pads[0].pad, 4);
    EXPECT_EQ(pads[1].axis, GamepadAxis::LeftX);
    // The raw range is lopsided, -32768 to 32767, and both ends must come out as exactly one.
    // Dividing by 32767 alone would give about -1.00003, which EXPECT_FLOAT_EQ rejects.
    EXPECT_FLOAT_EQ(pads[1].value, -1.f);
    EXPECT_EQ(pads[2].axis, GamepadAxis::RightTrigger);
    EXPECT_FLOAT_EQ(pads[2].value, 1.f);
    EXPECT_EQ(pads[3].type, GamepadEvent::Type::Disconnected);
}
