#pragma once
// Turns real time into game frames of exactly one interval each: the game advances one frame
// every 1/60 s whatever the display's refresh rate or vsync, without drift. Display jitter within
// half a millisecond of a whole number of frames counts as that number. After a stall longer
// than a quarter second the lost time is skipped, not caught up.

namespace eng {

class FramePacer {
public:
    static constexpr double kStallLimit = 0.25;
    static constexpr double kSnap = 0.0005;

    explicit FramePacer(double interval = 1.0 / 60.0) : interval_(interval > 0 ? interval : 1.0 / 60.0) {}

    // `elapsed` real seconds went by since the last call: the number of frames to step now.
    int advance(double elapsed);
    void reset() { due_ = 0; }
    double pending() const { return due_; }

private:
    double interval_;
    double due_ = 0;
};

}  // namespace eng
