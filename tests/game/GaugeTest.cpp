// The bar gauges: the shown part of the bar follows the power, which drains by itself per frame.
#include <gtest/gtest.h>

#include <vector>

#include "FixtureRoot.h"
#include "hud/CBattery.h"
#include "support/TempDir.h"
#include "engine/core/Director.h"
#include "engine/core/Files.h"
#include "engine/platform/HeadlessApp.h"

using namespace eng;

// Runs two gauges in a headless scene. The first has a drain of 0, so a frame can pass without
// changing the power that was set; the second loses 1 per frame until it is empty.
TEST(Gauge, TheBarShowsThePowerAndDrainsPerFrame) {
    HeadlessApp app;
    test::TempDir root("gauge");
    root.copyFiles(fixtures::dir() / "hero", {"life.png", "liframe.png"});
    ASSERT_TRUE(Files::instance().setRoot(root.string()));
    Scene* scene = Scene::create();
    Director::instance().runWithScene(scene);

    CBattery* life = CBattery::create("life", "liframe", 100, 0);  // the bar picture is 100 wide
    ASSERT_NE(life, nullptr);
    scene->addChild(life);
    struct Case {
        float set;
        float power, shown;
    };
    // The order matters, because one gauge goes through all the cases: 120 is above the maximum of
    // 100 and is ignored, so the -10 of the case before it is still the power. A negative power is
    // kept as it is, but the bar's width stops at 0.
    const Case cases[] = {{50, 50, 50}, {0, 0, 0}, {-10, -10, 0}, {120, -10, 0}, {100, 100, 100}};
    for (const Case& c : cases) {
        life->setCurrentPower(c.set);
        app.step();
        EXPECT_FLOAT_EQ(life->getBatteryPower(), c.power) << "set " << c.set;
        EXPECT_FLOAT_EQ(life->getScale()->getTextureRect().size.width, c.shown) << "set " << c.set;
    }
    EXPECT_FLOAT_EQ(life->getScale()->getPositionX(), 22);  // beside the frame

    CBattery* draining = CBattery::create("life", "liframe", 100, 1);
    scene->addChild(draining);
    draining->setCurrentPower(3);
    std::vector<float> shown;
    for (int i = 0; i < 5; ++i) {
        app.step();
        shown.push_back(draining->getScale()->getTextureRect().size.width);
    }
    // The first frame still shows the full 3, and the drain appears from the second on.
    EXPECT_EQ(shown, (std::vector<float>{3, 2, 1, 0, 0}));
    // Five frames at 1 each would take 3 down to -2; the drain stops at 0 instead.
    EXPECT_FLOAT_EQ(draining->getBatteryPower(), 0);
}
