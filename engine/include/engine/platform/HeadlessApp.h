#pragma once
// Runs the director without a window: null renderer, frames stepped by the caller at a given dt.
// Game tests, replays and benchmarks drive the whole game through it.

#include "engine/core/Director.h"

namespace eng {

class HeadlessApp {
public:
    explicit HeadlessApp(int frameWidth = 1136, int frameHeight = 640);
    ~HeadlessApp();
    HeadlessApp(const HeadlessApp&) = delete;
    HeadlessApp& operator=(const HeadlessApp&) = delete;

    void step(double dt = 1.0 / 60.0) { Director::instance().drawFrame(dt); }
    void stepFrames(int frames, double dt = 1.0 / 60.0);
    NullRenderer& renderer() { return renderer_; }

private:
    NullRenderer renderer_;
};

}  // namespace eng
