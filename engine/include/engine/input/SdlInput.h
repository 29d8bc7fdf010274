#pragma once
// Turns SDL events into the engine's input: the left mouse button is touch 0; SDL fingers are
// touches 1, 2, ... (the lowest free number, given back when the finger lifts); Escape and the
// system back key are the back key; keys and game controllers reach the InputEvents listeners.
// SDL's synthetic events (mouse made from touch, touch made from mouse) are dropped, so one
// finger is always exactly one touch. The window application hands every event to handleEvent.

#include <cstdint>
#include <map>
#include <utility>

union SDL_Event;
struct _SDL_GameController;

namespace eng {

class SdlInput {
public:
    static SdlInput& instance();

    // True when the event was input and has been dispatched.
    bool handleEvent(const SDL_Event& event);
    // Opens the controllers already plugged in; later ones arrive as hot-plug events.
    // Needs SDL's game-controller subsystem, which this starts if it is not running.
    void openGamepads();
    // Closes the controllers and cancels every touch that is down.
    void reset();

    int fingerCount() const { return int(fingers_.size()); }
    bool isMouseDown() const { return mouseDown_; }

private:
    int touchIdForFinger(int64_t device, int64_t finger, bool create);
    void openGamepad(int deviceIndex);

    bool mouseDown_ = false;
    std::map<std::pair<int64_t, int64_t>, int> fingers_;  // (device, finger) -> touch id
    std::map<int32_t, _SDL_GameController*> pads_;        // joystick instance id -> controller
};

}  // namespace eng
