// Moving sprites at 60 frames per second on the offscreen driver, our GLES2 renderer (one batch
// node) against SDL2's own 2D renderer (its GLES2 back end) drawing the same sprites: at fixed
// sprite counts, frames of the two drawn in alternation inside this one process, so both see the
// same load from the rest of the machine.
//
// The sprite is drawn as the game's actors are: a 32 (or 8) pixel frame with a transparent border
// around what shows, moved by whole points a frame. Ours takes it from an atlas that stores it
// trimmed (the quad covers only what shows) and samples nearest texels where a quad lies 1:1 on
// whole pixels; SDL_Renderer draws the whole frame with linear filtering, which is what it needs
// for a game scaled to the screen. Both give the same picture.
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

// The same picture for both renderers: a round, half-transparent-edged blob in the middle three
// quarters of its frame.
eng::Image blob() {
    eng::Image img;
    img.width = img.height = kSide;
    img.rgba.assign(size_t(kSide * kSide * 4), 0);
    const float half = float(kSide - 1) / 2.f, radius = float(kSide) * 3.f / 8.f;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            float dx = (float(x) - half) / radius, dy = (float(y) - half) / radius;
            float a = std::clamp(1.5f - 1.5f * std::sqrt(dx * dx + dy * dy), 0.f, 1.f);
            uint8_t* p = &img.rgba[size_t(y * kSide + x) * 4];
            p[0] = uint8_t(80 + x * 160 / kSide);
            p[1] = uint8_t(200 - y * 128 / kSide);
            p[2] = 90;
            p[3] = uint8_t(a * 255);
        }
    return img;
}

// The frame as the atlas packer stores it: the transparent border cut off, one clear texel kept.
eng::SpriteFrame* trimmedFrame(eng::Texture* texture, const eng::Image& img) {
    int x0 = img.width, y0 = img.height, x1 = -1, y1 = -1;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (img.rgba[size_t(y * img.width + x) * 4 + 3] != 0)
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = y;
    x0 = std::max(0, x0 - 1), y0 = std::max(0, y0 - 1);
    x1 = std::min(img.width - 1, x1 + 1), y1 = std::min(img.height - 1, y1 + 1);
    const float w = float(x1 - x0 + 1), h = float(y1 - y0 + 1);
    const eng::Vec2 offset((float(x0) + w / 2) - float(img.width) / 2, float(img.height) / 2 - (float(y0) + h / 2));
    return eng::SpriteFrame::create(texture, eng::Rect(float(x0), float(y0), w, h), false, offset,
                                    eng::Size(float(img.width), float(img.height)));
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
    // Whole points, as the game's movers step.
    auto step = [&] {
        float v = std::floor(r() * 7.f) - 3.f;
        return v == 0.f ? 1.f : v;
    };
    for (auto& v : m) v = {std::floor(r() * kW), std::floor(r() * kH), step(), step()};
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

double ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

double median(std::vector<double> t) {
    std::nth_element(t.begin(), t.begin() + long(t.size() / 2), t.end());
    return t[t.size() / 2];
}

// ---- ours ----

struct Ours {
    eng::SdlApp app;
    eng::RefPtr<eng::SpriteFrame> frame;
    std::vector<eng::Sprite*> sprites;
    std::vector<Mover> m;

    void build(int n) {
        app.makeCurrent();
        auto& d = eng::Director::instance();
        d.end();
        eng::Scene* scene = eng::Scene::create();
        auto* batch = eng::SpriteBatchNode::createWithTexture(frame->getTexture(), size_t(n));
        scene->addChild(batch);
        sprites.clear();
        for (int i = 0; i < n; ++i) {
            auto* s = eng::Sprite::createWithSpriteFrame(frame.get());
            batch->addChild(s);
            sprites.push_back(s);
        }
        d.runWithScene(scene);
        m = movers(n);
    }
    double frameMs() {
        app.makeCurrent();  // SDL_Renderer's GL back end brings its own context
        const auto t0 = Clock::now();
        move(m);
        for (size_t i = 0; i < sprites.size(); ++i) sprites[i]->setPosition(m[i].x, m[i].y);
        app.drawFrame();
        app.swapBuffers();
        uint8_t px[4];
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);  // wait for the GPU (here: llvmpipe)
        return ms(t0, Clock::now());
    }
};

// ---- SDL_Renderer ----

struct SdlTwoD {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    std::string name;
    std::vector<Mover> m;

    bool init(const char* driver) {
        if (driver) SDL_SetHint(SDL_HINT_RENDER_DRIVER, driver);
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        window = SDL_CreateWindow("sdl2d", 0, 0, kW, kH, SDL_WINDOW_HIDDEN);
        if (!window) return false;
        renderer = SDL_CreateRenderer(window, -1, 0);
        if (!renderer) return false;
        SDL_RendererInfo info;
        SDL_GetRendererInfo(renderer, &info);
        name = info.name;
        SDL_RenderSetVSync(renderer, 0);
        return true;
    }
    bool setPicture(const eng::Image& img) {
        if (texture) SDL_DestroyTexture(texture);
        texture =
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, img.width, img.height);
        if (!texture) return false;
        SDL_UpdateTexture(texture, nullptr, img.rgba.data(), img.width * 4);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        return true;
    }
    ~SdlTwoD() {
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
    }
    void build(int n) { m = movers(n); }
    double frameMs() {
        const auto t0 = Clock::now();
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
        return ms(t0, Clock::now());
    }
};

}  // namespace

int main(int argc, char** argv) {
    bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    const int frames = quick ? 10 : 40;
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
    SdlTwoD sdl;
    if (!sdl.init("opengles2")) {
        std::fprintf(stderr, "SDL_Renderer opengles2: not available (%s)\n", SDL_GetError());
        return 1;
    }
    double ratio32 = 0;
    for (int side : {32, 8}) {
        kSide = side;
        const eng::Image img = blob();
        eng::Texture* texture = eng::Texture::createFromImage(img, "blob");
        ours.frame = trimmedFrame(texture, img);
        if (!sdl.setPicture(img)) return 1;
        std::printf("--- %dx%d sprites (ours stores %gx%g of them) ---\n", kSide, kSide,
                    ours.frame->getRect().size.width, ours.frame->getRect().size.height);
        std::vector<double> ratios;
        for (int n : {1000, 2000, 4000, 8000, 16000}) {
            ours.build(n);
            sdl.build(n);
            for (int i = 0; i < 3; ++i) ours.frameMs(), sdl.frameMs();
            std::vector<double> a, b;
            for (int i = 0; i < frames; ++i) {
                a.push_back(ours.frameMs());
                b.push_back(sdl.frameMs());
            }
            const double oa = median(a), sb = median(b);
            ratios.push_back(sb / oa);
            std::printf("%6d sprites: ours %7.2f ms, SDL_Renderer (%s) %7.2f ms; sprites in %.1f ms: %7.0f / %7.0f\n",
                        n, oa, sdl.name.c_str(), sb, kBudgetMs, n * kBudgetMs / oa, n * kBudgetMs / sb);
            std::fflush(stdout);
        }
        const double r = median(ratios);
        if (side == 32) ratio32 = r;
        std::printf("sprites ours/SDL_Renderer at %d px: %.2f\n", side, r);
    }
    eng::Director::instance().end();
    ours.app.shutdown();
    // The figure the README keeps, last.
    std::printf("sprites ours/SDL_Renderer at 32 px: %.2f\n", ratio32);
    return 0;
}
