#pragma once
// The browser application (the emscripten build): a WebGL 1 context on the page's canvas drawn
// through the same GLES2 renderer, the page's events turned into the engine's input, and the
// browser's animation-frame loop driving the director in steps of exactly 1/60 s whatever the
// display's refresh rate. A hidden page is the background, a visible one the foreground.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/input/InputEvents.h"
#include "engine/platform/FramePacer.h"
#include "engine/render/GlRenderer.h"

namespace eng {

struct WebFrameStats {
    uint64_t callbacks = 0;  // animation frames the browser gave us
    uint64_t steps = 0;      // 1/60 s director frames they ran
    double workMs = 0;       // time spent inside the callbacks, in total
    double maxWorkMs = 0;    // the longest callback
    double intervalMs = 0;   // time between the callbacks, in total
};

class WebApp {
public:
    static WebApp& instance();

    // Creates the WebGL context on the canvas (a CSS selector, e.g. "#canvas") and hooks the
    // page's events. False (logged) when the browser gives no WebGL.
    bool init(const std::string& canvas);
    // Hands the loop to the browser; returns at once, the frames run from then on.
    void run();
    // Stops the loop for good (the game was left).
    void stop();
    bool isRunning() const { return running_; }

    // Called before every director step (replays, state hooks).
    void setBeforeStep(std::function<void()> fn) { beforeStep_ = std::move(fn); }
    void setOnEnterBackground(std::function<void()> fn) { onBackground_ = std::move(fn); }
    void setOnEnterForeground(std::function<void()> fn) { onForeground_ = std::move(fn); }

    GlRenderer& renderer() { return *renderer_; }
    const WebFrameStats& frameStats() const { return stats_; }

    // Events, public for the page's C callbacks.
    void pointer(int phase, int id, double cssX, double cssY);
    void key(const char* code, bool down, bool repeat);
    void visibility(bool hidden);
    void contextLost();
    void contextRestored();

private:
    WebApp() = default;
    void frame();
    void fitCanvas();
    void pollGamepads();
    static void frameThunk(void* self);

    std::string canvas_;
    intptr_t context_ = 0;
    std::unique_ptr<GlRenderer> renderer_;
    FramePacer pacer_;
    double last_ = 0;
    bool first_ = true, running_ = false, hidden_ = false, lost_ = false;
    int cssW_ = 0, cssH_ = 0, bufW_ = 0, bufH_ = 0;
    WebFrameStats stats_;
    double windowSeconds_ = 0;
    int windowSteps_ = 0;
    std::function<void()> beforeStep_, onBackground_, onForeground_;

    struct PadState {
        bool buttons[17] = {};
        float axes[4] = {};
        float triggers[2] = {};
    };
    std::map<int, PadState> pads_;
};

}  // namespace eng
