// The game's frame on the null renderer, and the inner costs it is made of: the frame update of
// every level with the hero in its busiest room, the tile and room-object queries every actor
// asks many times a frame, and one settings flush. Figures only; nothing is asserted.
//
//   build/bench/game_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "BenchSupport.h"
#include "scene/GameLayer.h"
#include "shell/TAGameData.h"
#include "shell/Utils.h"
#include "world/MapManager.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Notifications.h"
#include "engine/core/Random.h"
#include "engine/platform/HeadlessApp.h"
#include "engine/tilemap/TmxTiledMap.h"

namespace {

using Clock = std::chrono::steady_clock;
eng::HeadlessApp* g_app = nullptr;

void step() { g_app->step(); }

// Frames of a level with the hero standing in its busiest room (or, with `allAwake`, with the
// whole map as the live room so that every actor of the level works every frame).
void levelFrame(benchmark::State& state, const std::string& level, bool allAwake) {
    eng::seedRandom(1);
    if (!bench::startLevel(level, step)) {
        state.SkipWithError("the level did not start");
        return;
    }
    GameLayer* game = bench::gameLayer();
    bench::Room room = bench::busiestRoom(game);
    if (!bench::enterRoom(game, room)) {
        state.SkipWithError("no floor in the busiest room");
        return;
    }
    if (allAwake) {
        const eng::TmxTiledMap* m = game->getMapManager()->getTileMap();
        Utils* u = Utils::sharedUtils();
        u->roomLeft = 0;
        u->roomBottom = 0;
        u->roomRight = m->getMapSize().width * m->getTileSize().width;
        u->roomTop = m->getMapSize().height * m->getTileSize().height;
        eng::NotificationCenter::instance().post("MSG_WAKEUP", game);
        eng::NotificationCenter::instance().post("MSG_SLEEP", game);
    }
    // Monsters are born, the hero lands; what follows is the level's steady play.
    for (int i = 0; i < 180; ++i) step();

    std::vector<double> us;
    us.reserve(size_t(state.max_iterations));
    size_t allocs = 0, framesAllocating = 0, most = 0;

    for (auto _ : state) {
        const size_t a0 = bench::allocations();
        const auto t0 = Clock::now();
        step();
        const auto t1 = Clock::now();
        const size_t n = bench::allocations() - a0;
        us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        allocs += n;
        framesAllocating += n > 0;
        most = std::max(most, n);
    }
    // The same frames with the scene hidden, so that nothing is walked or drawn: what is left is
    // the game logic (scheduler, actions, messages) and the frame's own bookkeeping.
    std::vector<double> updateUs;
    eng::Scene* scene = eng::Director::instance().getRunningScene();
    scene->setVisible(false);
    for (int i = 0; i < 1000; ++i) {
        const auto t0 = Clock::now();
        step();
        updateUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    scene->setVisible(true);
    const double frames = double(us.size());
    state.counters["update_us"] = bench::median(updateUs);
    state.counters["actors"] = room.actors;
    state.counters["median_us"] = bench::median(us);
    state.counters["p99_us"] = bench::quantile(us, 0.99);
    state.counters["allocs/frame"] = double(allocs) / frames;
    state.counters["frames_allocating"] = double(framesAllocating);
    state.counters["max_allocs"] = double(most);
    state.counters["still_in_room"] = allAwake || bench::inRoom(game, room) ? 1 : 0;
    Utils::sharedUtils()->isImmortal = false;
    Utils::sharedUtils()->goToIntro();
    step();
}

// The tile kind under a point, asked all over a level's map.
void tileQuery(benchmark::State& state) {
    if (!bench::startLevel("Lev1.tmx", step)) {
        state.SkipWithError("the level did not start");
        return;
    }
    MapManager* map = bench::gameLayer()->getMapManager();
    const eng::Size ms = map->getTileMap()->getMapSize(), ts = map->getTileMap()->getTileSize();
    std::vector<eng::Vec2> points;
    for (int i = 0; i < 4096; ++i)
        points.emplace_back(float((i * 7919) % int(ms.width * ts.width)),
                            float((i * 104729) % int(ms.height * ts.height)));
    size_t i = 0, a0 = bench::allocations();
    int walls = 0;
    for (auto _ : state) {
        const eng::Vec2 p = points[i++ & 4095];
        walls += map->is(p, MO_WALL);
        walls += map->isR(p, MO_RESTRICT);
        walls += map->getAIObject(p) != 0;
        benchmark::DoNotOptimize(walls);
    }
    state.counters["allocs/query"] = double(bench::allocations() - a0) / double(state.iterations());
    state.SetLabel("three queries: is, isR, getAIObject");
}

// The registry of solid moving objects, asked with the hero's rectangle in the level with most weights.
void roomObjectQuery(benchmark::State& state) {
    MapManager* map = nullptr;
    size_t most = 0;
    std::string level;
    for (const std::string& l : bench::levels()) {
        if (!bench::startLevel(l, step)) continue;
        size_t n = bench::gameLayer()->getMapManager()->getRoomObject().size();
        if (n > most) most = n, level = l;
    }
    if (level.empty() || !bench::startLevel(level, step)) {
        state.SkipWithError("no level with room objects");
        return;
    }
    map = bench::gameLayer()->getMapManager();
    size_t a0 = bench::allocations();
    float x = 0;
    for (auto _ : state) {
        const eng::Rect r(x, 300, 10, 42);
        x = x > 4000 ? 0 : x + 3;
        benchmark::DoNotOptimize(map->roomObjectUnder(r));
        benchmark::DoNotOptimize(map->roomObjectAbove(r));
        benchmark::DoNotOptimize(map->roomObjectLeft(r));
    }
    state.counters["objects"] = double(map->getRoomObject().size());
    state.counters["allocs/query"] = double(bench::allocations() - a0) / double(state.iterations());
    state.SetLabel(level + ": under, above and left");
}

// One coin written to the settings store, which flushes it to disk at once.
void settingsFlush(benchmark::State& state) {
    std::vector<double> ms;
    int coins = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        TAGameData::sharedGameData()->setCoins(++coins);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    state.counters["median_ms"] = bench::median(ms);
    state.counters["p99_ms"] = bench::quantile(ms, 0.99);
    state.counters["max_ms"] = bench::quantile(ms, 1.0);
}

}  // namespace

int main(int argc, char** argv) {
    eng::setLogLevel(eng::LogLevel::Warn);
    if (!bench::useAssets()) {
        std::fprintf(stderr, "game_bench: no built assets (build the project first)\n");
        return 1;
    }
    bench::useTemporarySettings();
    bench::useSilentAudio();
    eng::HeadlessApp app;
    g_app = &app;
    Utils::sharedUtils();

    for (const std::string& level : bench::levels()) {
        benchmark::RegisterBenchmark(("level_frame/" + level).c_str(), levelFrame, level, false)
            ->Iterations(3000)
            ->Unit(benchmark::kMicrosecond);
    }
    for (const std::string& level : bench::levels()) {
        benchmark::RegisterBenchmark(("level_frame_all_awake/" + level).c_str(), levelFrame, level, true)
            ->Iterations(3000)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("tile_query", tileQuery);
    benchmark::RegisterBenchmark("room_object_query", roomObjectQuery);
    benchmark::RegisterBenchmark("settings_flush", settingsFlush)->Iterations(300)->Unit(benchmark::kMillisecond);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    app.renderer();
    eng::Director::instance().end();
    return 0;
}
