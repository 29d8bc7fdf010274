#pragma once
// The keys a plan holds down, pressed and let go through the same key events the keyboard sends.
// A tap is a press let go on the next frame.

#include <set>
#include <vector>

#include "engine/input/InputEvents.h"

class HeldKeys {
public:
    void down(eng::Key k);
    void up(eng::Key k);
    // Lets go of every key but these, and holds these.
    void holdOnly(std::set<eng::Key> keys);
    void releaseAll() { holdOnly({}); }
    // Down now, up on the next frame.
    void tap(eng::Key k);
    // Lets go of the last frame's taps: the first thing of each frame.
    void endTaps();
    const std::set<eng::Key>& held() const { return held_; }

    // The arrow that walks that way: -1 left, +1 right.
    static eng::Key toward(int dir) { return dir < 0 ? eng::Key::Left : eng::Key::Right; }

private:
    std::set<eng::Key> held_;
    std::vector<eng::Key> pendingUp_;
};
