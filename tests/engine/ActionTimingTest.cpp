// Action and timer timing at exactly 1/60 s per frame, and the global pause.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/platform/HeadlessApp.h"

using namespace eng;

namespace {
// Pins the exact frame on which actions and timers move, fire and end when every app step lasts
// 1/60 s. The fixture runs a scene with one node, and step() advances the app while counting
// frames. Callbacks store that count, so the expected lists are frame numbers: seconds times 60.
// Most checks therefore sit on the last frame before an event, on the event itself, or well after
// it to catch a second firing.
struct Timing : ::testing::Test {
    HeadlessApp app;
    Scene* scene = nullptr;
    // Not retained: the scene's child list keeps the node alive, so a test that removes it must
    // hold its own reference.
    Node* node = nullptr;
    int frame = 0;
    void SetUp() override {
        scene = Scene::create();
        Director::instance().runWithScene(scene);
        node = Node::create();
        scene->addChild(node);
    }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            // Counted before the app steps, so a callback run in the first frame records 1, not 0.
            ++frame;
            app.step();
        }
    }
};
}  // namespace

TEST_F(Timing, AMoveEndsExactlyAtItsTargetOnItsLastFrame) {
    node->setPosition(10, 20);
    node->runAction(MoveTo::create(0.3, Vec2(100.3f, -7.7f)));
    // 17 frames are 0.283 s, just short of the 0.3 s move.
    step(17);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    EXPECT_NE(node->getPosition(), Vec2(100.3f, -7.7f));
    step();  // frame 18 = 0.3 s
    // The comparison is exact: adding up 18 steps of 1/60 s may neither leave the node a rounding
    // error short nor cost a nineteenth frame.
    EXPECT_EQ(node->getPosition(), Vec2(100.3f, -7.7f));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(Timing, ASequenceCarriesEachActionsOvershootAndFiresItsCallOnce) {
    std::vector<int> calls;
    // The parts add up to 0.4 + 0.3 + 3.0 = 3.7 s, so the call is due on frame 222.
    node->runAction(Sequence::create(DelayTime::create(0.4), MoveBy::create(0.3, Vec2(30, 0)), DelayTime::create(3.0),
                                     CallFunc::create([&] { calls.push_back(frame); })));
    step(24);
    EXPECT_FLOAT_EQ(node->getPositionX(), 0.f);  // the 0.4 s delay takes exactly 24 frames
    step();
    // Frame 25 is the first of the move's 18 frames, so it covers 30/18 of a unit.
    EXPECT_FLOAT_EQ(node->getPositionX(), 30.f / 18.f);
    // This ends at frame 325, long after 222, so a repeated call would show up in the list.
    step(300);
    EXPECT_EQ(calls, std::vector<int>{222});
    EXPECT_FLOAT_EQ(node->getPositionX(), 30.f);
}

TEST_F(Timing, RepeatsAndFrameCountsOfNestedActions) {
    struct Case {
        const char* what;
        // A plain function pointer, so the factories capture nothing and get the list and the
        // counter as arguments. The callbacks they build refer to the test's own variables, which
        // outlive the factory call.
        Action* (*make)(std::vector<int>& hits, int& frame);
        std::vector<int> expected;
    };
    // clang-format off
    const Case cases[] = {
        {"repeat of delay+call fires every 12 frames",
         [](std::vector<int>& h, int& f) -> Action* {
             // 0.2 s is 12 frames; the third round ends on frame 36, and the remaining 24 frames
             // show that no fourth follows.
             return Repeat::create(Sequence::create(DelayTime::create(0.2), CallFunc::create([&] { h.push_back(f); })), 3);
         },
         {12, 24, 36}},
        {"repeat forever of a 0.1 s round",
         [](std::vector<int>& h, int& f) -> Action* {
             // A round is 6 frames, so 60 frames hold exactly 10 of them with no drift.
             return RepeatForever::create(
                 Sequence::create(DelayTime::create(0.1), CallFunc::create([&] { h.push_back(f); })));
         },
         {6, 12, 18, 24, 30, 36, 42, 48, 54, 60}},
        {"spawn ends with its longest action",
         [](std::vector<int>& h, int& f) -> Action* {
             // The longer delay decides: 0.25 s is 15 frames, while the shorter one is over after
             // 6.
             return Sequence::create(Spawn::create(DelayTime::create(0.1), DelayTime::create(0.25)),
                                     CallFunc::create([&] { h.push_back(f); }));
         },
         {15}},
        {"instants take no time: a round of flip, delay, flip, delay lasts exactly its delays",
         [](std::vector<int>& h, int& f) -> Action* {
             // Two rounds of 0.4 s make 48 frames. If each of the four flips cost a frame, the
             // call would come on 52.
             Action* round = Sequence::create(FlipY::create(true), DelayTime::create(0.2), FlipY::create(false),
                                              DelayTime::create(0.2));
             return Sequence::create(Repeat::create(round, 2), CallFunc::create([&] { h.push_back(f); }));
         },
         {48}},
        {"a call before a delay leaves the delay the whole frame",
         [](std::vector<int>& h, int& f) -> Action* {
             return Sequence::create(CallFunc::create([] {}), DelayTime::create(0.4),
                                     CallFunc::create([&] { h.push_back(f); }));
         },
         {24}},
        {"an instant call at the start runs on the first frame",
         [](std::vector<int>& h, int& f) -> Action* { return CallFunc::create([&] { h.push_back(f); }); },
         {1}},
    };
    // clang-format on
    for (const Case& c : cases) {
        std::vector<int> hits;
        // Expected frames count from the start of each case, not from the start of the test.
        frame = 0;
        // The repeat-forever case is still running when its round ends and refers to that round's
        // list, which is gone by now. It must be stopped before the next frame.
        node->stopAllActions();
        node->runAction(c.make(hits, frame));
        step(60);
        EXPECT_EQ(hits, c.expected) << c.what;
    }
}

TEST_F(Timing, ReversedActionsUndoTheirOriginals) {
    Action* there = MoveBy::create(0.5, Vec2(40, -20));
    Action* back = there->reverse();
    ASSERT_NE(back, nullptr);
    node->runAction(Sequence::create(there, back));
    // Each half lasts 0.5 s, so frame 30 is the turning point and frame 60 the return.
    step(30);
    EXPECT_EQ(node->getPosition(), Vec2(40, -20));
    step(30);
    EXPECT_EQ(node->getPosition(), Vec2(0, 0));

    node->setOpacity(255);
    Action* fade = FadeOut::create(0.2);
    node->runAction(Sequence::create(fade, fade->reverse()));
    step(12);
    EXPECT_EQ(node->getOpacity(), 0);
    step(12);
    EXPECT_EQ(node->getOpacity(), 255);
    // A MoveTo knows only its target, not where it came from, so it has no reverse and gives null.
    EXPECT_EQ(MoveTo::create(1, Vec2())->reverse(), nullptr);
}

TEST_F(Timing, StopByTagAndStopAll) {
    Action* a = node->runAction(MoveBy::create(1, Vec2(60, 0)));
    a->setTag(7);
    node->runAction(ScaleTo::create(1, 2.f));
    step(6);
    EXPECT_EQ(node->getActionByTag(7), a);
    node->stopActionByTag(7);
    // The action is gone at once, without a frame in between.
    EXPECT_EQ(node->getActionByTag(7), nullptr);
    float x = node->getPositionX();
    step(6);
    EXPECT_FLOAT_EQ(node->getPositionX(), x);
    // After 6 frames the scale would be 1.1 and after 12 it is 1.2, so this proves that scaling
    // went on after the move was stopped.
    EXPECT_GT(node->getScaleX(), 1.1f);
    node->stopAllActions();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(Timing, ACallThatRemovesItsNodeEndsTheSequence) {
    // Removal drops the scene's reference. Without this one the node could be freed before the
    // checks below read it.
    node->retain();
    int after = 0;
    node->runAction(Sequence::create(CallFunc::create([this] { node->removeFromParent(true); }),
                                     CallFunc::create([&] { ++after; }), Hide::create()));
    step(3);
    EXPECT_EQ(after, 0);
    // Still visible, so the Hide at the end of the sequence did not run either.
    EXPECT_TRUE(node->isVisible());
    node->release();
}

TEST_F(Timing, TimersKeepIntervalDelayAndRepeat) {
    std::vector<int> fired;
    // The numbers are interval, repeats and first delay. Two repeats mean three firings in all.
    node->schedule(
        "t", [&](double) { fired.push_back(frame); }, 0.25, 2, 0.5);  // at 0.5, 0.75, 1.0
    std::vector<int> once;
    node->scheduleOnce(
        "o", [&](double) { once.push_back(frame); }, 0.4);
    int every = 0;
    node->schedule("e", [&](double) { ++every; });
    // Two seconds, twice what the timer needs, so a fourth firing on frame 75 would be noticed.
    step(120);
    EXPECT_EQ(fired, (std::vector<int>{30, 45, 60}));
    EXPECT_EQ(once, std::vector<int>{24});
    EXPECT_EQ(every, 120);
    // A timer that has used up its repeats removes itself; one without a limit stays.
    EXPECT_FALSE(node->isScheduled("t"));
    EXPECT_TRUE(node->isScheduled("e"));
}

TEST_F(Timing, ATimerCanUnscheduleItselfAndItsNeighbours) {
    int a = 0, b = 0;
    // The timer changes the list of timers while it is being called from it. It was scheduled
    // first, so its neighbour is removed before its own first turn.
    node->schedule("a", [&](double) {
        ++a;
        node->unschedule("a");
        node->unschedule("b");
    });
    node->schedule("b", [&](double) { ++b; });
    step(5);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
}

TEST_F(Timing, GlobalPauseStopsUpdatesTimersAndActionsButNotDrawing) {
    struct Counter : Node {
        int updates = 0, draws = 0;
        void update(double) override { ++updates; }
        void draw(Renderer&, const Affine&, float) override { ++draws; }
    };
    auto* c = new Counter();
    // The pool takes over the reference from new, so the node must join the scene before the pool
    // is emptied.
    c->autorelease();
    scene->addChild(c);
    c->scheduleUpdate();
    int timer = 0;
    c->schedule("t", [&](double) { ++timer; });
    c->runAction(MoveBy::create(1, Vec2(60, 0)));
    step(10);
    Director::instance().pause();
    step(50);
    EXPECT_EQ(c->updates, 10);
    EXPECT_EQ(timer, 10);
    EXPECT_FLOAT_EQ(c->getPositionX(), 10.f);
    // 10 frames before the pause and 50 during it: all were drawn.
    EXPECT_EQ(c->draws, 60);
    Director::instance().resume();
    step(50);
    EXPECT_EQ(c->updates, 60);
    // 60 running frames out of 110 finish the one-second move, so the paused time is not made up.
    EXPECT_FLOAT_EQ(c->getPositionX(), 60.f);
}

TEST_F(Timing, APausedNodeWaitsWhileOthersRun) {
    Node* other = Node::create();
    scene->addChild(other);
    node->runAction(MoveBy::create(1, Vec2(60, 0)));
    other->runAction(MoveBy::create(1, Vec2(60, 0)));
    // Paused before its action has had a single frame, so it must stay at 0.
    node->pause();
    step(30);
    EXPECT_FLOAT_EQ(node->getPositionX(), 0.f);
    EXPECT_FLOAT_EQ(other->getPositionX(), 30.f);
    node->resume();
    step(30);
    // Only the 30 frames after resuming count, although 60 have passed since the action was
    // started.
    EXPECT_FLOAT_EQ(node->getPositionX(), 30.f);
}
