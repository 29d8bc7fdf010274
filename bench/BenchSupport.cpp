/*
 * Replaces the global allocation operators with counting ones and supplies the set-up the game
 * benchmarks run on: a temporary settings file, silent audio, the asset root and simple
 * statistics. For a level, the calls form a chain: startLevel steps frames until a player exists,
 * busiestRoom picks the room holding the largest number of self-updating nodes, enterRoom puts the
 * hero there, and inRoom later tells whether the live room is still that one. The live room's
 * edges and the immortality flag are shared state in Utils, so they outlast a single call.
 */
#include "BenchSupport.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>

#include "hero/Hero.h"
#include "scene/GameLayer.h"
#include "shell/Utils.h"
#include "world/MapManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/core/Files.h"
#include "engine/core/Notifications.h"
#include "engine/core/Settings.h"
#include "engine/tilemap/TmxTiledMap.h"

namespace fs = std::filesystem;

// ---- allocation counting: every operator new of the benchmark binary goes through here ----

namespace {
// One counter per thread, so work on other threads neither shows in a measurement nor needs a
// lock. Callers take the difference of two readings.
thread_local size_t g_allocations = 0;
}

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
// A zero-byte request must still yield a non-null pointer, while malloc(0) may return null and
// would be taken for exhaustion here. Hence at least 1 byte is asked for. The count rises before
// the attempt, so failed requests count too.
void* operator new(size_t n) {
    ++g_allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t n) {
    ++g_allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// The nothrow forms report failure as null instead of throwing.
void* operator new(size_t n, const std::nothrow_t&) noexcept {
    ++g_allocations;
    return std::malloc(n ? n : 1);
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept {
    ++g_allocations;
    return std::malloc(n ? n : 1);
}
// Memory from the operators above comes from malloc, so each delete form must end in free. Change
// the two sets together.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace bench {

size_t allocations() { return g_allocations; }

namespace {
fs::path g_dataDir;
void removeDataDir() {
    // The error_code overload keeps a failed removal from throwing while the process exits.
    std::error_code ec;
    if (!g_dataDir.empty()) fs::remove_all(g_dataDir, ec);
}
}  // namespace

void useTemporarySettings() {
    char tmpl[] = "/tmp/tk-bench-XXXXXX";
    // mkdtemp writes the chosen name over the X's, which is why tmpl is a writable array. On
    // failure the settings path stays as it was.
    if (!::mkdtemp(tmpl)) return;
    g_dataDir = tmpl;
    std::atexit(removeDataDir);
    eng::SettingsStore::instance().setFilePath((g_dataDir / "settings.txt").string());
}

namespace {
// Sound that goes nowhere and keeps no record (the tests' null back end records every request).
struct SilentAudio : eng::AudioBackend {
    const char* name() const override { return "silent"; }
    void preloadMusic(const std::string&) override {}
    bool playMusic(const std::string&, bool) override { return playing_ = true; }
    void stopMusic() override { playing_ = false; }
    void pauseMusic() override {}
    void resumeMusic() override {}
    bool isMusicPlaying() const override { return playing_; }
    void setMusicVolume(float) override {}
    void preloadEffect(const std::string&) override {}
    // Ids count up from 1, so each effect started gets a new one.
    eng::EffectId playEffect(const std::string&, bool, float) override { return ++next_; }
    void stopEffect(eng::EffectId) override {}
    void stopAllEffects() override {}
    void unloadEffect(const std::string&) override {}
    void setEffectsVolume(float) override {}
    void shutdown() override {}
    bool playing_ = false;
    eng::EffectId next_ = 0;
};
}  // namespace

void useSilentAudio() { eng::AudioEngine::instance().useBackend(std::make_unique<SilentAudio>()); }

bool useAssets() {
    const char* env = std::getenv("TUMBLEKIN_ASSETS");
    // A variable that is set but empty counts as unset and falls back to the built-in directory.
    std::string root = env && *env ? env : TUMBLEKIN_ASSET_DIR;
    return eng::Files::instance().setRoot(root);
}

double median(std::vector<double> v) { return quantile(std::move(v), 0.5); }

double quantile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    // Nearest rank, without interpolation: for 300 values and p = 0.99, 0.99 * 299 = 296.01 gives
    // index 296. For four values the median is index 2, the upper of the middle pair, since 1.5
    // rounds up.
    size_t i = std::min(v.size() - 1, size_t(std::lround(p * double(v.size() - 1))));
    return v[i];
}

long residentKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

const std::vector<std::string>& levels() {
    static const std::vector<std::string> all{"Lev1.tmx", "Lev2.tmx", "Lev3.tmx", "Lev4.tmx", "Lev5.tmx", "Lev6.tmx"};
    return all;
}

GameLayer* gameLayer() {
    eng::Scene* s = eng::Director::instance().getRunningScene();
    if (!s) return nullptr;
    for (eng::Node* n : s->getChildren())
        if (auto* g = dynamic_cast<GameLayer*>(n)) return g;
    return nullptr;
}

namespace {
float mapHeight(GameLayer* g) {
    const eng::TmxTiledMap* m = g->getMapManager() ? g->getMapManager()->getTileMap() : nullptr;
    return m ? m->getMapSize().height * m->getTileSize().height : 0.f;
}

// The room that holds a level point, cut as the camera cuts them: from the map's left and top.
Room roomAt(eng::Vec2 p, float MH) {
    // With rooms of 400 x 300 and MH = 1000, the point (850, 650) gives left 400 * 2 = 800 and top
    // 1000 - 300 * 1 = 700, so right is 1200 and bottom 400.
    const Utils* u = Utils::sharedUtils();
    Room r;
    r.left = u->roomWidth * std::floor(p.x / u->roomWidth);
    r.right = r.left + u->roomWidth;
    r.top = MH - u->roomHeight * std::floor((MH - p.y) / u->roomHeight);
    r.bottom = r.top - u->roomHeight;
    return r;
}

// Every node under the layer with a frame update of its own, at its level position.
void collectActors(GameLayer* g, eng::Node* n, std::vector<eng::Vec2>& out) {
    auto& scheduler = eng::Director::instance().getScheduler();
    for (eng::Node* c : n->getChildren()) {
        // Only the player itself is left out; the recursion below still visits its children.
        if (scheduler.isUpdateScheduled(c) && c != g->getPlayer())
            out.push_back(g->convertToNodeSpace(n->convertToWorldSpace(c->getPosition())));
        collectActors(g, c, out);
    }
}
}  // namespace

Room busiestRoom(GameLayer* g) {
    std::vector<eng::Vec2> actors;
    collectActors(g, g, actors);
    const float MH = mapHeight(g);
    Room best;
    // Starting at -1 lets the first candidate win, and ties keep the earlier room. Without actors
    // the room stays empty, and enterRoom finds no cell in it.
    best.actors = -1;
    for (eng::Vec2 p : actors) {
        Room r = roomAt(p, MH);
        r.actors = int(std::count_if(actors.begin(), actors.end(), [&](eng::Vec2 q) {
            return q.x >= r.left && q.x <= r.right && q.y >= r.bottom && q.y <= r.top;
        }));
        if (r.actors > best.actors) best = r;
    }
    return best;
}

bool startLevel(const std::string& file, const std::function<void()>& step) {
    Utils::sharedUtils()->goToLevel(file);
    for (int i = 0; i < 400; ++i) {
        step();
        GameLayer* g = gameLayer();
        if (g && g->getPlayer()) return true;
    }
    return false;
}

bool enterRoom(GameLayer* g, const Room& room) {
    MapManager* map = g->getMapManager();
    Hero* hero = g->getPlayer();
    if (!map || !map->getTileMap() || !hero) return false;
    const float ts = map->getTileMap()->getTileSize().height;
    const eng::Vec2 centre((room.left + room.right) / 2, (room.bottom + room.top) / 2);
    // An empty cell with an empty one above and a wall below, nearest the room's centre.
    bool found = false;
    eng::Vec2 best;
    // Samples cell centres. y starts one cell up and stops one short of the top, so the floor and
    // headroom cells lie inside the room: with ts = 32, bottom 0 and top 320, y runs from 48 to
    // 272.
    for (float x = room.left + ts / 2; x < room.right; x += ts)
        for (float y = room.bottom + ts * 1.5f; y < room.top - ts; y += ts) {
            eng::Vec2 p(x, y);
            if (!map->is(p, MO_NONE) || !map->is(eng::Vec2(x, y + ts), MO_NONE) ||
                !map->is(eng::Vec2(x, y - ts), MO_WALL))
                continue;
            if (!found || p.distance(centre) < best.distance(centre)) best = p;
            found = true;
        }
    if (!found) return false;
    // Set only once a place is found, and left on: the caller clears it.
    Utils::sharedUtils()->isImmortal = true;
    // Feet on the floor: the hero's position is the centre of its picture.
    hero->setPosition(best.x, best.y - ts / 2 + hero->getContentSize().height / 2 + 2);
    g->borders();
    g->setViewPoint(g->getViewPoint());
    eng::NotificationCenter::instance().post("MSG_WAKEUP", g);
    eng::NotificationCenter::instance().post("MSG_SLEEP", g);
    return true;
}

bool inRoom(GameLayer* g, const Room& room) {
    const Utils* u = Utils::sharedUtils();
    (void)g;
    // An exact float comparison, so the live edges must come out just as roomAt computes them.
    return u->roomLeft == room.left && u->roomTop == room.top;
}

}  // namespace bench
