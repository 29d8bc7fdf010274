// The desktop program: a window (or a headless run for tests and tools) driving the game.
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "DesktopHost.h"
#include "GameState.h"
#include "LeaderboardOverlay.h"
#include "PlanRunner.h"
#include "RandomPlayer.h"
#include "hero/Hero.h"
#include "hud/CBattery.h"
#include "scene/GameLayer.h"
#include "shell/AppDelegate.h"
#include "shell/Utils.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Settings.h"
#include "engine/input/Replay.h"
#include "engine/input/SdlInput.h"
#include "engine/platform/HeadlessApp.h"
#include "engine/platform/SdlApp.h"
#include "engine/render/Texture.h"

namespace fs = std::filesystem;

namespace {

const char* const kWindowIcon = "icons/tumblekin-64.png";

const char* kUsage = R"(usage: tumblekin [options]
  --assets DIR         the resource root (default: $TUMBLEKIN_ASSETS, then an assets folder
                       beside the program or one folder up, then share/tumblekin/assets beside
                       its bin folder, then the installed data folder )" TUMBLEKIN_INSTALLED_ASSETS R"()
  --level FILE         start straight in a level, e.g. Lev3.tmx
  --room I,J           after the level's intro, put the hero and the camera in room I,J
                       (column, row from the top-left room; with --level)
  --lang en|ru         the language of this run
  --seed N             seed the random generator (runs repeat exactly)
  --fullscreen         start in fullscreen
  --windowed           start in a window
  --headless           no window and no sound; frames of exactly 1/60 s, as fast as they go
  --frames N           end after N frames
  --replay FILE        play the input of a replay file (see the README for its format)
  --record FILE        write the input of this run as a replay file at the end
  --plan FILE          play a goal-directed plan (see the README); with --record it becomes a
                       replay; the run ends a frame after the plan, and fails if the plan does
  --random-player      a seeded random player taps, swipes and presses keys (soak runs)
  --dump-state FILE    write the game state as JSON at the end of the run
  --memory-every N     sample the resident memory every N frames into the state dump
  --screenshot FILE    write the last frame as PNG (needs a window; SDL_VIDEODRIVER=offscreen works)
  --stage game-over|level-door
                       once a level's intro is over, empty the hero's life (game over follows), or
                       count all seven brothers found (the level-door announcement follows);
                       for pictures of moments that play would take minutes to reach
  --timings            print when the first frame, each new scene and the first playing frame were
                       drawn, and the resident memory at the end (for the benchmarks)
  --help, -h           this text

environment:
  TUMBLEKIN_DATA_DIR   the folder of the settings and the scores (default: $XDG_DATA_HOME/tumblekin,
                       then ~/.local/share/tumblekin)
  TUMBLEKIN_TODAY      the day a best score is kept with, e.g. 2026-12-25 (for pictures of the
                       scores that stay the same)

keys: the arrows (or A, D, W, S) walk and climb, Space jumps, X kicks, Escape pauses and goes
back; in menus the arrows move, Enter or Space presses, Escape or Backspace goes back. A pad's
stick or d-pad, A, X and Start do the same, B goes back in menus. The settings file's keys.* and
pad.* entries change them.
)";

struct Options {
    std::string assets, level, lang, dumpState, screenshot, replay, record, stage, plan;
    bool headless = false, hasSeed = false, randomPlayer = false, timings = false;
    int fullscreen = -1;  // -1: as the settings remember
    uint32_t seed = 0;
    uint64_t frames = 0;
    int roomI = -1, roomJ = -1;
    uint64_t memoryEvery = 0;
};

bool parseNumber(const std::string& s, uint64_t& out) {
    if (s.empty() || s.size() > 18 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    out = std::stoull(s);
    return true;
}

bool parse(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        uint64_t n = 0;
        if (a == "--assets") {
            if (!value(o.assets)) return false;
        } else if (a == "--level") {
            if (!value(o.level)) return false;
        } else if (a == "--room") {
            size_t comma = 0;
            uint64_t i = 0, j = 0;
            if (!value(v) || (comma = v.find(',')) == std::string::npos || !parseNumber(v.substr(0, comma), i) ||
                !parseNumber(v.substr(comma + 1), j) || i > 99 || j > 99) {
                error = "--room takes a column and a row, e.g. 1,0";
                return false;
            }
            o.roomI = int(i);
            o.roomJ = int(j);
        } else if (a == "--lang") {
            if (!value(o.lang)) return false;
            if (o.lang != "en" && o.lang != "ru") {
                error = "--lang takes en or ru";
                return false;
            }
        } else if (a == "--seed") {
            if (!value(v) || !parseNumber(v, n) || n > UINT32_MAX) {
                error = "--seed takes a number";
                return false;
            }
            o.seed = uint32_t(n);
            o.hasSeed = true;
        } else if (a == "--fullscreen") o.fullscreen = 1;
        else if (a == "--windowed") o.fullscreen = 0;
        else if (a == "--headless") o.headless = true;
        else if (a == "--frames") {
            if (!value(v) || !parseNumber(v, o.frames)) {
                error = "--frames takes a number";
                return false;
            }
        } else if (a == "--dump-state") {
            if (!value(o.dumpState)) return false;
        } else if (a == "--memory-every") {
            if (!value(v) || !parseNumber(v, o.memoryEvery) || o.memoryEvery == 0) {
                error = "--memory-every takes a number of frames above 0";
                return false;
            }
        } else if (a == "--replay") {
            if (!value(o.replay)) return false;
        } else if (a == "--record") {
            if (!value(o.record)) return false;
        } else if (a == "--plan") {
            if (!value(o.plan)) return false;
        } else if (a == "--random-player") o.randomPlayer = true;
        else if (a == "--timings") o.timings = true;
        else if (a == "--screenshot") {
            if (!value(o.screenshot)) return false;
        } else if (a == "--stage") {
            if (!value(o.stage)) return false;
            if (o.stage != "game-over" && o.stage != "level-door") {
                error = "--stage takes game-over or level-door";
                return false;
            }
        } else if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else {
            error = "unknown option " + a;
            return false;
        }
    }
    if (o.roomI >= 0 && o.level.empty()) {
        error = "--room needs --level";
        return false;
    }
    if (!o.plan.empty() && (!o.replay.empty() || o.randomPlayer)) {
        error = "--plan plays on its own, without --replay or --random-player";
        return false;
    }
    if (!o.plan.empty() && !o.headless) {
        error = "--plan runs headless";
        return false;
    }
    if (o.headless && !o.screenshot.empty()) {
        error = "--screenshot draws, so it cannot be headless (use SDL_VIDEODRIVER=offscreen instead)";
        return false;
    }
    return true;
}

std::string findAssets(const Options& o, const char* argv0) {
    std::vector<std::string> candidates;
    if (!o.assets.empty()) return o.assets;
    if (const char* env = std::getenv("TUMBLEKIN_ASSETS"); env && *env) return env;
    std::error_code ec;
    fs::path exe = fs::canonical("/proc/self/exe", ec);
    if (ec) exe = fs::absolute(argv0, ec);
    // Beside the program (a build), then the data folder of wherever it was installed.
    for (fs::path p :
         {exe.parent_path() / "assets", exe.parent_path().parent_path() / "assets",
          exe.parent_path().parent_path() / "share/tumblekin/assets", fs::path(TUMBLEKIN_INSTALLED_ASSETS)})
        if (fs::is_directory(p, ec)) return p.string();
    return "assets";
}

// --stage: the game layer of the running scene once its hero stands in the level.
GameLayer* playingLevel() {
    GameLayer* g = gameLayer();
    return g && g->getPlayer() && g->getPlayer()->getLife() ? g : nullptr;
}

void applyStage(const std::string& stage) {
    GameLayer* game = playingLevel();
    if (!game) return;
    if (stage == "game-over") {
        game->getPlayer()->getLife()->setCurrentPower(0);  // the layer's next update ends the level
    } else {
        Utils::sharedUtils()->brothersFound = 7;
        game->showLevelDoorBegin();
    }
}

// Steady-clock stamps (the clock every process shares) so that a benchmark that started us can
// tell how long start-up and level loads took, frame by frame.
class Timings {
public:
    using Clock = std::chrono::steady_clock;
    explicit Timings(bool on) : on_(on) {}
    static long long now() {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
    }
    void stamp(const char* what) {
        if (on_) std::printf("timing %s %lld\n", what, now());
    }
    void frameBegins() { begin_ = now(); }
    // After a frame is drawn: the first one, a new scene's first, and the first one playing.
    void frameEnds() {
        if (!on_) return;
        long long end = now();
        double ms = double(end - begin_) / 1e6;
        if (frames_++ == 0) std::printf("timing first-frame %lld %.3f\n", end, ms);
        std::string scene = sceneName();
        if (scene != scene_) std::printf("timing scene-%s %lld %.3f\n", scene.c_str(), end, ms);
        bool playing = isPlaying();
        if (playing && !playing_) {
            std::printf("timing playing %lld %.3f\n", end, ms);
            std::printf("timing intro-worst-frame %lld %.3f\n", end, introWorst_);
        }
        // The slowest frame of a level's intro, its first one aside (that one loads the map).
        if (scene == "GameLayer" && !playing && scene == scene_ && scene != "none")
            introWorst_ = std::max(introWorst_, ms);
        // Frames of play after the first (which builds the level's population).
        if (playing && playing_) {
            ++playFrames_;
            playTotal_ += ms;
            playWorst_ = std::max(playWorst_, ms);
        }
        // From the level's start through its first second of play: the frames that miss 60 Hz.
        if (scene == "GameLayer" && playedFrames_ < 60) {
            if (ms > 1000.0 / 60.0) ++slowFrames_;
            worstToPlay_ = std::max(worstToPlay_, ms);
            if (playing && ++playedFrames_ == 60)
                std::printf("timing start-to-play-slow-frames %lld %d %.3f\n", end, slowFrames_, worstToPlay_);
        }
        // The splash after its first frame (when the warm-up runs), the frame that builds the
        // main menu aside.
        if (scene == "PreIntro" && frames_ > 1 && !eng::Director::instance().getNextScene()) {
            if (ms > 1000.0 / 60.0) ++splashSlow_;
            splashWorst_ = std::max(splashWorst_, ms);
        }
        if (scene_ == "PreIntro" && scene != "PreIntro")
            std::printf("timing splash-frames %lld %d %.3f\n", end, splashSlow_, splashWorst_);
        // The player's way in: from the frame of the main menu that asks for a level (a press of
        // "Start") through the level's first second of play.
        if (!asked_ && scene_ == "Intro" && GameLayer::pMyScene &&
            (eng::Director::instance().getRunningScene() == GameLayer::pMyScene ||
             eng::Director::instance().getNextScene() == GameLayer::pMyScene)) {
            asked_ = true;
            std::printf("timing level-asked %lld %.3f\n", end, ms);
        }
        if (asked_ && askedPlayed_ < 60) {
            if (ms > 1000.0 / 60.0) ++askedSlow_;
            askedWorst_ = std::max(askedWorst_, ms);
            if (playing && playing_) secondWorst_ = std::max(secondWorst_, ms);
            if (playing && ++askedPlayed_ == 60) {
                std::printf("timing asked-to-play-slow-frames %lld %d %.3f\n", end, askedSlow_, askedWorst_);
                std::printf("timing play-second-worst-frame %lld %.3f\n", end, secondWorst_);
            }
        }
        playing_ = playing;
        scene_ = scene;
    }
    void memory(const eng::GlRenderer* renderer) {
        if (!on_) return;
        if (renderer) std::printf("timing warm-up %.3f %d\n", renderer->warmUpMs(), renderer->warmUpFrames());
        if (playFrames_)
            std::printf("timing play-frames %llu mean %.3f worst %.3f\n", (unsigned long long)playFrames_,
                        playTotal_ / double(playFrames_), playWorst_);
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmRSS:", 0) == 0 || line.rfind("VmHWM:", 0) == 0 || line.rfind("RssAnon:", 0) == 0 ||
                line.rfind("RssFile:", 0) == 0)
                std::printf("timing %s\n", line.c_str());
        std::fflush(stdout);
    }

private:
    bool on_;
    long long begin_ = 0;
    uint64_t frames_ = 0;
    std::string scene_ = "none";
    bool playing_ = false;
    uint64_t playFrames_ = 0;
    double playTotal_ = 0, playWorst_ = 0;
    int playedFrames_ = 0, slowFrames_ = 0;
    double worstToPlay_ = 0;
    double introWorst_ = 0;
    int splashSlow_ = 0;
    double splashWorst_ = 0;
    bool asked_ = false;
    int askedPlayed_ = 0, askedSlow_ = 0;
    double askedWorst_ = 0, secondWorst_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
#if defined(__GLIBC__)
    // The workers (pictures decoded for a level's intro, the sound device opening, effects
    // decoded on first play) would each get a heap of their own, and a picture decoded there
    // and freed after its upload stays resident in it: 4 MB of a level. They share the one heap.
    mallopt(M_ARENA_MAX, 1);
#endif
    Options o;
    std::string error;
    if (!parse(argc, argv, o, error)) {
        std::fprintf(stderr, "tumblekin: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    Timings timings(o.timings);
    timings.stamp("main");
    std::optional<eng::Replay> replay;
    if (!o.replay.empty()) {
        std::string why;
        replay = eng::Replay::loadFile(o.replay, &why);
        if (!replay) {
            std::fprintf(stderr, "tumblekin: replay %s: %s\n", o.replay.c_str(), why.c_str());
            return 2;
        }
        // A replay runs to its last event and one more frame, unless told otherwise.
        if (o.frames == 0) o.frames = replay->lastFrame() + 1;
    }
    std::unique_ptr<PlanRunner> plan;
    if (!o.plan.empty()) {
        std::string why;
        plan = PlanRunner::load(o.plan, &why);
        if (!plan) {
            std::fprintf(stderr, "tumblekin: %s\n", why.c_str());
            return 2;
        }
    }
    std::string assets = findAssets(o, argv[0]);
    if (!eng::Files::instance().setRoot(assets)) {
        std::fprintf(stderr, "tumblekin: no game data in %s (give --assets DIR)\n", assets.c_str());
        return 1;
    }
    if (!o.headless) AppDelegate::prefetchSplash();  // decoded while the window opens
    std::string dataDir = eng::SettingsStore::defaultDirectory("tumblekin", "TUMBLEKIN_DATA_DIR");
    eng::SettingsStore::instance().setFilePath(dataDir + "/settings.txt");

    DesktopHost host(dataDir + "/leaderboard.txt");
    TAViewBridge::sharedBridge()->setHost(&host);
    host.onShowLeaderboard = [&host] { LeaderboardOverlay::show(host.scores()); };
    // Pictures of the scores keep the day they were drawn with.
    if (const char* day = std::getenv("TUMBLEKIN_TODAY"); day && *day)
        host.today = [d = std::string(day)] { return d; };
    if (o.headless || o.randomPlayer) host.setOpener({});  // scripted runs never start a browser

    std::unique_ptr<eng::HeadlessApp> headless;
    std::unique_ptr<eng::SdlApp> window;
    eng::Director& director = eng::Director::instance();
    if (o.headless) {
        headless = std::make_unique<eng::HeadlessApp>();
    } else {
        eng::AppConfig config;
        config.fullscreen =
            o.fullscreen < 0 ? eng::SettingsStore::instance().getBool("fullscreen", false) : o.fullscreen == 1;
        window = std::make_unique<eng::SdlApp>();
        if (!window->init(config)) {
            std::fprintf(stderr, "tumblekin: no window could be opened (try --headless)\n");
            return 1;
        }
        window->setOnFullscreenChanged([](bool on) {
            eng::SettingsStore::instance().setBool("fullscreen", on);
            eng::SettingsStore::instance().flush();
        });
        window->setEventHandler([](const SDL_Event& e) { eng::SdlInput::instance().handleEvent(e); });
        // The first frame is drawn before the rest of the desktop is set up: the icon, the pads
        // (SDL finds those plugged in already when its pad support starts) and the sound device,
        // which opens behind the game and then plays what was asked of it from the start.
        window->setOnFirstFrameShown([app = window.get()] {
            if (auto bytes = eng::Files::instance().readBytes(kWindowIcon))
                if (auto icon = eng::decodePng(bytes->data(), bytes->size(), kWindowIcon))
                    app->setIcon(icon->width, icon->height, icon->rgba.data());
            eng::SdlInput::instance().openGamepads();
            eng::AudioEngine::instance().openDeviceSoon();
        });
    }

    timings.stamp("window");
    AppDelegate app;
    bool quit = false;
    if (window) {
        window->setOnQuit([&] { quit = true; });
        // A scripted run plays on whatever the window manager does with focus.
        if (o.frames == 0) {
            window->setOnEnterBackground([&] { app.applicationDidEnterBackground(); });
            window->setOnEnterForeground([&] { app.applicationWillEnterForeground(); });
        }
    }
    bool relaunch = false;
    host.onExit = [&] {
        // A soak's random player that says "Yes" to leaving is started again, as a player would.
        if (o.randomPlayer) {
            relaunch = true;
            return;
        }
        quit = true;
        if (window) window->quit();
    };
    Utils::sharedUtils()->hasKeyboard = true;
    app.applicationDidFinishLaunching();
    timings.stamp("launched");
    // Players on unusual screens may prefer bars to a cropped picture.
    if (eng::SettingsStore::instance().getBool("letterbox", false))
        director.setDesignResolution(1136, 640, eng::ResolutionPolicy::ShowAll);
    Utils* utils = Utils::sharedUtils();
    if (o.hasSeed) eng::seedRandom(o.seed);
    if (!o.lang.empty()) utils->language = o.lang == "ru" ? 1 : 0;
    if (!o.level.empty()) {
        timings.stamp("level-start");
        utils->goToLevel(o.level);
    }
    eng::Replay recording;
    if (!o.record.empty()) recording.startRecording();
    RandomPlayer monkey(o.hasSeed ? o.seed : 1);
    // The room is shown once the level has started, and only once; the same for a stage.
    bool roomShown = o.roomI < 0;
    bool staged = o.stage.empty();
    bool planFailed = false;
    auto feed = [&] {
        const uint64_t frame = director.getTotalFrames() + 1;
        if (o.memoryEvery && (frame - 1) % o.memoryEvery == 0) sampleMemory(frame - 1);
        if (replay) replay->dispatch(frame);
        if (o.randomPlayer) monkey.play();
        if (plan && !plan->play(frame)) {
            // The plan is over: this frame and one more are drawn, as a replay of it runs.
            if (plan->failed()) {
                std::fprintf(stderr, "tumblekin: %s\n", plan->error().c_str());
                planFailed = true;
                quit = true;
            } else if (!o.record.empty()) {
                eng::ReplayEvent end;
                end.frame = frame;
                end.kind = eng::ReplayEvent::Kind::End;
                recording.add(end);
            }
            o.frames = frame + 1;
            plan.reset();
        }
        noteGameState();
        if (!roomShown && GameLayer::pMyScene && director.getRunningScene() == GameLayer::pMyScene) {
            for (eng::Node* n : GameLayer::pMyScene->getChildren())
                if (auto* g = dynamic_cast<GameLayer*>(n); g && g->getPlayer()) {
                    roomShown = true;
                    if (!g->lookAtRoom(o.roomI, o.roomJ))
                        std::fprintf(stderr, "tumblekin: the level has no room %d,%d\n", o.roomI, o.roomJ);
                }
        }
        if (!staged && playingLevel()) {
            applyStage(o.stage);
            staged = true;
        }
    };

    if (headless) {
        for (uint64_t f = 0; !quit && (o.frames == 0 || f < o.frames); ++f) {
            if (relaunch) {
                relaunch = false;
                app.applicationDidFinishLaunching();
            }
            feed();
            timings.frameBegins();
            headless->step();
            timings.frameEnds();
        }
    } else if (o.frames > 0) {
        // Scripted runs step as fast as they can, one frame of exactly 1/60 s at a time. Timed
        // ones keep to the player's clock, a frame begun every 1/60 s at the soonest: what works
        // behind the frames (pictures decoded, a map read ahead) gets the time it gets in play.
        auto due = std::chrono::steady_clock::now();
        for (uint64_t f = 0; !quit && f < o.frames; ++f) {
            if (o.timings) {
                std::this_thread::sleep_until(due);
                due = std::max(due + std::chrono::microseconds(16667), std::chrono::steady_clock::now());
            }
            timings.frameBegins();
            window->pumpEvents();
            feed();
            window->drawFrame();
            if (f + 1 < o.frames) window->swapBuffers();
            // Timed frames end when they are drawn, not when they are queued in the driver.
            if (o.timings) window->waitForGpu();
            timings.frameEnds();
        }
    } else {
        window->run();
    }

    if (o.memoryEvery) sampleMemory(director.getTotalFrames());
    timings.memory(window ? &window->renderer() : nullptr);
    int rc = planFailed ? 1 : 0;
    if (!o.record.empty() && !planFailed) {
        recording.stopRecording();
        if (!recording.saveFile(o.record)) {
            std::fprintf(stderr, "tumblekin: the replay could not be written to %s\n", o.record.c_str());
            rc = 1;
        }
    }
    if (!o.screenshot.empty() && window && !window->renderer().captureFrame(o.screenshot)) {
        std::fprintf(stderr, "tumblekin: the screenshot could not be written to %s\n", o.screenshot.c_str());
        rc = 1;
    }
    if (!o.dumpState.empty() && !writeGameState(o.dumpState)) {
        std::fprintf(stderr, "tumblekin: the state could not be written to %s\n", o.dumpState.c_str());
        rc = 1;
    }
    eng::SettingsStore::instance().flush();
    director.end();
    eng::AudioEngine::instance().end();
    TAViewBridge::sharedBridge()->setHost(nullptr);
    if (window) window->shutdown();
    return rc;
}
