// The touch stick with injected touches, and the keyboard and game controllers driving the hero
// through the same press and release messages.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "HudSupport.h"
#include "ShellFixture.h"
#include "hero/Hero.h"
#include "hud/SwipeJoystick.h"
#include "hud/TAKeyControls.h"
#include "shell/Utils.h"
#include "world/MapManager.h"
#include "engine/core/Director.h"
#include "engine/core/Settings.h"
#include "engine/input/InputEvents.h"
#include "engine/input/Touch.h"
#include "engine/platform/HeadlessApp.h"

using namespace eng;
namespace fs = std::filesystem;
using Heard = std::vector<std::string>;

namespace {

// Fixture for the stick tests: a headless app runs a scene holding one stick made with
// JOYPOS_RIGHT, and the recorder notes the messages the controls post. Touches are injected
// through the dispatcher, so no frame has to be stepped between a touch and its check.
struct Stick : ::testing::Test {
    test::TempDir root{"stick"};
    HeadlessApp app;
    Scene* scene = nullptr;
    SwipeJoystick* stick = nullptr;
    test::BusRecorder rec;

    void SetUp() override {
        hud::fillRoot(root, false);
        // The purge also empties the notification bus, so it has to come before the stick is
        // created and before the recorder subscribes at the end of this method.
        Utils::sharedUtils()->purgeMem();
        scene = Scene::create();
        Director::instance().runWithScene(scene);
        stick = SwipeJoystick::create(JOYPOS_RIGHT, 150);
        ASSERT_NE(stick, nullptr);
        scene->addChild(stick, 10);
        hud::observeControls(rec);
    }
    // The bus is a singleton that outlives the test; clearing it keeps handlers of this test's
    // objects from being called by the next one's posts.
    void TearDown() override { NotificationCenter::instance().removeAll(); }
    // The id tells the fingers apart: the down, moves and up of one finger must carry the same
    // number.
    static void down(int id, float x, float y) { TouchDispatcher::instance().touchBegan(id, Vec2(x, y)); }
    static void move(int id, float x, float y) { TouchDispatcher::instance().touchMoved(id, Vec2(x, y)); }
    static void up(int id, float x, float y) { TouchDispatcher::instance().touchEnded(id, Vec2(x, y)); }
    bool stickShown() const { return stick->getBackground()->isVisible() && stick->getThumb()->isVisible(); }
};

}  // namespace

TEST_F(Stick, ButtonsArePlacedBySideScaledAndTranslucent) {
    // Jump stands left of kick on both sides. The expected values are fractions of a 1136 by 640
    // view, twice the resting centre (568, 320): 0.1 and 0.25 of the width for the left side, 0.75
    // and 0.9 for the right, and 0.12 of the height, 76.8.
    struct Case {
        int joypos;
        Vec2 jump, kick;
    } cases[] = {{JOYPOS_LEFT, {113.6f, 76.8f}, {284.f, 76.8f}}, {JOYPOS_RIGHT, {852.f, 76.8f}, {1022.4f, 76.8f}}};
    for (const Case& c : cases) {
        SwipeJoystick* s = SwipeJoystick::create(c.joypos, 150);
        ASSERT_NE(s, nullptr);
        EXPECT_NEAR(s->getJumpButton()->getPositionX(), c.jump.x, 1e-3) << c.joypos;
        EXPECT_NEAR(s->getJumpButton()->getPositionY(), c.jump.y, 1e-3);
        EXPECT_NEAR(s->getKickButton()->getPositionX(), c.kick.x, 1e-3);
        // The buttons can also be found by tag, and the tag must lead to the same node as the
        // getter.
        EXPECT_EQ(s->getChildByTag(SwipeJoystick::kJumpTag), s->getJumpButton());
        EXPECT_EQ(s->getChildByTag(SwipeJoystick::kKickTag), s->getKickButton());
        EXPECT_FLOAT_EQ(s->getKickButton()->getScale(), 1.5f);
        EXPECT_EQ(s->getJumpButton()->getOpacity(), 150);
        // Until a touch moves it, the stick's centre rests in the middle of the view and its
        // pictures are hidden.
        EXPECT_EQ(s->getStickCentre(), Vec2(568, 320));
        EXPECT_FALSE(s->getBackground()->isVisible());
    }
}

TEST_F(Stick, ATapOnAButtonPostsOnlyItsPressAndLeavesTheStickAlone) {
    // Both touches land near a button's middle, which lies at y 76.8. The names are compared as a
    // whole list, so a release message on lifting would fail the test.
    for (auto [x, name] : {std::pair{852.f, "MSG_PRESS_JUMP"}, std::pair{1022.f, "MSG_PRESS_KICK"}}) {
        rec.clear();
        down(1, x, 80);
        up(1, x, 80);
        EXPECT_EQ(rec.names(), Heard{name});
        EXPECT_EQ(rec.senders().front(), stick);
        EXPECT_FALSE(stickShown());
        EXPECT_EQ(stick->getStickCentre(), Vec2(568, 320));
    }
}

TEST_F(Stick, SlidingTenLeftPressesOnEveryMoveAndLiftingReleases) {
    down(1, 400, 300);
    EXPECT_TRUE(stickShown());
    EXPECT_EQ(stick->getStickCentre(), Vec2(400, 300));
    EXPECT_TRUE(rec.empty());  // the centre itself is no direction
    move(1, 395, 300);
    move(1, 390, 300);
    // The same direction is posted again on each move, with no check for a change, so whoever
    // listens must cope with repeated presses.
    EXPECT_EQ(rec.names(), (Heard{"MSG_PRESS_LEFT", "MSG_PRESS_LEFT"}));
    EXPECT_EQ(stick->getThumb()->getPosition(), Vec2(380, 300));  // snapped to the left edge
    // The velocity follows the finger, not the snapped thumb: ten points left give -0.5 while the
    // thumb is drawn 20 points out.
    EXPECT_NEAR(stick->getVelocity().x, -0.5f, 1e-5);
    up(1, 390, 300);
    EXPECT_EQ(rec.names().back(), "MSG_UNPRESS_LEFT");
    // Two presses and a single release: the release is not repeated to match the number of
    // presses.
    EXPECT_EQ(rec.size(), 3u);
    EXPECT_FALSE(stickShown());
    EXPECT_FALSE(stick->getIsActive());
}

TEST_F(Stick, ASwipeOutOfReachKeepsItsDirectionUntilTheNextTap) {
    down(1, 400, 300);
    move(1, 390, 300);
    move(1, 340, 300);  // 60 points out: ignored
    up(1, 340, 300);    // lifted out of reach: no release, the hero walks on
    EXPECT_EQ(rec.names(), Heard{"MSG_PRESS_LEFT"});
    // Directions are numbered 1 right, 2 left, 3 up and 4 down, with 0 for none; the table in
    // SectorsByOffsetFromTheCentre shows all four.
    EXPECT_EQ(stick->getPressedDirection(), 2);
    // A tap anywhere starts a new stick on the spot, presses nothing and releases the old swipe.
    down(2, 700, 200);
    up(2, 700, 200);
    EXPECT_EQ(rec.names(), (Heard{"MSG_PRESS_LEFT", "MSG_UNPRESS_LEFT"}));
    EXPECT_EQ(stick->getPressedDirection(), 0);
}

// The second move is at offset (-5, 10) from the centre, steep enough to count as up. The lift at
// offset (1, 2) is within reach and releases just the direction last pressed, so left gets no
// release of its own and a listener has to let up replace it.
TEST_F(Stick, ChangingSectorPressesTheNewDirectionWithoutReleasingTheOld) {
    down(1, 400, 300);
    move(1, 390, 300);
    move(1, 395, 310);
    up(1, 401, 302);
    EXPECT_EQ(rec.names(), (Heard{"MSG_PRESS_LEFT", "MSG_PRESS_UP", "MSG_UNPRESS_UP"}));
}

// A direction needs the offset to lie clearly nearer one axis: (3, 9) is up and (-12, -5) is left,
// while the exact diagonals (10, 10) and (-7, 7) post nothing. In a sector the thumb snaps to 20
// points along the axis; on a diagonal it stays under the finger.
TEST_F(Stick, SectorsByOffsetFromTheCentre) {
    struct Case {
        Vec2 offset;
        const char* posted;  // nullptr: nothing
        int direction;       // kept from before when nothing is posted
        Vec2 thumb;          // relative to the centre
    } cases[] = {
        {{0, 10}, "MSG_PRESS_UP", 3, {0, 20}},
        {{0, -10}, "MSG_PRESS_DOWN", 4, {0, -20}},
        {{-10, 0}, "MSG_PRESS_LEFT", 2, {-20, 0}},
        {{10, 0}, "MSG_PRESS_RIGHT", 1, {20, 0}},
        {{3, 9}, "MSG_PRESS_UP", 3, {0, 20}},
        {{-12, -5}, "MSG_PRESS_LEFT", 2, {-20, 0}},
        {{10, 10}, nullptr, 1, {10, 10}},
        {{-7, 7}, nullptr, 1, {-7, 7}},
        {{0, 0}, nullptr, 1, {0, 0}},
        // Held at full reach straight along an axis: still that direction.
        {{35, 0}, "MSG_PRESS_RIGHT", 1, {20, 0}},
        {{0, -30}, "MSG_PRESS_DOWN", 4, {0, -20}},
    };
    const Vec2 c(500, 300);
    for (const Case& k : cases) {
        // The table drives the stick's own methods without touches. Each row starts with a fresh
        // centre and a press of right, so a row that posts nothing must still show direction 1,
        // and the cleared recorder holds only what the row's offset caused.
        stick->updatePoints(c);
        stick->updateVelocity(c + Vec2(10, 0));  // start from a known press of right
        rec.clear();
        stick->updateVelocity(c + k.offset);
        EXPECT_EQ(rec.names(), k.posted ? Heard{k.posted} : Heard{}) << k.offset.x << "," << k.offset.y;
        EXPECT_EQ(stick->getPressedDirection(), k.direction) << k.offset.x << "," << k.offset.y;
        EXPECT_NEAR(stick->getThumb()->getPositionX() - c.x, k.thumb.x, 1e-3) << k.offset.x << "," << k.offset.y;
        EXPECT_NEAR(stick->getThumb()->getPositionY() - c.y, k.thumb.y, 1e-3) << k.offset.x << "," << k.offset.y;
        // Length is limited to 1. At the scale of the ten-point slide, where 20 points make 1, the
        // row with offset 35 would otherwise give 1.75. The small margin allows for float
        // rounding.
        EXPECT_LE(stick->getVelocity().length(), 1.f + 1e-5f);
    }
}

TEST_F(Stick, AResetWhilePressedReleasesAndKeepsTheStickShown) {
    down(1, 400, 300);
    move(1, 410, 300);
    // The finger is still down here, so the reset puts the thumb and velocity back to rest but
    // must leave the stick visible and active for the moves that may follow.
    NotificationCenter::instance().post("MSG_RESET_JOYSTICK", nullptr);
    EXPECT_EQ(rec.names(), (Heard{"MSG_PRESS_RIGHT", "MSG_UNPRESS_RIGHT"}));
    EXPECT_TRUE(stickShown());
    EXPECT_TRUE(stick->getIsActive());
    EXPECT_EQ(stick->getThumb()->getPosition(), Vec2(400, 300));
    EXPECT_EQ(stick->getVelocity(), Vec2(0, 0));
    // With nothing pressed a reset posts nothing.
    rec.clear();
    // Called directly this time, with the direction already let go by the posted reset: a second
    // release would be one too many.
    stick->resetJoystick();
    EXPECT_TRUE(rec.empty());
}

TEST_F(Stick, ASecondFingerAwayFromTheButtonsMovesTheCentre) {
    down(1, 400, 300);
    move(1, 390, 300);
    // The stick does not belong to the first finger. A later touch that misses the buttons takes
    // the centre with it, even while the first finger still holds a direction.
    down(2, 700, 200);
    EXPECT_EQ(stick->getStickCentre(), Vec2(700, 200));
    EXPECT_EQ(stick->getBackground()->getPosition(), Vec2(700, 200));
    // A second finger on the jump button jumps and leaves the stick where it is.
    down(3, 852, 80);
    EXPECT_EQ(rec.count("MSG_PRESS_JUMP"), 1);
    EXPECT_EQ(stick->getStickCentre(), Vec2(700, 200));
    up(3, 852, 80);
    EXPECT_TRUE(stickShown());  // a lift on a button does not hide the stick
}

TEST_F(Stick, ACancelledTouchReleasesTheDirection) {
    down(1, 400, 300);
    move(1, 400, 290);
    // A cancel, such as the system taking the touches away, has to end like a lift; otherwise the
    // hero would keep walking with no finger on the glass.
    TouchDispatcher::instance().cancelAllTouches();
    EXPECT_EQ(rec.names(), (Heard{"MSG_PRESS_DOWN", "MSG_UNPRESS_DOWN"}));
    EXPECT_FALSE(stickShown());
}

TEST_F(Stick, MissingPicturesLeaveAWorkingStick) {
    fs::remove(root / "btnJump.png");
    fs::remove(root / "Gfx/joystick_thumb.png");
    // Without the purge the deleted pictures could still come from memory, and the test would not
    // exercise the missing files.
    Utils::sharedUtils()->purgeMem();
    hud::observeControls(rec);  // the purge emptied the bus
    SwipeJoystick* bare = SwipeJoystick::create(JOYPOS_LEFT, 150);
    ASSERT_NE(bare, nullptr);
    // The first stick must leave the scene, or it would answer the same touches and each message
    // would be posted twice.
    stick->removeFromParent();
    stick = bare;
    scene->addChild(bare);
    down(1, 400, 300);
    move(1, 410, 300);
    up(1, 410, 300);
    EXPECT_EQ(rec.names(), (Heard{"MSG_PRESS_RIGHT", "MSG_UNPRESS_RIGHT"}));
}

// ---- keyboard and game controllers ----

namespace {

// Fixture for keys and pads: a real map and hero receive the posted messages, so a test can check
// the message list as well as the hero's status and position. The controls are left out of the
// set-up and created by start().
struct Keys : ::testing::Test {
    test::TempDir root{"keys"};
    HeadlessApp app;
    Scene* scene = nullptr;
    MapManager* map = nullptr;
    Hero* hero = nullptr;
    TAKeyControls* keys = nullptr;
    test::BusRecorder rec;
    static constexpr float kFloorY = 76;

    void SetUp() override {
        hud::fillRoot(root, true);
        // Settings go to a file in the temporary folder, so bindings written by a test do not
        // touch the player's real file.
        SettingsStore::instance().setFilePath((root / "settings.txt").string());
        Utils::sharedUtils()->purgeMem();
        // The flag lives in a shared object and could be left set by an earlier test, which would
        // hold the hero still.
        Utils::sharedUtils()->isFrozen = false;
        scene = Scene::create();
        Director::instance().runWithScene(scene);
        Layer* layer = Layer::create();
        scene->addChild(layer);
        map = MapManager::create();
        ASSERT_TRUE(map->loadLevel("world.tmx"));
        layer->addChild(map, -10);
        hero = Hero::create(layer, 0, 0, map);
        ASSERT_NE(hero, nullptr);
        hud::observeControls(rec);
    }
    // Closing the store comes before the path is put back, so that this test's settings stay with
    // the temporary file.
    void TearDown() override {
        NotificationCenter::instance().removeAll();
        SettingsStore::instance().close();
        SettingsStore::instance().setFilePath((shell::dataDir() / "settings.txt").string());
    }
    // Creating the controls reads the key and pad bindings, so a test that changes the settings
    // has to do so before this call.
    void start() {
        keys = TAKeyControls::create();
        ASSERT_NE(keys, nullptr);
        scene->addChild(keys, 10);
    }
    // Only x is taken from the tile; the row 6 does not matter because y is set to the floor. The
    // one frame lets the hero settle before the test reads his status.
    void standAt(int col) {
        hero->setPosition(map->getPositionForIJ(PointIJ{col, 6}).x, kFloorY);
        step();
    }
    void step(int n = 1) { app.stepFrames(n); }
    // Passing repeat as true imitates the event a system sends again and again while a key stays
    // down.
    static void key(Key k, bool pressed, bool repeat = false) {
        InputEvents::instance().dispatchKey(KeyEvent{k, pressed, repeat, 0});
    }
    static void tap(Key k) {
        key(k, true);
        key(k, false);
    }
    // The pad number matters where two devices are held at once: a disconnect lets go of what that
    // one pad was holding.
    static void button(GamepadButton b, bool down, int pad = 0) {
        GamepadEvent e;
        e.type = down ? GamepadEvent::Type::ButtonDown : GamepadEvent::Type::ButtonUp;
        e.pad = pad;
        e.button = b;
        InputEvents::instance().dispatchGamepad(e);
    }
    static void axis(GamepadAxis a, float v, int pad = 0) {
        GamepadEvent e;
        e.type = GamepadEvent::Type::Axis;
        e.pad = pad;
        e.axis = a;
        e.value = v;
        InputEvents::instance().dispatchGamepad(e);
    }
    float x() const { return hero->getPositionX(); }
};

}  // namespace

TEST_F(Keys, ArrowsAndLettersWalkTheHeroAndAHeldKeyKeepsWalking) {
    start();
    for (auto [right, left] : {std::pair{Key::Right, Key::Left}, std::pair{Key::D, Key::A}}) {
        standAt(6);
        // Cleared after the hero is placed, so the list checked at the end of the pass covers one
        // pair of keys and not the pass before.
        rec.clear();
        const float x0 = x();
        key(right, true);
        key(right, true, true);  // the system's repeats change nothing
        step(10);
        EXPECT_EQ(hero->status, MS_RIGHT);
        // The hero walks two points a frame: ten frames right make 20, and the five frames left
        // further down take back 10.
        EXPECT_FLOAT_EQ(x(), x0 + 20);
        key(right, false);
        step(5);
        EXPECT_EQ(hero->status, MS_STAY);
        EXPECT_FLOAT_EQ(x(), x0 + 20);
        key(left, true);
        step(5);
        EXPECT_FLOAT_EQ(x(), x0 + 10);
        key(left, false);
        // Four messages for the whole pass: the repeated key-down added no second press, unlike
        // the touch stick, which posts on every move.
        EXPECT_EQ(rec.names(), (Heard{"MSG_PRESS_RIGHT", "MSG_UNPRESS_RIGHT", "MSG_PRESS_LEFT", "MSG_UNPRESS_LEFT"}));
        EXPECT_EQ(rec.senders().front(), keys);
    }
}

TEST_F(Keys, ReleasingOneOfTwoDirectionsPressesTheOtherAgain) {
    start();
    standAt(6);
    key(Key::Right, true);
    step(5);
    key(Key::Left, true);  // the later key counts
    step(5);
    EXPECT_EQ(hero->status, MS_LEFT);
    // The order in which keys went down is kept, so lifting left falls back to right. A press of
    // right is posted in place of a release of left, which is why the hero goes from MS_LEFT to
    // MS_RIGHT directly.
    key(Key::Left, false);  // right is still held: walk right again, no stop in between
    EXPECT_EQ(hero->status, MS_RIGHT);
    key(Key::Right, false);
    EXPECT_EQ(hero->status, MS_STAY);
    EXPECT_EQ(rec.names(), (Heard{"MSG_PRESS_RIGHT", "MSG_PRESS_LEFT", "MSG_PRESS_RIGHT", "MSG_UNPRESS_RIGHT"}));

    // Releasing a direction that is not in force changes nothing; two keys of one direction
    // hold it until both are up.
    rec.clear();
    key(Key::Left, true);
    key(Key::Up, true);
    // Up went down later and is in force, so letting go of left is silent. It must still be
    // forgotten, or lifting up would bring it back.
    key(Key::Left, false);
    EXPECT_EQ(rec.names(), (Heard{"MSG_PRESS_LEFT", "MSG_PRESS_UP"}));
    key(Key::Up, false);
    rec.clear();
    key(Key::Left, true);
    key(Key::A, true);
    // The letter still holds left. Neither its own press nor this lift posts anything; the release
    // comes when the last of the two keys is up.
    key(Key::Left, false);
    EXPECT_TRUE(rec.names() == Heard{"MSG_PRESS_LEFT"});
    key(Key::A, false);
    EXPECT_EQ(rec.names().back(), "MSG_UNPRESS_LEFT");
}

TEST_F(Keys, SpaceJumpsAndTheKickKeyKicks) {
    start();
    standAt(6);
    tap(Key::Space);
    EXPECT_EQ(hero->status, MS_JUMP);
    // Sixty frames are enough for the jump to end, so the kick that follows starts from a standing
    // hero.
    step(60);
    EXPECT_EQ(hero->status, MS_STAY);
    tap(Key::X);
    EXPECT_EQ(rec.names(), (Heard{"MSG_PRESS_JUMP", "MSG_PRESS_KICK"}));  // never a release of jump
}

TEST_F(Keys, UpAndDownClimbTheStair) {
    start();
    // Column 4 of the test level has the stair; at column 6, used by the walking tests, there is
    // plain floor.
    standAt(4);
    key(Key::Up, true);
    EXPECT_EQ(hero->status, MS_UP);
    step(10);
    // Climbing goes three points a frame, so ten frames make 30. Letting go on the stair leaves
    // the hero hanging there in MS_STAY_STAIR instead of MS_STAY.
    EXPECT_FLOAT_EQ(hero->getPositionY(), kFloorY + 30);
    key(Key::Up, false);
    EXPECT_EQ(hero->status, MS_STAY_STAIR);
    key(Key::S, true);
    EXPECT_EQ(hero->status, MS_DOWN);
    key(Key::S, false);
    EXPECT_EQ(rec.names(), (Heard{"MSG_PRESS_UP", "MSG_UNPRESS_UP", "MSG_PRESS_DOWN", "MSG_UNPRESS_DOWN"}));
}

TEST_F(Keys, AGameControllerWalksJumpsAndClimbs) {
    start();
    standAt(6);
    const float x0 = x();
    button(GamepadButton::DpadRight, true);
    step(5);
    EXPECT_FLOAT_EQ(x(), x0 + 10);
    button(GamepadButton::DpadRight, false);
    EXPECT_EQ(hero->status, MS_STAY);

    // The left stick: a lean presses, a small wobble back does not let go, the centre releases.
    axis(GamepadAxis::LeftX, -0.8f);
    axis(GamepadAxis::LeftX, -0.4f);
    step(5);
    EXPECT_EQ(hero->status, MS_LEFT);
    // Five frames back at two points each undo the ten points walked with the pad's cross, so he
    // stands at his starting x again.
    EXPECT_FLOAT_EQ(x(), x0);
    axis(GamepadAxis::LeftX, 0.1f);
    EXPECT_EQ(hero->status, MS_STAY);
    // Flicked across from left to right: no stop in between.
    rec.clear();
    axis(GamepadAxis::LeftX, -0.9f);
    axis(GamepadAxis::LeftX, 0.9f);
    axis(GamepadAxis::LeftX, 0.f);
    EXPECT_EQ(rec.names(), (Heard{"MSG_PRESS_LEFT", "MSG_PRESS_RIGHT", "MSG_UNPRESS_RIGHT"}));

    button(GamepadButton::A, true);
    EXPECT_EQ(hero->status, MS_JUMP);
    button(GamepadButton::A, false);
    // The jump has to be over before the kick is tested, and the same wait after the kick lets him
    // stand still for the stair.
    step(60);
    rec.clear();
    button(GamepadButton::X, true);
    EXPECT_EQ(rec.names(), Heard{"MSG_PRESS_KICK"});
    step(60);

    standAt(4);
    axis(GamepadAxis::LeftY, -1.f);  // up is negative on the stick
    EXPECT_EQ(hero->status, MS_UP);
    step(10);
    EXPECT_FLOAT_EQ(hero->getPositionY(), kFloorY + 30);
    axis(GamepadAxis::LeftY, 0.f);
    EXPECT_EQ(hero->status, MS_STAY_STAIR);
}

TEST_F(Keys, StartIsTheBackKeyAndAnUnpluggedPadLetsGo) {
    start();
    struct BackCounter : Ref {
        int n = 0;
    } back;
    // The handler captures the local counter by reference and is registered under its address, so
    // it is removed below before the counter goes out of scope.
    InputEvents::instance().addBackKeyHandler(&back, [&] { ++back.n; });
    button(GamepadButton::Start, true);
    EXPECT_EQ(back.n, 1);
    InputEvents::instance().removeHandlers(&back);

    key(Key::Right, true);
    // Pad 3's left went down after the keyboard's right and is in force. When that pad
    // disconnects, only its own holds are dropped, which leaves right and posts it again.
    button(GamepadButton::DpadLeft, true, 3);
    GamepadEvent gone;
    gone.type = GamepadEvent::Type::Disconnected;
    gone.pad = 3;
    rec.clear();
    InputEvents::instance().dispatchGamepad(gone);
    EXPECT_EQ(rec.names(), Heard{"MSG_PRESS_RIGHT"});  // the keyboard's right is back in force
    EXPECT_EQ(keys->getPressedDirection(), 1);
}

TEST_F(Keys, AResetLetsGoOfEverythingWithoutPosting) {
    start();
    key(Key::Right, true);
    rec.clear();
    // The touch stick answers the same message with a release. The keys forget what is held and
    // stay silent, so the later key-up finds nothing to let go of.
    NotificationCenter::instance().post("MSG_RESET_JOYSTICK", nullptr);
    EXPECT_EQ(keys->getPressedDirection(), 0);
    key(Key::Right, false);  // already let go
    EXPECT_TRUE(rec.empty());
}

TEST_F(Keys, BindingsComeFromTheSettingsAndBadNamesAreSkipped) {
    SettingsStore& s = SettingsStore::instance();
    // The list is split at commas with blanks around names ignored. One good name is enough to
    // replace the default, so J jumps and Space no longer does.
    s.setString("keys.jump", "J, Nonsense");
    s.setString("keys.kick", "Bogus");  // nothing usable: the default stays
    s.setString("pad.jump", "Y");
    start();
    tap(Key::Space);
    tap(Key::J);
    tap(Key::X);
    button(GamepadButton::A, true);
    button(GamepadButton::Y, true);
    // Five inputs give three messages: Space and the pad's A lost their bindings, J and Y are the
    // new jumps, and X still kicks because its setting held no usable name.
    EXPECT_EQ(rec.names(), (Heard{"MSG_PRESS_JUMP", "MSG_PRESS_KICK", "MSG_PRESS_JUMP"}));
    // What the player wrote stays; what was missing is written with its default.
    EXPECT_EQ(s.getString("keys.kick"), "Bogus");
    EXPECT_EQ(s.getString("keys.left"), "Left,A");
    // The defaults must reach the file as well as the store, so that the player finds every
    // binding there to edit.
    std::ifstream file(root / "settings.txt");
    std::string text((std::istreambuf_iterator<char>(file)), {});
    EXPECT_NE(text.find("\"keys.up\" = \"Up,W\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"pad.pause\" = \"Start\""), std::string::npos) << text;
}
