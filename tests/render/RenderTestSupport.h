#pragma once
// A throwaway asset root for each test, small picture and text writers, and the offscreen GL app.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "support/TempDir.h"
#include "engine/core/Director.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Notifications.h"
#include "engine/core/Random.h"
#include "engine/core/Settings.h"
#include "engine/platform/SdlApp.h"
#include "engine/render/Texture.h"

namespace rt {

namespace fs = std::filesystem;

// A temporary folder that is the asset root while it lives.
class TempAssets : public test::TempDir {
public:
    TempAssets() : TempDir("render") { eng::Files::instance().setRoot(string()); }

    // A picture whose pixel (x, y), y from the top, is colour(x, y).
    void png(const std::string& rel, int w, int h, const std::function<eng::Color4B(int, int)>& colour) const {
        makeDir(fs::path(rel).parent_path());
        std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                eng::Color4B c = colour(x, y);
                uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
                p[0] = c.r;
                p[1] = c.g;
                p[2] = c.b;
                p[3] = c.a;
            }
        ASSERT_TRUE(eng::writePngFile((*this / rel).string(), w, h, px.data()));
    }
    void solidPng(const std::string& rel, int w, int h, eng::Color4B c) const {
        png(rel, w, h, [c](int, int) { return c; });
    }
    void copyFixture(const std::string& name, const std::string& rel) const {
        copy(fs::path(TUMBLEKIN_RENDER_FIXTURES) / name, rel);
    }
};

// Collects error lines so tests can check that bad input was reported.
class LogCapture {
public:
    LogCapture() {
        eng::setLogSink([this](eng::LogLevel l, const std::string& s) {
            if (l >= eng::LogLevel::Warn) errors += s + "\n";
        });
    }
    ~LogCapture() { eng::setLogSink({}); }
    std::string errors;
};

// Clean engine state around each test: no scene, empty caches and bus, a fixed seed.
class EngineReset {
public:
    EngineReset() { reset(); }
    ~EngineReset() { reset(); }
    static void reset() {
        eng::Director::instance().end();
        eng::Director::instance().resume();
        eng::Director::instance().purgeCachedData();
        eng::NotificationCenter::instance().removeAll();
        eng::seedRandom(1234);
    }
};

// The offscreen window at the design size, so one design point is one pixel.
class GlApp {
public:
    GlApp() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        eng::AppConfig c;
        c.hidden = true;
        c.vsync = false;
        c.resizable = false;
        ok_ = app_.init(c);
        eng::Director::instance().setDesignResolution(1136.f, 640.f, eng::ResolutionPolicy::NoBorder);
    }
    bool ok() const { return ok_; }
    eng::SdlApp& app() { return app_; }
    eng::GlRenderer& gl() { return app_.renderer(); }
    void frame() { app_.drawFrame(); }
    // The colour at a design point (centre of that pixel).
    eng::Color4B at(int x, int y) { return gl().pixelAt(x, y); }

private:
    eng::SdlApp app_;
    bool ok_ = false;
};

// The game itself in an offscreen window of `width` x `height`: the built resource root, the
// settings in `dataDir`. False when the root or the window cannot be had.
inline bool openGame(eng::SdlApp& app, const fs::path& dataDir, int width = 1136, int height = 640) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (!eng::Files::instance().setRoot(TUMBLEKIN_ASSET_DIR)) return false;
    eng::SettingsStore::instance().setFilePath((dataDir / "settings.txt").string());
    eng::AppConfig c;
    c.hidden = true;
    c.vsync = false;
    c.resizable = false;
    c.width = width;
    c.height = height;
    return app.init(c);
}

inline std::string str(eng::Color4B c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
           std::to_string(c.a) + ")";
}

// Channels within `tol` of each other (alpha ignored: the frame is opaque on screen).
inline bool near(eng::Color4B a, eng::Color4B b, int tol = 2) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

}  // namespace rt

#define EXPECT_COLOR(actual, expected)                                                            \
    EXPECT_PRED2([](eng::Color4B a, eng::Color4B b) { return rt::near(a, b); }, actual, expected) \
        << rt::str(actual) << " vs " << rt::str(expected)
