// Whole frames on the real GLES2 back end (SDL's offscreen driver, Mesa's software rasteriser)
// at 1136 x 640: the main menu with its demo level, the busiest room of every level with the HUD,
// the shop and the finish screen with its fireworks. Per scene: the median frame, its draw calls
// and what they may be at most (one per atlas, tile layer, label, particle system, loose picture
// and colour layer on screen), and the ratio of frames with every fill saving on to frames with
// all of them off, drawn in alternation. Then a coin's save inside rendered frames.
//
//   SDL_VIDEODRIVER=offscreen build/bench/render_bench [--frames N] [--scene WORD]
// (--scene: only the scenes whose name holds WORD, e.g. "finish" or "Lev3")
#include <GLES2/gl2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "scene/GameLayer.h"
#include "shell/AppDelegate.h"
#include "shell/Messages.h"
#include "shell/TAGameData.h"
#include "shell/Utils.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Notifications.h"
#include "engine/core/Random.h"
#include "engine/platform/SdlApp.h"
#include "engine/render/Label.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "engine/tilemap/TmxTiledMap.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrameMs = 1000.0 / 60.0;
eng::SdlApp* g_app = nullptr;
std::function<void()> g_beforeFrame;  // what the player does, if anything

// One frame as the player gets it: drawn, swapped, and waited for (the rasteriser works behind).
void frame() {
    if (g_beforeFrame) g_beforeFrame();
    g_app->pumpEvents();
    g_app->drawFrame();
    g_app->swapBuffers();
    uint8_t px[4];
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
}

// CPU time of the whole process, the rasteriser's threads included: less shaken than the wall
// clock when other work shares the cores.
double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double timedFrame(const std::function<void()>& before = {}) {
    const auto t0 = Clock::now();
    if (before) before();
    frame();
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// What may cost a draw call on screen, by kind.
struct Drawables {
    int batches = 0, tileLayers = 0, labels = 0, particles = 0, loose = 0, colourLayers = 0;
    int total() const { return batches + tileLayers + labels + particles + loose + colourLayers; }
};

void count(const eng::Node* n, Drawables& d) {
    if (!n->isVisible()) return;
    if (auto* b = dynamic_cast<const eng::SpriteBatchNode*>(n)) {
        d.batches += b->getChildrenCount() > 0;
        return;  // its sprites are in its one draw call
    }
    if (dynamic_cast<const eng::TmxLayerNode*>(n)) d.tileLayers++;
    else if (dynamic_cast<const eng::LabelBMFont*>(n)) d.labels++;
    else if (dynamic_cast<const eng::ParticleSystem*>(n)) d.particles++;
    else if (auto* s = dynamic_cast<const eng::Sprite*>(n)) d.loose += s->getTexture() != nullptr;
    else if (dynamic_cast<const eng::LayerColor*>(n)) d.colourLayers++;
    for (const eng::Node* c : n->getChildren()) count(c, d);
}

struct Figures {
    std::string scene;
    double medianMs = 0, p95Ms = 0, cpuMs = 0;
    double plainMedianMs = 0, plainCpuMs = 0;  // every fill saving off
    double redrawnShare = 0;                   // of the drawable, median, with the savings
    uint32_t drawCalls = 0, quads = 0;
    long rssKb = 0;
    double growthKbPerFrame = 0;
    Drawables drawables;
};
std::vector<Figures> g_results;
std::string g_only;  // --scene: only scenes whose name holds this

bool wanted(const std::string& name) { return g_only.empty() || name.find(g_only) != std::string::npos; }

// Frames with every fill saving on and with all off, one after the other, so that both see the
// same load from the rest of the machine; the figures of the scene are those with the savings.
void measure(const std::string& name, int frames) {
    std::vector<double> ms, plainMs;
    std::vector<double> calls, quads, shares;
    double cpu = 0, plainCpu = 0;
    const long rss0 = bench::residentKb();
    // In short runs of each: a frame drawn only where it changed needs the frame before drawn the
    // same way, so the first of each run (drawn whole) is not counted.
    constexpr int kRun = 6;
    for (int run = 0; run < (frames + kRun - 1) / kRun; ++run) {
        for (bool saving : {true, false}) {
            eng::Renderer::setFillSaving(saving);
            frame();
            for (int k = 0; k < kRun; ++k) {
                const double cpu0 = cpuMs();
                const double t = timedFrame();
                (saving ? cpu : plainCpu) += cpuMs() - cpu0;
                (saving ? ms : plainMs).push_back(t);
                if (saving) {
                    shares.push_back(g_app->renderer().redrawnShare());
                    calls.push_back(g_app->renderer().getFrameStats().drawCalls);
                    quads.push_back(g_app->renderer().getFrameStats().quads);
                }
            }
        }
    }
    eng::Renderer::setFillSaving(true);
    Figures f;
    f.cpuMs = cpu / double(ms.size());
    f.plainCpuMs = plainCpu / double(plainMs.size());
    f.scene = name;
    f.rssKb = bench::residentKb();
    f.growthKbPerFrame = double(f.rssKb - rss0) / double(ms.size() + plainMs.size());
    f.medianMs = bench::median(ms);
    f.plainMedianMs = bench::median(plainMs);
    f.p95Ms = bench::quantile(ms, 0.95);
    f.redrawnShare = bench::median(shares);
    f.drawCalls = uint32_t(bench::quantile(calls, 1.0));
    f.quads = uint32_t(bench::median(quads));
    count(eng::Director::instance().getRunningScene(), f.drawables);
    const Drawables& d = f.drawables;
    std::printf(
        "%-26s %7.2f ms (p95 %6.2f, %5.2f ms of CPU on all threads)  %3u draw calls, at most %3d allowed (%d atlases, "
        "%d tile layers, "
        "%d labels, %d particle systems, %d loose pictures, %d colour layers), %u quads, %.0f MB resident "
        "(%+.1f kB a frame)\n",
        name.c_str(), f.medianMs, f.p95Ms, f.cpuMs, f.drawCalls, d.total(), d.batches, d.tileLayers, d.labels,
        d.particles, d.loose, d.colourLayers, f.quads, double(f.rssKb) / 1024, f.growthKbPerFrame);
    std::printf(
        "%-26s fill savings on/off: %.2f (%.2f / %.2f ms median; CPU %.2f / %.2f ms; %.1f %% of the screen redrawn, "
        "median)\n",
        name.c_str(), f.medianMs / f.plainMedianMs, f.medianMs, f.plainMedianMs, f.cpuMs, f.plainCpuMs,
        100 * f.redrawnShare);
    std::fflush(stdout);
    g_results.push_back(f);
}

void settle(int frames) {
    for (int i = 0; i < frames; ++i) frame();
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 300;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--frames") == 0) frames = std::max(10, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--scene") == 0) g_only = argv[i + 1];
    }
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    eng::setLogLevel(eng::LogLevel::Warn);
    if (!bench::useAssets()) {
        std::fprintf(stderr, "render_bench: no built assets (build the project first)\n");
        return 1;
    }
    bench::useTemporarySettings();
    eng::SdlApp app;
    eng::AppConfig config;
    config.hidden = true;
    config.vsync = false;
    if (!app.init(config)) {
        std::fprintf(stderr, "render_bench: no GLES2 context\n");
        return 1;
    }
    g_app = &app;
    std::printf("%s on %s, %dx%d, %d frames per scene\n", (const char*)glGetString(GL_VERSION),
                (const char*)glGetString(GL_RENDERER), config.width, config.height, frames);
    AppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    eng::seedRandom(1);
    Utils* u = Utils::sharedUtils();

    if (wanted("main menu with demo")) {
        u->goToIntro();
        settle(120);
        measure("main menu with demo", frames);
    }

    for (const std::string& level : bench::levels()) {
        if (!wanted(level + " busiest room + HUD") && !wanted(level + " hero walking")) continue;
        if (!bench::startLevel(level, frame)) {
            std::printf("%-26s did not start\n", level.c_str());
            continue;
        }
        GameLayer* game = bench::gameLayer();
        bench::Room room = bench::busiestRoom(game);
        if (!bench::enterRoom(game, room)) {
            std::printf("%-26s no floor in its busiest room\n", level.c_str());
            continue;
        }
        settle(120);
        measure(level + " busiest room + HUD", frames);
        // The same room with the hero walking to and fro, as in play.
        int step = 0;
        g_beforeFrame = [&step] {
            if (step++ % 45 == 0)
                eng::NotificationCenter::instance().post(std::string(step % 90 == 1 ? MSG_PRESS_RIGHT : MSG_PRESS_LEFT),
                                                         nullptr);
        };
        settle(10);
        measure(level + " hero walking", frames);
        g_beforeFrame = nullptr;
    }

    // A coin picked up in play saves the settings: what of it the frame pays (the file itself is
    // written behind the game).
    if (wanted("settings flush") && bench::startLevel(bench::levels()[0], frame)) {
        GameLayer* game = bench::gameLayer();
        bench::enterRoom(game, bench::busiestRoom(game));
        settle(60);
        std::vector<double> plain, withFlush, flush;
        int coins = 0;
        for (int i = 0; i < frames; ++i) {
            plain.push_back(timedFrame());
            withFlush.push_back(timedFrame([&] {
                const auto t0 = Clock::now();
                TAGameData::sharedGameData()->setCoins(++coins);
                flush.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            }));
        }
        auto missed = [](const std::vector<double>& v) {
            return std::count_if(v.begin(), v.end(), [](double ms) { return ms > kFrameMs; });
        };
        std::printf(
            "settings flush: %.3f ms median, %.3f ms p99, %.3f ms max; frames over 16.7 ms: %ld of %d "
            "with a flush, %ld of %d without\n",
            bench::median(flush), bench::quantile(flush, 0.99), bench::quantile(flush, 1.0), long(missed(withFlush)),
            frames, long(missed(plain)), frames);
        u->isImmortal = false;
    }

    if (wanted("shop")) {
        u->goShop();
        settle(60);
        measure("shop", frames);
    }
    if (wanted("finish with fireworks")) {
        u->goToFinish();
        settle(120);
        measure("finish with fireworks", frames);
    }

    std::printf("frame with fill savings / without, by scene:");
    for (const Figures& f : g_results) std::printf("  %s %.2f;", f.scene.c_str(), f.medianMs / f.plainMedianMs);
    std::printf("\n");
    eng::Director::instance().end();
    app.shutdown();
    return 0;
}
