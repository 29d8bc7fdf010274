// Moving sprites at 60 frames per second on the offscreen driver: how many fit in the 16.7 ms
// frame budget with our GLES2 renderer (one batch node, and loose sprites), and with SDL2's own
// 2D renderer drawing the same sprites in the same run.
//
//   SDL_VIDEODRIVER=offscreen build/bench/sprite_bench [--quick]
#include <GLES2/gl2.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/platform/SdlApp.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

namespace {

constexpr double kBudgetMs = 1000.0 / 60.0;
int kSide = 32;  // changes between rounds
constexpr int kW = 1136, kH = 640;

// The same picture for both renderers: a round, half-transparent-edged blob.
eng::Image blob() {
    eng::Image img;
    img.width = img.height = kSide;
    img.rgba.resize(kSide * kSide * 4);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            float half = float(kSide - 1) / 2.f;
            float dx = (float(x) - half) / half, dy = (float(y) - half) / half;
            float a = std::clamp(1.5f - 1.5f * std::sqrt(dx * dx + dy * dy), 0.f, 1.f);
            uint8_t* p = &img.rgba[size_t(y * kSide + x) * 4];
            p[0] = uint8_t(80 + x * 160 / kSide);
            p[1] = uint8_t(200 - y * 128 / kSide);
            p[2] = 90;
            p[3] = uint8_t(a * 255);
        }
    return img;
}

// Deterministic bouncing motion shared by both renderers.
struct Mover {
    float x, y, vx, vy;
};
std::vector<Mover> movers(int n) {
    std::vector<Mover> m(static_cast<size_t>(n));
    uint32_t s = 12345;
    auto r = [&] {
        s = s * 1664525u + 1013904223u;
        return float(s >> 8) / float(1 << 24);
    };
    for (auto& v : m) v = {r() * kW, r() * kH, (r() - 0.5f) * 8, (r() - 0.5f) * 8};
    return m;
}
void move(std::vector<Mover>& m) {
    for (auto& v : m) {
        v.x += v.vx;
        v.y += v.vy;
        if (v.x < 0 || v.x > kW) v.vx = -v.vx;
        if (v.y < 0 || v.y > kH) v.vy = -v.vy;
    }
}

using Clock = std::chrono::steady_clock;

// Milliseconds of one frame with n sprites (median, after a warm-up).
using FrameCost = std::function<double(int n, int frames)>;

// The largest n whose frames stay within the budget: doubling, then bisection.
int capacity(const FrameCost& cost, int frames) {
    int lo = 0, hi = 250;
    while (cost(hi, frames) <= kBudgetMs) {
        lo = hi;
        hi *= 2;
        if (hi > 2'000'000) return lo;
    }
    while (hi - lo > std::max(25, lo / 50)) {
        int mid = (lo + hi) / 2;
        (cost(mid, frames) <= kBudgetMs ? lo : hi) = mid;
    }
    return lo;
}

double ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// The median frame: one slow frame from another process does not move the figure.
template <class F>
double medianFrame(F&& frame, int frames) {
    std::vector<double> t;
    for (int i = 0; i < frames; ++i) {
        auto t0 = Clock::now();
        frame();
        t.push_back(ms(t0, Clock::now()));
    }
    std::nth_element(t.begin(), t.begin() + long(t.size() / 2), t.end());
    return t[t.size() / 2];
}

// ---- ours ----

struct Ours {
    eng::SdlApp app;
    eng::RefPtr<eng::Texture> texture;
    bool batched;

    double cost(int n, int frames) {
        app.makeCurrent();  // SDL_Renderer's GL back end brings its own context
        auto& d = eng::Director::instance();
        d.end();
        eng::Scene* scene = eng::Scene::create();
        eng::Node* holder = scene;
        if (batched) {
            auto* batch = eng::SpriteBatchNode::createWithTexture(texture.get(), size_t(n));
            scene->addChild(batch);
            holder = batch;
        }
        std::vector<eng::Sprite*> sprites;
        for (int i = 0; i < n; ++i) {
            auto* s = eng::Sprite::createWithTexture(texture.get());
            holder->addChild(s);
            sprites.push_back(s);
        }
        d.runWithScene(scene);
        auto m = movers(n);
        auto frame = [&] {
            move(m);
            for (size_t i = 0; i < sprites.size(); ++i) sprites[i]->setPosition(m[i].x, m[i].y);
            app.drawFrame();
            app.swapBuffers();
            uint8_t px[4];
            glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);  // wait for the GPU (here: llvmpipe)
        };
        for (int i = 0; i < 3; ++i) frame();
        // BENCH_CAPTURE=dir keeps a picture of the 1000-sprite frames to look at.
        if (const char* dir = std::getenv("BENCH_CAPTURE"); dir && n == 1000) {
            app.renderer().captureNextFrame(std::string(dir) + "/ours-" + std::to_string(kSide) + ".png");
            frame();
        }
        double each = medianFrame(frame, frames);
        d.end();
        return each;
    }
};

// ---- SDL_Renderer ----

struct SdlTwoD {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    std::string name;

    bool init(const char* driver) {
        if (driver) SDL_SetHint(SDL_HINT_RENDER_DRIVER, driver);
        // The same filtering as ours (SDL defaults to nearest, which is cheaper in software).
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        window = SDL_CreateWindow("sdl2d", 0, 0, kW, kH, SDL_WINDOW_HIDDEN);
        if (!window) return false;
        renderer = SDL_CreateRenderer(window, -1, 0);
        if (!renderer) return false;
        SDL_RendererInfo info;
        SDL_GetRendererInfo(renderer, &info);
        name = info.name;
        SDL_RenderSetVSync(renderer, 0);
        eng::Image img = blob();
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, kSide, kSide);
        if (!texture) return false;
        SDL_UpdateTexture(texture, nullptr, img.rgba.data(), kSide * 4);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        return true;
    }
    ~SdlTwoD() {
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
    }
    double cost(int n, int frames) {
        auto m = movers(n);
        auto frame = [&] {
            move(m);
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
            SDL_RenderClear(renderer);
            for (const auto& v : m) {
                SDL_FRect r{v.x - kSide / 2.f, float(kH) - v.y - kSide / 2.f, float(kSide), float(kSide)};
                SDL_RenderCopyF(renderer, texture, nullptr, &r);
            }
            uint32_t px;
            SDL_Rect one{0, 0, 1, 1};
            SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ABGR8888, &px, 4);  // wait for it
            SDL_RenderPresent(renderer);
        };
        for (int i = 0; i < 3; ++i) frame();
        return medianFrame(frame, frames);
    }
};

}  // namespace

int main(int argc, char** argv) {
    bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    const int frames = quick ? 10 : 30;
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    eng::setLogLevel(eng::LogLevel::Warn);

    Ours ours;
    eng::AppConfig config;
    config.hidden = true;
    config.vsync = false;
    if (!ours.app.init(config)) {
        std::fprintf(stderr, "no GLES2 context\n");
        return 1;
    }
    std::printf("driver %s, GL %s on %s, %dx%d window, budget %.1f ms\n", SDL_GetCurrentVideoDriver(),
                (const char*)glGetString(GL_VERSION), (const char*)glGetString(GL_RENDERER), kW, kH, kBudgetMs);
    // Big sprites measure filling pixels; small ones measure the work per sprite.
    for (int side : {32, 8}) {
        kSide = side;
        std::printf("--- %dx%d sprites ---\n", kSide, kSide);
        ours.texture = eng::Texture::createFromImage(blob(), "blob");

        ours.batched = true;
        int batched = capacity([&](int n, int f) { return ours.cost(n, f); }, frames);
        std::printf("ours, one batch node:       %7d sprites per frame (%.2f ms at 1000)\n", batched,
                    ours.cost(1000, frames));
        ours.batched = false;
        int loose = capacity([&](int n, int f) { return ours.cost(n, f); }, frames);
        std::printf("ours, loose sprites:        %7d sprites per frame\n", loose);

        struct Result {
            std::string name;
            int sprites;
        };
        std::vector<Result> theirs;
        for (const char* driver : {"opengles2", "software"}) {
            SdlTwoD sdl;
            if (!sdl.init(driver)) {
                std::printf("SDL_Renderer %s: not available (%s)\n", driver, SDL_GetError());
                continue;
            }
            int n = capacity([&](int count, int f) { return sdl.cost(count, f); }, frames);
            std::printf("SDL_Renderer (%s): %7d sprites per frame (%.2f ms at 1000)\n", sdl.name.c_str(), n,
                        sdl.cost(1000, frames));
            theirs.push_back({sdl.name, n});
        }
        for (const auto& r : theirs)
            if (r.sprites > 0)
                std::printf("ratio ours(batch) / SDL_Renderer(%s): %.2f\n", r.name.c_str(),
                            double(batched) / r.sprites);
    }
    ours.app.shutdown();
    return 0;
}
