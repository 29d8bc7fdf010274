#include "engine/platform/FramePacer.h"

#include <cmath>

namespace eng {

int FramePacer::advance(double elapsed) {
    if (!(elapsed >= 0)) elapsed = 0;  // a clock going back, or NaN
    if (elapsed > kStallLimit) {
        // A stall (debugger, window drag, sleep): one frame now, the rest of the time dropped.
        due_ = 0;
        return 1;
    }
    due_ += elapsed;
    double frames = std::round(due_ / interval_);
    if (frames >= 1 && std::fabs(due_ - frames * interval_) < kSnap) due_ = frames * interval_;
    int n = int(std::floor(due_ / interval_ + 1e-9));
    due_ -= n * interval_;
    if (due_ < 0) due_ = 0;
    return n;
}

}  // namespace eng
