/*
 * Sets up the shared director and Utils with the game's screen figures, starts the first scene,
 * and later pauses and resumes engine and music as the app leaves and returns. The two background
 * handlers work as a pair through three flags that remember what was running.
 */
#include "shell/AppDelegate.h"

#include "hud/TAKeyControls.h"
#include "menus/PreIntro.h"
#include "shell/ScreenLayout.h"
#include "shell/TAViewBridge.h"
#include "shell/Utils.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/render/Texture.h"

using namespace eng;

void AppDelegate::prefetchSplash() {
    // The splash's layout names them: its title's font and its picture.
    TextureCache::instance().prefetch({"fonts/f8_100sd_title.png", "splash_brothers.png"});
}

bool AppDelegate::applicationDidFinishLaunching() {
    Utils* u = Utils::sharedUtils();
    Director& d = Director::instance();
    d.setDesignResolution(screen::kDesignWidth, screen::kDesignHeight, ResolutionPolicy::NoBorder);
    u->designWidth = screen::kDesignWidth;
    u->designHeight = screen::kDesignHeight;
    u->roomWidth = screen::kRoomWidth;
    u->roomHeight = screen::kRoomHeight;
    if (d.getRenderer()) d.getRenderer()->setStatsDisplay(false);
    d.setAnimationInterval(1.0 / 60.0);
    TAKeyControls::bindMenus();
    d.runWithScene(PreIntro::scene());
    // The flag lives in the shared Utils, not in this object, so a second launch within the same
    // process does not ask again.
    if (!u->signInRequested) {
        TAViewBridge::sharedBridge()->signInGameCenter();
        u->signInRequested = true;
    }
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    // A repeated call would find the engine already paused and overwrite the record, so coming
    // back would not resume it.
    if (inBackground) return;
    inBackground = true;
    Director& d = Director::instance();
    pausedEngine = !d.isPaused();
    d.pause();
    pausedMusic = AudioEngine::instance().isBackgroundMusicPlaying();
    Utils::sharedUtils()->pauseMusic();
}

void AppDelegate::applicationWillEnterForeground() {
    if (!inBackground) return;
    inBackground = false;
    if (pausedEngine) Director::instance().resume();
    if (pausedMusic) Utils::sharedUtils()->resumeMusic();
    pausedEngine = pausedMusic = false;
}
