// The web program: the game on the page's canvas, its data preloaded at /assets and its saved
// files at /persist, which the page keeps in the browser's storage (IndexedDB).
#include <emscripten.h>

#include <cstdio>
#include <string>

#include "GameState.h"
#include "LeaderboardOverlay.h"
#include "WebHost.h"
#include "shell/AppDelegate.h"
#include "shell/Utils.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Settings.h"
#include "engine/platform/WebApp.h"

namespace {

AppDelegate* g_app = nullptr;
WebHost* g_host = nullptr;

void showPage(const char* what, const char* detail) {
    // The script is JavaScript, which the formatter would garble.
    // clang-format off
    EM_ASM({ if (Module.tumblekinShow) Module.tumblekinShow(UTF8ToString($0), UTF8ToString($1)); }, what, detail);
    // clang-format on
}

}  // namespace

extern "C" {

// For the page's test hook: the running scene, the coins and the saved values, as JSON.
EMSCRIPTEN_KEEPALIVE const char* tumblekin_state_json() {
    static std::string json;
    json = g_app ? gameStateJson() : std::string("{}");
    return json.c_str();
}

// How the frames went (the browser's callbacks, the 1/60 s steps, and the time they took) and
// what the sound does.
EMSCRIPTEN_KEEPALIVE const char* tumblekin_frame_stats() {
    static char buf[320];
    const eng::WebFrameStats& s = eng::WebApp::instance().frameStats();
    eng::AudioEngine& audio = eng::AudioEngine::instance();
    std::snprintf(buf, sizeof buf,
                  "{\"callbacks\":%llu,\"steps\":%llu,\"workMs\":%.3f,\"maxWorkMs\":%.3f,\"intervalMs\":%.3f,"
                  "\"sound\":\"%s\",\"music\":%s}",
                  (unsigned long long)s.callbacks, (unsigned long long)s.steps, s.workMs, s.maxWorkMs, s.intervalMs,
                  audio.backend().name(), audio.isBackgroundMusicPlaying() ? "true" : "false");
    return buf;
}

}  // extern "C"

int main() {
    if (!eng::Files::instance().setRoot("/assets")) {
        showPage("error", "The game's data did not arrive. Reload the page to try again.");
        return 1;
    }
    eng::SettingsStore::instance().setFilePath("/persist/settings.txt");
    // Every flush of the settings or the scores goes on to the browser's storage.
    eng::SettingsStore::setFlushListener([](const std::string&) {
        // The script is JavaScript, which the formatter would garble.
        // clang-format off
        EM_ASM({ if (Module.tumblekinSync) Module.tumblekinSync(); });
        // clang-format on
    });

    g_host = new WebHost("/persist/leaderboard.txt");
    TAViewBridge::sharedBridge()->setHost(g_host);
    g_host->onShowLeaderboard = [] { LeaderboardOverlay::show(g_host->scores()); };

    eng::WebApp& web = eng::WebApp::instance();
    if (!web.init("#canvas")) {
        showPage("error", "This browser cannot draw the game (WebGL is off or missing).");
        return 1;
    }
    eng::AudioEngine::instance().openDevice();

    g_app = new AppDelegate();
    web.setOnEnterBackground([] { g_app->applicationDidEnterBackground(); });
    web.setOnEnterForeground([] { g_app->applicationWillEnterForeground(); });
    g_host->onExit = [] {
        eng::SettingsStore::instance().flush();
        eng::AudioEngine::instance().end();
        eng::WebApp::instance().stop();
        showPage("closed", "");
    };
    // A mouse means a keyboard near it: the hints name the keys. A phone's browser has neither.
    // The script is JavaScript, which the formatter would garble.
    // clang-format off
    Utils::sharedUtils()->hasKeyboard = EM_ASM_INT({ return window.matchMedia && window.matchMedia("(any-pointer: fine)").matches ? 1 : 0; }) != 0;
    // clang-format on
    g_app->applicationDidFinishLaunching();
    // "?seed=N" repeats a run's randomness, as the desktop's --seed does; only plain digits count.
    // The script is JavaScript, which the formatter would garble.
    // clang-format off
    int seed = EM_ASM_INT({ return Module.tumblekinSeed ? Module.tumblekinSeed() : -1; });
    // clang-format on
    if (seed >= 0) eng::seedRandom(uint32_t(seed));
    // A browser window has any shape: bars keep the whole design area (the jump button, the life
    // gauge) on screen, as the desktop's "letterbox" setting does.
    eng::Director::instance().setDesignResolution(1136, 640, eng::ResolutionPolicy::ShowAll);
    web.run();
    showPage("running", "");
    return 0;
}
