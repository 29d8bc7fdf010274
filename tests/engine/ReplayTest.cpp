// Replays: the text format, playing events back on their frames, and recording what arrives.
#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/input/Replay.h"
#include "engine/input/Touch.h"
#include "engine/platform/HeadlessApp.h"

using namespace eng;

namespace {
// Checks Replay as a reader, a player and a recorder of input events. A line of the text holds a
// frame number, an event name and that event's arguments, with frames in rising order. The first
// test parses this sample with an end mark added, writes it out again and then tries malformed
// lines and files. The second plays it frame by frame into a headless app while another Replay
// records, and the two must serialise to the same text.
const char* kReplay = R"(# tumblekin replay 1
3 touch-began 0 100.5 200
4 touch-moved 0 140 200
4 key-down Space
5 touch-ended 0 140 200
6 back
7 pad-down 0 DpadLeft
8 pad-axis 1 LeftX -0.5
9 key-up Space
)";
}  // namespace

TEST(Replays, TheTextRoundTripsAndBrokenLinesSayWhere) {
    std::string error;
    // The sample's eight inputs and the added end mark make nine events; the # line isn't counted.
    auto r = Replay::parse(std::string(kReplay) + "12 end\n", &error);
    ASSERT_TRUE(r.has_value()) << error;
    ASSERT_EQ(r->events().size(), 9u);
    // The point is made from the last two numbers of "touch-began 0 100.5 200".
    EXPECT_EQ(r->events()[0].point, Vec2(100.5f, 200));
    EXPECT_EQ(r->events()[2].key, Key::Space);
    EXPECT_EQ(r->events()[6].axis, GamepadAxis::LeftX);
    // The closing mark stretches the run past the last input, and plays as nothing.
    EXPECT_EQ(r->events()[8].kind, ReplayEvent::Kind::End);
    // The last input is on frame 9, so the 12 can only come from the end mark.
    EXPECT_EQ(r->lastFrame(), 12u);
    auto again = Replay::parse(r->serialise(), &error);
    ASSERT_TRUE(again.has_value()) << error;
    // The two written forms are compared with each other, not with the sample, whose spacing,
    // comment or number spelling needn't survive.
    EXPECT_EQ(again->serialise(), r->serialise());

    // clang-format off
    const std::pair<const char*, const char*> broken[] = {
        {"0 back", "line 1: the frame must be a whole number"},
        {"5 back\n3 back", "line 2: frames must not go down"},
        {"1 touch-began 0 10", "line 1: touch-began wants"},
        {"1 key-down Hyperspace", "line 1: unknown key 'Hyperspace'"},
        {"1 fly", "line 1: unknown event 'fly'"},
        {"1 pad-axis 0 LeftX 7", "line 1: pad-axis wants"},
        {"x back", "line 1: the frame must be"},
        {"2.5 back", "line 1: the frame must be"},
        {"3 end now", "line 1: end takes nothing"},
        {"nan back", "line 1: the frame must be"},
        {"inf back", "line 1: the frame must be"},
        {"1e300 back", "line 1: the frame must be"},
        {"1 touch-began nan 10 10", "line 1: touch-began wants"},
        {"1 touch-began 0 1e300 10", "line 1: touch-began wants"},
        {"1 touch-cancelled 0.5", "line 1: touch-cancelled wants"},
        {"1 pad-down nan A", "line 1: pad-down wants"},
    };
    // clang-format on
    for (const auto& [text, expect] : broken) {
        // The string is reused between cases; without clearing, an earlier message could satisfy
        // the search below.
        error.clear();
        EXPECT_FALSE(Replay::parse(text, &error).has_value()) << text;
        EXPECT_NE(error.find(expect), std::string::npos) << text << " -> " << error;
    }
    EXPECT_FALSE(Replay::loadFile("/nonexistent/replay.txt", &error).has_value());
    // Sized before it is read: an endless device is refused at once.
    EXPECT_FALSE(Replay::loadFile("/dev/zero", &error).has_value());
    EXPECT_NE(error.find("not a plain file"), std::string::npos) << error;
}

TEST(Replays, EventsArriveJustBeforeTheirFrameAndRecordingStampsTheFrameAboutToBeDrawn) {
    HeadlessApp app;
    struct Catcher : Node {
        std::vector<std::string> got;
    };
    auto* catcher = new Catcher();
    // The pool's reference goes at the end of a frame, so the catcher must be in the scene before
    // the first step.
    catcher->autorelease();
    Scene* scene = Scene::create();
    Director::instance().runWithScene(scene);
    scene->addChild(catcher);
    // Only touch begin, touch end and the back key are caught, so the sample's move, key and pad
    // events leave nothing in got.
    OneTouchCallbacks cb;
    cb.began = [catcher](const Touch& t) {
        // The total counts frames already drawn, so one more is the frame about to be drawn: an
        // event for frame 3 arrives when two are done and logs "began@3".
        catcher->got.push_back("began@" + std::to_string(Director::instance().getTotalFrames() + 1));
        (void)t;
        return true;
    };
    cb.ended = [catcher](const Touch&) {
        catcher->got.push_back("ended@" + std::to_string(Director::instance().getTotalFrames() + 1));
    };
    TouchDispatcher::instance().addOneTouchHandler(catcher, 0, true, cb);
    InputEvents::instance().addBackKeyHandler(catcher, [catcher] { catcher->got.push_back("back"); });

    std::string error;
    auto r = Replay::parse(kReplay, &error);
    ASSERT_TRUE(r.has_value());
    Replay recorded;
    recorded.startRecording();
    // Frame numbers continue from the Director's count, and the loop runs one frame past the last
    // event, on 9.
    for (uint64_t f = Director::instance().getTotalFrames() + 1; f <= 10; ++f) {
        // Dispatch must come before the step, or the events would miss the frame they are stamped
        // with.
        r->dispatch(f);
        app.step();
    }
    recorded.stopRecording();
    EXPECT_EQ(catcher->got, (std::vector<std::string>{"began@3", "ended@5", "back"}));
    // What was recorded is what was played.
    EXPECT_EQ(recorded.serialise(), r->serialise());
    // The callbacks hold a plain pointer to the catcher, so they must leave the shared dispatchers
    // before it is destroyed.
    TouchDispatcher::instance().removeHandlers(catcher);
    InputEvents::instance().removeHandlers(catcher);
}
