/*
 * Sets up the shared screen and room sizes, starts the splash scene, and pauses or resumes the
 * director together with the music as the app leaves or returns.
 */
#include "AppDelegate.h"

#include "PreIntro.h"
#include "TAViewBridge.h"
#include "Utils.h"
#include "engine/core/Director.h"

using namespace eng;

bool AppDelegate::applicationDidFinishLaunching() {
    Utils* u = Utils::sharedUtils();
    Director& d = Director::instance();
    d.setDesignResolution(1136, 640, ResolutionPolicy::NoBorder);
    u->designWidth = 1136;
    u->designHeight = 640;
    // At exactly the design size a 900 by 540 room leaves (1136 - 900) / 2 = 118 points free at
    // each side and 50 above and below.
    u->roomWidth = 900;
    u->roomHeight = 540;
    if (d.getRenderer()) d.getRenderer()->setStatsDisplay(false);
    d.setAnimationInterval(1.0 / 60.0);
    d.runWithScene(PreIntro::scene());
    if (!u->signInRequested) {
        TAViewBridge::sharedBridge()->signInGameCenter();
        u->signInRequested = true;
    }
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    Director::instance().pause();
    Utils::sharedUtils()->pauseMusic();
}

void AppDelegate::applicationWillEnterForeground() {
    Director::instance().resume();
    Utils::sharedUtils()->resumeMusic();
}
