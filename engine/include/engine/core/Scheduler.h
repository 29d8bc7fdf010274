#pragma once
// Per-frame updates and timers. Targets are not retained: a node unschedules itself when it is
// cleaned up or destroyed. Work scheduled during a frame first runs in the next frame.
//
// Times add up in double precision; a timer is due on the first frame whose accumulated time
// reaches its interval to within 1e-9 s, and the overshoot carries into the next interval.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Ref;

class Scheduler {
public:
    using Callback = std::function<void(double dt)>;
    static constexpr uint32_t kRepeatForever = UINT32_MAX;
    static constexpr double kTimeEpsilon = 1e-9;

    // Called once per frame with dt, in the order of scheduling; a second call replaces nothing.
    void scheduleUpdate(Ref* target, Callback fn, bool paused);
    void unscheduleUpdate(Ref* target);
    bool isUpdateScheduled(const Ref* target) const;

    // Fires first after `delay` (or after `interval` when delay is 0), then every `interval`;
    // `repeat` more times after the first, or for ever. Rescheduling a key replaces its timer.
    void schedule(Ref* target, std::string_view key, Callback fn, double interval, uint32_t repeat, double delay,
                  bool paused);
    void unschedule(Ref* target, std::string_view key);
    bool isScheduled(const Ref* target, std::string_view key) const;

    void unscheduleAll(Ref* target);
    void pauseTarget(Ref* target);
    void resumeTarget(Ref* target);

    // Engine systems (actions) that run before every node update, whatever is paused per target.
    void addSystem(Callback fn) { systems_.push_back(std::move(fn)); }

    void update(double dt);

private:
    struct UpdateEntry {
        Ref* target;
        Callback fn;
        bool paused;
        bool dead = false;
    };
    struct Timer {
        Ref* target;
        std::string key;
        Callback fn;
        double interval;
        double nextDue;  // time to accumulate before the next firing
        double accumulated = 0.0;
        uint32_t remaining;  // firings left after the next one, unless forever
        bool forever;
        bool paused;
        bool dead = false;
    };
    void compact();

    std::vector<Callback> systems_;
    std::vector<std::unique_ptr<UpdateEntry>> updates_;
    std::vector<std::unique_ptr<Timer>> timers_;
    bool updating_ = false;
    bool needsCompact_ = false;
};

}  // namespace eng
