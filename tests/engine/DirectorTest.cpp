// Scene replacement, the design resolution and the failed-check report.
#include <gtest/gtest.h>

#include "engine/core/Assert.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/platform/HeadlessApp.h"

using namespace eng;

namespace {
// Drives the Director through a headless app, stepping frames by hand and checking what changes
// between them. A scene that counts its own lifetime and its enter and exit calls shows when a
// replacement takes effect. The other tests compare window and design coordinates for several
// window sizes, catch the report of a failed check through a message box handler, and replay the
// random sequence from one seed. The counters are static so that they can still be read once the
// scene that raised them is gone.
struct Tracked : Scene {
    static inline int alive = 0, enters = 0, exits = 0;
    Tracked() {
        ++alive;
        init();
    }
    ~Tracked() override { --alive; }
    void onEnter() override {
        Scene::onEnter();
        ++enters;
    }
    void onExit() override {
        Scene::onExit();
        ++exits;
    }
    void update(double) override {
        // Replaces itself from inside its own update, as a level exit does.
        if (replaceFromUpdate) {
            // Cleared first so that one request makes one replacement. The new scene starts with
            // the flag false, so the swap does not chain.
            replaceFromUpdate = false;
            auto* next = new Tracked();
            next->autorelease();
            Director::instance().replaceScene(next);
            // Reached once replaceScene has returned, while this scene's update is still on the
            // stack. That is why the old scene has to outlive the call.
            stillRanAfterReplace = true;
        }
    }
    bool replaceFromUpdate = false;
    static inline bool stillRanAfterReplace = false;
};
}  // namespace

TEST(Director, ReplacingASceneSwapsAtTheNextFrameAndDestroysTheOldOneSafely) {
    HeadlessApp app;
    auto* first = new Tracked();
    first->autorelease();
    Director::instance().runWithScene(first);
    // Asks for update() on each frame; without it the flag set below would never be looked at.
    first->scheduleUpdate();
    app.step();
    EXPECT_EQ(Tracked::enters, 1);

    first->replaceFromUpdate = true;
    // This step runs the update that asks for the replacement, and the next step carries it out.
    app.step();
    EXPECT_TRUE(Tracked::stillRanAfterReplace);
    EXPECT_EQ(Director::instance().getRunningScene(), first);  // still the old one this frame
    app.step();
    EXPECT_NE(Director::instance().getRunningScene(), first);
    EXPECT_EQ(Tracked::exits, 1);
    // Two scenes were built, so a count of one means the old one was destroyed and the new one is
    // still held.
    EXPECT_EQ(Tracked::alive, 1);
}

TEST(Director, NoBorderScalingFillsTheWindowAndCutsTheOverflowingAxis) {
    struct Case {
        int w, h;
        float scale;
        Rect visible;
    };
    // clang-format off
    const Case cases[] = {
        {1136, 640, 1.f, Rect(0, 0, 1136, 640)},
        {1024, 768, 1.2f, Rect((1136 - 1024 / 1.2f) / 2, 0, 1024 / 1.2f, 640)},  // 4:3 cut left and right
        {2272, 1280, 2.f, Rect(0, 0, 1136, 640)},
        {1136, 320, 1.f, Rect(0, 160, 1136, 320)},  // very wide: top and bottom cut
        {1920, 1080, 1920.f / 1136.f, Rect(0, (640 - 1080 / (1920.f / 1136.f)) / 2, 1136, 1080 / (1920.f / 1136.f))},
        {2560, 1600, 2.5f, Rect((1136 - 1024) / 2.f, 0, 1024, 640)},
    };
    // clang-format on
    for (const Case& c : cases) {
        HeadlessApp app(c.w, c.h);
        Director& d = Director::instance();
        // The larger of the two window-to-design ratios wins. For 1024x768 these are 1024/1136,
        // about 0.90, and 768/640 = 1.2, so the scale is 1.2 and 853.3 of the 1136 design points
        // stay visible across, starting at x = 141.3.
        EXPECT_FLOAT_EQ(d.getScale(), c.scale) << c.w << "x" << c.h;
        EXPECT_EQ(d.getWinSize(), Size(1136, 640));
        Rect v = d.getVisibleRect();
        EXPECT_NEAR(v.origin.x, c.visible.origin.x, 1e-3);
        EXPECT_NEAR(v.origin.y, c.visible.origin.y, 1e-3);
        EXPECT_NEAR(v.size.width, c.visible.size.width, 1e-3);
        EXPECT_NEAR(v.size.height, c.visible.size.height, 1e-3);
        // The window's top-left pixel is the visible rect's top-left corner.
        Vec2 tl = d.convertToDesign(Vec2(0, 0));
        EXPECT_NEAR(tl.x, v.getMinX(), 1e-3);
        // Window y grows downwards and design y upwards, so window row 0 meets the greatest
        // visible y.
        EXPECT_NEAR(tl.y, v.getMaxY(), 1e-3);
        Vec2 mid = d.convertToDesign(Vec2(c.w / 2.f, c.h / 2.f));
        EXPECT_NEAR(mid.x, 568, 1e-3);
        EXPECT_NEAR(mid.y, 320, 1e-3);
    }
    HeadlessApp app(1024, 768);
    Director::instance().setDesignResolution(1136, 640, ResolutionPolicy::ShowAll);
    // ShowAll takes the smaller ratio instead, about 0.90, so the whole design area fits and
    // nothing is cut.
    EXPECT_FLOAT_EQ(Director::instance().getScale(), 1024.f / 1136.f);
    EXPECT_EQ(Director::instance().getVisibleRect(), Rect(0, 0, 1136, 640));
}

TEST(Director, AFailedCheckReportsFileFunctionAndLineAndCarriesOn) {
    resetAsserts();
    std::string title, text;
    setMessageBoxHandler([&](const std::string& t, const std::string& m) {
        title = t;
        text = m;
    });
    // Holds the number of the next line, so the check must stay directly below this one.
    int line = __LINE__ + 1;
    bool ok = ENG_CHECK(1 + 1 == 3);
    // The handler captures the local strings by reference, so it is taken out before they go out
    // of scope.
    setMessageBoxHandler(nullptr);
    EXPECT_FALSE(ok);
    EXPECT_EQ(assertCount(), 1);
    EXPECT_EQ(title, "Assert error");
    EXPECT_EQ(text, std::string(__FILE__) + " function:" + __func__ + " line:" + std::to_string(line));
    EXPECT_EQ(lastAssert().text, text);
    EXPECT_TRUE(ENG_CHECK(true));
    EXPECT_EQ(assertCount(), 1);
}

TEST(Director, TheRandomGeneratorRepeatsForTheSameSeed) {
    seedRandom(42);
    int a[5];
    for (int& v : a) v = randomInt();
    seedRandom(42);
    for (int v : a) EXPECT_EQ(randomInt(), v);
    for (int i = 0; i < 1000; ++i) {
        EXPECT_GE(randomInt(), 0);
        float f = random01();
        EXPECT_GE(f, 0.f);
        EXPECT_LT(f, 1.f);
    }
}
