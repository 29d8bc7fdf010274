#pragma once
// Runs one scene at a time at a fixed frame interval, owns the scheduler and the action manager,
// and maps the design resolution onto the window.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Action.h"
#include "engine/core/Geometry.h"
#include "engine/core/Scheduler.h"
#include "engine/render/Renderer.h"

namespace eng {

class Scene;

// clang-format off
enum class ResolutionPolicy {
    NoBorder,  // one scale, the larger axis ratio: fills the window, the overflowing axis is cut
    ShowAll,   // one scale, the smaller axis ratio: all of the design area shows, bars elsewhere
};
// clang-format on

class Director {
public:
    static Director& instance();

    Scheduler& getScheduler() { return scheduler_; }
    ActionManager& getActionManager() { return actions_; }

    // --- scenes ---
    void runWithScene(Scene* scene);
    // The new scene takes over at the start of the next frame; the old one then leaves the stage,
    // is cleaned up and released.
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return running_; }
    Scene* getNextScene() const { return next_; }
    // Ends the running scene now and empties the pool (shutdown and test teardown).
    void end();

    // --- time ---
    // Stops updates, timers and actions; drawing and input go on.
    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    bool isPaused() const { return paused_; }
    void setAnimationInterval(double seconds) { interval_ = seconds; }
    double getAnimationInterval() const { return interval_; }
    uint64_t getTotalFrames() const { return frames_; }
    // One whole frame: scene switch, updates (unless paused), drawing, autorelease drain.
    void drawFrame() { drawFrame(interval_); }
    void drawFrame(double dt);

    // --- resolution ---
    void setFrameSize(int widthPixels, int heightPixels);
    void setDesignResolution(float width, float height, ResolutionPolicy policy);
    Size getWinSize() const { return design_; }
    Size getFrameSize() const { return Size(float(frameW_), float(frameH_)); }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }
    float getScale() const { return scale_; }
    // The part of the design area that is on screen, in design points.
    Rect getVisibleRect() const;
    Vec2 getVisibleOrigin() const { return getVisibleRect().origin; }
    Size getVisibleSize() const { return getVisibleRect().size; }
    // A window pixel (origin top-left, y down) to design points (origin bottom-left, y up).
    Vec2 convertToDesign(Vec2 windowPixel) const;
    Viewport getViewport() const;

    // --- drawing ---
    void setRenderer(Renderer* renderer) { renderer_ = renderer; }
    Renderer* getRenderer() const { return renderer_; }

    // Engine caches register here; purgeCachedData() empties them all.
    void addCachePurger(std::function<void()> purge) { purgers_.push_back(std::move(purge)); }
    void purgeCachedData();

    // Runs every frame after the updates and before drawing, also while the game is paused (a
    // paused game's menus still follow the keys).
    void addFrameHook(std::function<void()> hook) { frameHooks_.push_back(std::move(hook)); }

private:
    Director();
    void switchScene();

    Scheduler scheduler_;
    ActionManager actions_;
    Scene* running_ = nullptr;  // retained
    Scene* next_ = nullptr;     // retained
    bool paused_ = false;
    double interval_ = 1.0 / 60.0;
    double frameDt_ = 1.0 / 60.0;  // the dt of the frame being updated
    uint64_t frames_ = 0;

    int frameW_ = 1136, frameH_ = 640;
    Size design_{1136.f, 640.f};
    ResolutionPolicy policy_ = ResolutionPolicy::NoBorder;
    float scale_ = 1.f;

    Renderer* renderer_ = nullptr;
    NullRenderer nullRenderer_;
    std::vector<std::function<void()>> purgers_;
    std::vector<std::function<void()>> frameHooks_;
};

}  // namespace eng
