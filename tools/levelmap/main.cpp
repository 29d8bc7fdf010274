// levelmap: pictures of levels as a player sees them, drawn by the game's own renderer (GLES2 on
// SDL's offscreen driver unless SDL_VIDEODRIVER says otherwise: no display is needed).
//
//   levelmap map ASSET_ROOT OUT_DIR LEVEL.tmx...      -> OUT_DIR/<level>.png: every room of the level
//       as the camera shows it (the 900 x 540 window inside the screen's frame), laid out as the
//       rooms lie in the map, for looking the whole level over
//   levelmap gallery ASSET_ROOT OUT_DIR LEVEL.tmx...  -> OUT_DIR/<level>.png: the first room with the
//       HUD, as the level starts, at half size
//
// Every run starts from seed 1 with fresh settings that are thrown away, so the same level gives
// the same picture.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "hero/Hero.h"
#include "hud/TAMainHUD.h"
#include "scene/GameLayer.h"
#include "shell/Utils.h"
#include "world/MapManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Director.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Settings.h"
#include "engine/platform/SdlApp.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/tilemap/TmxTiledMap.h"

namespace fs = std::filesystem;
using namespace eng;

// The leak checker's stop-the-world at exit can crash while Mesa's rasteriser threads wind down;
// leaks are the headless suites' to find, as for the render tests.
extern "C" int __lsan_is_turned_off() { return 1; }

namespace {

constexpr int kWinW = 1136, kWinH = 640;
constexpr int kRoomW = 900, kRoomH = 540, kMarginX = 118, kMarginY = 50;
constexpr int kGap = 6;  // between the rooms of a level map

struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    Picture(int w_, int h_, uint8_t grey) : w(w_), h(h_), px(size_t(w_) * size_t(h_) * 4, grey) {
        for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    }
    // Rows of `src` (width sw, rows from the top) from (sx, sy), w x h of them, to (dx, dy).
    void paste(const std::vector<uint8_t>& src, int sw, int sx, int sy, int cw, int ch, int dx, int dy) {
        for (int y = 0; y < ch; ++y)
            for (int x = 0; x < cw; ++x) {
                const uint8_t* s = &src[(size_t(sy + y) * size_t(sw) + size_t(sx + x)) * 4];
                uint8_t* d = &px[(size_t(dy + y) * size_t(w) + size_t(dx + x)) * 4];
                d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 255;
            }
    }
    Picture half() const {
        Picture out(w / 2, h / 2, 0);
        for (int y = 0; y < out.h; ++y)
            for (int x = 0; x < out.w; ++x)
                for (int k = 0; k < 3; ++k) {
                    int sum = 0;
                    for (int dy = 0; dy < 2; ++dy)
                        for (int dx = 0; dx < 2; ++dx)
                            sum += px[(size_t(2 * y + dy) * size_t(w) + size_t(2 * x + dx)) * 4 + size_t(k)];
                    out.px[(size_t(y) * size_t(out.w) + size_t(x)) * 4 + size_t(k)] = uint8_t((sum + 2) / 4);
                }
        return out;
    }
};

GameLayer* runningGame() {
    Scene* scene = Director::instance().getRunningScene();
    if (!scene) return nullptr;
    for (Node* n : scene->getChildren())
        if (auto* g = dynamic_cast<GameLayer*>(n); g && g->getPlayer()) return g;
    return nullptr;
}

class Painter {
public:
    explicit Painter(SdlApp& app) : app_(app) {}

    // Starts the level and plays its intro without drawing it; false if it does not start.
    GameLayer* start(const std::string& level) {
        seedRandom(1);
        Director& d = Director::instance();
        Scene* before = d.getRunningScene();
        Utils::sharedUtils()->goToLevel(level);
        d.setRenderer(&null_);
        // The new scene takes over at the next frame; the last level's layer goes with the old one.
        GameLayer* game = nullptr;
        for (int f = 0; f < 400 && !game; ++f) {
            d.drawFrame(1.0 / 60.0);
            if (d.getRunningScene() != before) game = runningGame();
        }
        d.setRenderer(&app_.renderer());
        return game;
    }
    // A few drawn frames so that what woke in the room has taken its first pose; then the frame.
    std::vector<uint8_t> frame() {
        for (int f = 0; f < 3; ++f) app_.drawFrame();
        return app_.renderer().readPixels(0, 0, kWinW, kWinH);
    }

private:
    SdlApp& app_;
    NullRenderer null_;
};

std::string stem(const std::string& level) { return fs::path(level).stem().string(); }

int drawMap(Painter& painter, const std::string& level, const fs::path& out) {
    GameLayer* game = painter.start(level);
    if (!game) {
        std::fprintf(stderr, "levelmap: %s does not start\n", level.c_str());
        return 1;
    }
    for (Node* n : Director::instance().getRunningScene()->getChildren())
        if (dynamic_cast<TAMainHUD*>(n)) n->setVisible(false);  // the rooms alone
    game->getPlayer()->setVisible(false);  // put in each room in turn, he would stand in all of them
    const Size ms = game->getMapManager()->getTileMap()->getMapSize();
    const int cols = int(ms.width) / 20, rows = int(ms.height) / 12;
    Picture map(cols * kRoomW + (cols + 1) * kGap, rows * kRoomH + (rows + 1) * kGap, 24);
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i) {
            if (!game->lookAtRoom(i, j)) return 1;
            map.paste(painter.frame(), kWinW, kMarginX, kMarginY, kRoomW, kRoomH, kGap + i * (kRoomW + kGap),
                      kGap + j * (kRoomH + kGap));
        }
    const fs::path file = out / (stem(level) + ".png");
    if (!writePngFile(file.string(), map.w, map.h, map.px.data())) {
        std::fprintf(stderr, "levelmap: %s cannot be written\n", file.c_str());
        return 1;
    }
    std::printf("levelmap: %s, %d x %d rooms\n", file.c_str(), cols, rows);
    return 0;
}

int drawGallery(Painter& painter, const std::string& level, const fs::path& out) {
    if (!painter.start(level)) {
        std::fprintf(stderr, "levelmap: %s does not start\n", level.c_str());
        return 1;
    }
    Picture shot(kWinW, kWinH, 0);
    shot.paste(painter.frame(), kWinW, 0, 0, kWinW, kWinH, 0, 0);
    Picture small = shot.half();
    const fs::path file = out / (stem(level) + ".png");
    if (!writePngFile(file.string(), small.w, small.h, small.px.data())) {
        std::fprintf(stderr, "levelmap: %s cannot be written\n", file.c_str());
        return 1;
    }
    std::printf("levelmap: %s\n", file.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (argc < 5 || (mode != "map" && mode != "gallery")) {
        std::fprintf(stderr,
                     "usage: levelmap map ASSET_ROOT OUT_DIR LEVEL.tmx...\n"
                     "       levelmap gallery ASSET_ROOT OUT_DIR LEVEL.tmx...\n");
        return 2;
    }
    setLogLevel(LogLevel::Error);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    AudioEngine::instance().useBackend(std::make_unique<NullAudioBackend>());
    char dir[] = "/tmp/levelmap-XXXXXX";
    if (!::mkdtemp(dir)) return 2;
    SettingsStore::instance().setFilePath(std::string(dir) + "/settings.txt");
    const fs::path out = argv[3];
    std::error_code ec;
    fs::create_directories(out, ec);
    SdlApp app;
    AppConfig config;
    config.hidden = true;
    config.vsync = false;
    config.resizable = false;
    if (!app.init(config)) {
        std::fprintf(stderr, "levelmap: no GL window (set SDL_VIDEODRIVER=offscreen without a display)\n");
        fs::remove_all(dir, ec);
        return 2;
    }
    Director::instance().setDesignResolution(float(kWinW), float(kWinH), ResolutionPolicy::NoBorder);
    if (!Files::instance().setRoot(argv[2])) {
        std::fprintf(stderr, "levelmap: no resource root at %s\n", argv[2]);
        fs::remove_all(dir, ec);
        return 2;
    }
    Utils::sharedUtils();
    Painter painter(app);
    int faults = 0;
    for (int i = 4; i < argc; ++i)
        faults += mode == "map" ? drawMap(painter, argv[i], out) : drawGallery(painter, argv[i], out);
    Director::instance().end();
    app.shutdown();
    fs::remove_all(dir, ec);
    return faults == 0 ? 0 : 1;
}
