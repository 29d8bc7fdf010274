/*
 * Calls per-frame updates and keyed timers for their targets, in that order, after the systems.
 * Callbacks may schedule or unschedule anything while update() runs: removal only marks an entry
 * dead, and compact() erases it once the loops are done. A running callback is thus never
 * destroyed under itself. Entries hold bare target pointers, so a target must unschedule itself
 * before it dies, as Node's destructor does.
 */
#include "engine/core/Scheduler.h"

#include <algorithm>

#include "engine/core/Ref.h"

namespace eng {

void Scheduler::scheduleUpdate(Ref* target, Callback fn, bool paused) {
    // A second call keeps the first callback and its paused state.
    if (isUpdateScheduled(target)) return;
    updates_.push_back(std::make_unique<UpdateEntry>(UpdateEntry{target, std::move(fn), paused}));
}

void Scheduler::unscheduleUpdate(Ref* target) {
    for (auto& u : updates_)
        if (u->target == target && !u->dead) {
            u->dead = true;
            needsCompact_ = true;
        }
    if (!updating_) compact();
}

bool Scheduler::isUpdateScheduled(const Ref* target) const {
    return std::any_of(updates_.begin(), updates_.end(),
                       [&](const auto& u) { return u->target == target && !u->dead; });
}

void Scheduler::schedule(Ref* target, std::string_view key, Callback fn, double interval, uint32_t repeat, double delay,
                         bool paused) {
    // Scheduling a key again replaces its timer, and the timing starts afresh.
    unschedule(target, key);
    interval = std::max(0.0, interval);
    // The delay sets only the first due time: delay 2 with interval 0.5 fires at 2, 2.5 and 3
    // seconds. Repeat counts the extra firings, so repeat 2 fires three times.
    auto t =
        std::make_unique<Timer>(Timer{target, std::string(key), std::move(fn), interval, delay > 0.0 ? delay : interval,
                                      0.0, repeat == kRepeatForever ? 0u : repeat, repeat == kRepeatForever, paused});
    timers_.push_back(std::move(t));
}

void Scheduler::unschedule(Ref* target, std::string_view key) {
    for (auto& t : timers_)
        if (t->target == target && !t->dead && t->key == key) {
            t->dead = true;
            needsCompact_ = true;
        }
    if (!updating_) compact();
}

bool Scheduler::isScheduled(const Ref* target, std::string_view key) const {
    return std::any_of(timers_.begin(), timers_.end(),
                       [&](const auto& t) { return t->target == target && !t->dead && t->key == key; });
}

void Scheduler::unscheduleAll(Ref* target) {
    for (auto& u : updates_)
        if (u->target == target) u->dead = true;
    for (auto& t : timers_)
        if (t->target == target) t->dead = true;
    needsCompact_ = true;
    if (!updating_) compact();
}

void Scheduler::pauseTarget(Ref* target) {
    for (auto& u : updates_)
        if (u->target == target) u->paused = true;
    for (auto& t : timers_)
        if (t->target == target) t->paused = true;
}

void Scheduler::resumeTarget(Ref* target) {
    for (auto& u : updates_)
        if (u->target == target) u->paused = false;
    for (auto& t : timers_)
        if (t->target == target) t->paused = false;
}

void Scheduler::update(double dt) {
    updating_ = true;
    for (auto& system : systems_) system(dt);

    // The count is fixed up front, so entries added by callbacks wait for the next frame. Such
    // additions may reallocate the vector, but the entries sit behind unique_ptr and u stays
    // valid.
    for (size_t i = 0, n = updates_.size(); i < n; ++i) {
        UpdateEntry* u = updates_[i].get();
        if (u->dead || u->paused) continue;
        // Keep the target alive until its own update returns, even if it removes itself.
        u->target->retain();
        u->fn(dt);
        u->target->release();
    }

    for (size_t i = 0, n = timers_.size(); i < n; ++i) {
        Timer* t = timers_[i].get();
        // Paused timers gather no time, so they go on later from where they stopped.
        if (t->dead || t->paused) continue;
        t->accumulated += dt;
        Ref* target = t->target;
        target->retain();
        // Catches up after a long frame: with interval 0.5 and dt 1.2 it fires twice and carries
        // 0.2 over. The flags are tested again each round because the callback may stop or pause
        // its own timer.
        while (!t->dead && !t->paused && t->accumulated >= t->nextDue - kTimeEpsilon) {
            t->accumulated = std::max(0.0, t->accumulated - t->nextDue);
            t->nextDue = t->interval;
            if (!t->forever) {
                if (t->remaining == 0) {
                    // Marked before the last call, so the callback already sees the key as free
                    // and can schedule it again.
                    t->dead = true;
                    needsCompact_ = true;
                } else {
                    --t->remaining;
                }
            }
            t->fn(t->interval > 0.0 ? t->interval : dt);
            if (t->interval <= 0.0) break;  // an every-frame timer fires once per frame
        }
        target->release();
    }
    updating_ = false;
    if (needsCompact_) compact();
}

// Must not run during update(), whose loops index these vectors and hold pointers to the entries.
void Scheduler::compact() {
    needsCompact_ = false;
    updates_.erase(std::remove_if(updates_.begin(), updates_.end(), [](const auto& u) { return u->dead; }),
                   updates_.end());
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](const auto& t) { return t->dead; }), timers_.end());
}

}  // namespace eng
