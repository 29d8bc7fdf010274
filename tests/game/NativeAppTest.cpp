// The Android host's renderer entry: the first call starts the game, later ones only bring the
// GL state back and tell the engine's owners of GPU objects.
#include <gtest/gtest.h>

#include "NativeApp.h"
#include "ShellFixture.h"
#include "menus/Intro.h"
#include "menus/PreIntro.h"
#include "shell/AppDelegate.h"
#include "shell/Utils.h"
#include "support/BusRecorder.h"
#include "engine/core/Director.h"
#include "engine/core/Notifications.h"
#include "engine/platform/HeadlessApp.h"

using namespace eng;

TEST(NativeEntry, TheFirstSurfaceStartsTheGameALaterOneOnlyReloads) {
    HeadlessApp app;
    Director& d = Director::instance();
    NullRenderer renderer;
    auto layer = [] {
        Scene* s = Director::instance().getRunningScene();
        (void)s;
        return shell::mainLayer();
    };
    ASSERT_FALSE(nativeapp::isStarted());
    nativeapp::rendererCreated(1024, 768, &renderer);
    EXPECT_TRUE(nativeapp::isStarted());
    EXPECT_EQ(d.getFrameSize(), Size(1024, 768));
    EXPECT_FLOAT_EQ(d.getScale(), 1.2f);
    for (int i = 0; i < 100; ++i) nativeapp::drawFrame();
    Node* splash = layer();
    ASSERT_NE(dynamic_cast<PreIntro*>(splash), nullptr);

    test::BusRecorder ear;
    ear.observe("event_come_to_foreground");
    nativeapp::enteredBackground();
    EXPECT_TRUE(d.isPaused());
    nativeapp::rendererCreated(768, 1024, &renderer);  // the context came back, turned
    nativeapp::enteredForeground();
    EXPECT_FALSE(d.isPaused());
    EXPECT_EQ(ear.count("event_come_to_foreground"), 1);
    EXPECT_EQ(d.getFrameSize(), Size(768, 1024));
    EXPECT_EQ(layer(), splash);  // the splash was not started again
    for (int i = 0; i < 82; ++i) nativeapp::drawFrame();
    EXPECT_NE(dynamic_cast<Intro*>(layer()), nullptr);  // 180 frames of splash in all
    ear.stop();
    d.setRenderer(&app.renderer());
}

TEST(Lifecycle, ComingBackResumesOnlyWhatGoingAwayPaused) {
    HeadlessApp app;
    Director& d = Director::instance();
    AppDelegate delegate;
    // Paused by the game (its pause menu, or game over) before the app went away.
    d.pause();
    delegate.applicationDidEnterBackground();
    delegate.applicationWillEnterForeground();
    EXPECT_TRUE(d.isPaused());
    // Running when it went away: running again when it comes back.
    d.resume();
    delegate.applicationDidEnterBackground();
    EXPECT_TRUE(d.isPaused());
    delegate.applicationDidEnterBackground();  // minimised and unfocused: one pause
    delegate.applicationWillEnterForeground();
    EXPECT_FALSE(d.isPaused());
}
