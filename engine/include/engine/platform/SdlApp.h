#pragma once
// The desktop application: an SDL2 window with a GLES 2.0 context, the event pump and the main
// loop. The director always steps 1/60 s; real time is only used to decide how many steps are due.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/GlRenderer.h"

union SDL_Event;
struct SDL_Window;

namespace eng {

struct AppConfig {
    std::string title = "Tumblekin";
    int width = 1136, height = 640;
    bool fullscreen = false;
    bool resizable = true;
    bool hidden = false;  // no window on screen (render tests)
    bool vsync = true;
    bool showStats = false;
    // Capture the frame to this PNG once `captureFrame` frames have been drawn (1 = the first).
    std::string capturePath;
    uint64_t captureFrame = 0;
    // Stop after this many frames (0: run until quit).
    uint64_t maxFrames = 0;

    // Reads --fullscreen, --window WxH, --stats, --no-vsync, --capture FILE, --capture-frame N,
    // --frames N; other arguments are left for the host. False (with `error` set) on a bad value.
    bool parseArgs(const std::vector<std::string>& args, std::vector<std::string>* rest, std::string* error);
};

class SdlApp {
public:
    SdlApp();
    ~SdlApp();
    SdlApp(const SdlApp&) = delete;
    SdlApp& operator=(const SdlApp&) = delete;

    // Opens the window and the context and makes the director draw through GLES2. False (logged)
    // when SDL or GL cannot be started.
    bool init(const AppConfig& config);
    void shutdown();

    // Until quit (or maxFrames): events, due 1/60 s frames, swap.
    void run();
    void quit() { running_ = false; }
    bool isRunning() const { return running_; }
    // Handles pending events; false once a quit was asked for.
    bool pumpEvents();
    // One director frame of exactly the animation interval, without swapping (tests read the pixels).
    void drawFrame();
    void swapBuffers();
    // Blocks until the GL driver has finished every frame given to it (a software rasteriser
    // works behind the caller): for measuring what a frame really costs.
    void waitForGpu();
    // Makes this app's GL context current again (after other code used its own).
    void makeCurrent();
    // Frames this app has drawn since init.
    uint64_t framesDrawn() const { return framesDrawn_; }

    // Drops the GL context and makes a new one, then reloads shaders and textures, as when the
    // app comes back with its context lost. Posts "event_come_to_foreground".
    bool recreateContext();

    // Every SDL event goes here first (the input module listens).
    void setEventHandler(std::function<void(const SDL_Event&)> handler) { eventHandler_ = std::move(handler); }
    void setOnEnterBackground(std::function<void()> fn) { onBackground_ = std::move(fn); }
    void setOnEnterForeground(std::function<void()> fn) { onForeground_ = std::move(fn); }
    void setOnQuit(std::function<void()> fn) { onQuit_ = std::move(fn); }
    // Once, when the first frame has been swapped to the screen: for what start-up need not wait
    // for (the sound device, the pads).
    void setOnFirstFrameShown(std::function<void()> fn) { onFirstFrameShown_ = std::move(fn); }
    // Where the capture key writes its pictures ("capture-<frame>.png" inside it).
    void setCaptureFolder(std::string folder) { captureFolder_ = std::move(folder); }

    GlRenderer& renderer() { return *renderer_; }
    SDL_Window* window() const { return window_; }
    void drawableSize(int& w, int& h) const;
    void setFullscreen(bool on);
    // The window's icon, from 8-bit RGBA rows from the top; false (logged) when SDL refuses it.
    bool setIcon(int width, int height, const uint8_t* rgba);
    bool isFullscreen() const;
    // F11 and Alt+Enter toggle fullscreen; this hears the new state (to remember it).
    void setOnFullscreenChanged(std::function<void(bool)> fn) { onFullscreen_ = std::move(fn); }

    static constexpr int kCaptureKey = 0x40000045;  // SDLK_F12
    static constexpr int kStatsKey = 0x4000003C;    // SDLK_F3

private:
    // The window and its context, as the config asks; false when SDL refuses either (logged as
    // an error on the last try).
    bool openWindow(const AppConfig& config, bool lastTry);
    void handle(const SDL_Event& e);
    void applyDrawableSize();

    AppConfig config_;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    std::unique_ptr<GlRenderer> renderer_;
    bool sdlStarted_ = false;
    bool running_ = false;
    uint64_t framesDrawn_ = 0;
    bool ageLogged_ = false;
    std::string captureFolder_ = ".";
    std::function<void(const SDL_Event&)> eventHandler_;
    std::function<void()> onBackground_, onForeground_, onQuit_, onFirstFrameShown_;
    std::function<void(bool)> onFullscreen_;
};

}  // namespace eng
