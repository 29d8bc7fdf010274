/*
 * Translates SDL events into calls on TouchDispatcher and InputEvents, with handleEvent() as the
 * entry point. Positions are converted to design coordinates; the left mouse button acts as touch
 * 0, while fingers get numbers from 1 up. mouseDown_ and fingers_ remember what is pressed, so
 * moves and releases without a known press are not passed on as touches. Opened controllers stay
 * in pads_ under their instance id until they are unplugged or reset() closes them.
 */
#include "engine/input/SdlInput.h"

#include <SDL.h>

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/input/InputEvents.h"
#include "engine/input/Touch.h"

namespace eng {

namespace {

// Mouse coordinates are in window units, which differ from drawable pixels on high-density
// screens; the director's frame is in drawable pixels.
Vec2 mouseToDesign(uint32_t windowId, int x, int y) {
    Director& d = Director::instance();
    Size frame = d.getFrameSize();
    // The scale stays at 1 if the window is not found or reports an empty size, which also avoids
    // a division by zero.
    float sx = 1.f, sy = 1.f;
    if (SDL_Window* w = SDL_GetWindowFromID(windowId)) {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(w, &ww, &wh);
        if (ww > 0 && wh > 0) {
            // For a window 800 units wide with a frame of 1600 pixels, sx is 2 and a click at x =
            // 100 becomes 200.
            sx = frame.width / float(ww);
            sy = frame.height / float(wh);
        }
    }
    return d.convertToDesign(Vec2(float(x) * sx, float(y) * sy));
}

// SDL reports fingers as fractions of the window from 0 to 1, so the window size is not needed:
// 0.5 on a frame 1600 wide gives 800.
Vec2 fingerToDesign(float nx, float ny) {
    Director& d = Director::instance();
    Size frame = d.getFrameSize();
    return d.convertToDesign(Vec2(nx * frame.width, ny * frame.height));
}

Key keyFromSdl(SDL_Keycode k) {
    // Counts on letters, digits and function keys being consecutive in both SDL and Key. SDLK_c
    // lies 2 after SDLK_a, so it gives Key::A plus 2, which must be Key::C.
    if (k >= SDLK_a && k <= SDLK_z) return Key(uint16_t(Key::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return Key(uint16_t(Key::Num0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return Key(uint16_t(Key::F1) + (k - SDLK_F1));
    switch (k) {
        case SDLK_ESCAPE: return Key::Escape;
        // The code SDL gives for Android's back button. It stays distinct from Escape here, though
        // handleEvent() treats both as back.
        case SDLK_AC_BACK: return Key::Back;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return Key::Enter;
        case SDLK_SPACE: return Key::Space;
        case SDLK_TAB: return Key::Tab;
        case SDLK_BACKSPACE: return Key::Backspace;
        case SDLK_PAUSE: return Key::Pause;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        case SDLK_LSHIFT: return Key::LeftShift;
        case SDLK_RSHIFT: return Key::RightShift;
        case SDLK_LCTRL: return Key::LeftCtrl;
        case SDLK_RCTRL: return Key::RightCtrl;
        case SDLK_LALT: return Key::LeftAlt;
        case SDLK_RALT: return Key::RightAlt;
        default: return Key::Unknown;
    }
}

// Buttons not listed become Unknown. handleEvent() still sends them on, while a Replay that is
// recording leaves them out.
GamepadButton buttonFromSdl(uint8_t b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A: return GamepadButton::A;
        case SDL_CONTROLLER_BUTTON_B: return GamepadButton::B;
        case SDL_CONTROLLER_BUTTON_X: return GamepadButton::X;
        case SDL_CONTROLLER_BUTTON_Y: return GamepadButton::Y;
        case SDL_CONTROLLER_BUTTON_BACK: return GamepadButton::Back;
        case SDL_CONTROLLER_BUTTON_GUIDE: return GamepadButton::Guide;
        case SDL_CONTROLLER_BUTTON_START: return GamepadButton::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return GamepadButton::LeftStick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return GamepadButton::RightStick;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return GamepadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return GamepadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return GamepadButton::DpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return GamepadButton::DpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return GamepadButton::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return GamepadButton::DpadRight;
        default: return GamepadButton::Unknown;
    }
}

// SDL reports the two triggers as axes, so they appear here and not among the buttons.
GamepadAxis axisFromSdl(uint8_t a) {
    switch (a) {
        case SDL_CONTROLLER_AXIS_LEFTX: return GamepadAxis::LeftX;
        case SDL_CONTROLLER_AXIS_LEFTY: return GamepadAxis::LeftY;
        case SDL_CONTROLLER_AXIS_RIGHTX: return GamepadAxis::RightX;
        case SDL_CONTROLLER_AXIS_RIGHTY: return GamepadAxis::RightY;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT: return GamepadAxis::LeftTrigger;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return GamepadAxis::RightTrigger;
        default: return GamepadAxis::Unknown;
    }
}

// Maps 32767 to exactly 1 and keeps the lower end at -1, within the range Replay::parse() accepts
// for an axis.
float axisValue(int16_t v) {
    float f = float(v) / 32767.f;  // -32768 would overshoot by a hair
    return f < -1.f ? -1.f : f;
}

}  // namespace

SdlInput& SdlInput::instance() {
    static SdlInput input;
    return input;
}

// Gives a finger a small touch number that it keeps until it is lifted. The device is part of the
// key because two devices may use the same finger id. Without create, an unknown finger gives -1
// and nothing is stored.
int SdlInput::touchIdForFinger(int64_t device, int64_t finger, bool create) {
    auto key = std::make_pair(device, finger);
    auto it = fingers_.find(key);
    if (it != fingers_.end()) return it->second;
    if (!create) return -1;
    // Counting starts at 1 because 0 belongs to the mouse. If fingers hold 1 and 3, the next one
    // gets 2.
    int id = 1;  // the lowest number no finger holds
    auto taken = [&](int n) {
        for (const auto& entry : fingers_)
            if (entry.second == n) return true;
        return false;
    };
    while (taken(id)) ++id;
    fingers_[key] = id;
    return id;
}

// Returns true if the event was used as input and false if it was left alone.
bool SdlInput::handleEvent(const SDL_Event& e) {
    TouchDispatcher& touches = TouchDispatcher::instance();
    InputEvents& events = InputEvents::instance();

    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // SDL can also turn touches into mouse events; these are dropped, as the finger events
            // already report them and each touch would count twice.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
            Vec2 p = mouseToDesign(e.button.windowID, e.button.x, e.button.y);
            if (e.type == SDL_MOUSEBUTTONDOWN) {
                mouseDown_ = true;
                touches.touchBegan(0, p);
            } else if (mouseDown_) {
                // A release whose press was not seen, or was cancelled when the window lost focus,
                // ends no touch.
                mouseDown_ = false;
                touches.touchEnded(0, p);
            }
            return true;
        }
        case SDL_MOUSEMOTION: {
            // Moving the mouse without the button held is no touch.
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) return false;
            Vec2 p = mouseToDesign(e.motion.windowID, e.motion.x, e.motion.y);
            if (!(e.motion.state & SDL_BUTTON_LMASK)) {
                // Released where we could not see it (outside the window).
                mouseDown_ = false;
                touches.touchEnded(0, p);
            } else {
                touches.touchMoved(0, p);
            }
            return true;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // The reverse of the check for mouse events: finger events that SDL made from the
            // mouse are already covered by touch 0.
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return false;
            Vec2 p = fingerToDesign(e.tfinger.x, e.tfinger.y);
            int64_t dev = e.tfinger.touchId, finger = e.tfinger.fingerId;
            if (e.type == SDL_FINGERDOWN) {
                // Only a press may create a number. If the finger still has one because its
                // release was lost, the same id begins again and the dispatcher cancels the old
                // touch first.
                touches.touchBegan(touchIdForFinger(dev, finger, true), p);
            } else {
                int id = touchIdForFinger(dev, finger, false);
                if (id < 0) return false;  // a finger we never saw go down
                if (e.type == SDL_FINGERMOTION) {
                    touches.touchMoved(id, p);
                } else {
                    // The number is free again before the callbacks run; id was read beforehand,
                    // so the end still reaches the right touch.
                    fingers_.erase(std::make_pair(dev, finger));
                    touches.touchEnded(id, p);
                }
            }
            return true;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            KeyEvent k;
            k.key = keyFromSdl(e.key.keysym.sym);
            k.pressed = e.type == SDL_KEYDOWN;
            k.repeat = e.key.repeat != 0;
            k.native = e.key.keysym.sym;
            bool back = k.key == Key::Escape || k.key == Key::Back;
            events.dispatchKey(k);
            // Back follows the plain key event and fires once per press: holding Escape down sends
            // repeats as keys, but no further back events.
            if (back && k.pressed && !k.repeat) events.dispatchBackKey();
            return true;
        }
        // Here which is a device index, while in the removed and other controller events it is the
        // instance id that pads_ uses as its key.
        case SDL_CONTROLLERDEVICEADDED: openGamepad(e.cdevice.which); return true;
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = pads_.find(e.cdevice.which);
            if (it != pads_.end()) {
                SDL_GameControllerClose(it->second);
                pads_.erase(it);
            }
            // Sent after the controller is closed, and also when pads_ had no entry for it.
            GamepadEvent g;
            g.type = GamepadEvent::Type::Disconnected;
            g.pad = e.cdevice.which;
            events.dispatchGamepad(g);
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            GamepadEvent g;
            g.type = e.type == SDL_CONTROLLERBUTTONDOWN ? GamepadEvent::Type::ButtonDown : GamepadEvent::Type::ButtonUp;
            g.pad = e.cbutton.which;
            g.button = buttonFromSdl(e.cbutton.button);
            // Buttons carry a value as well, 1 when pressed and 0 when released.
            g.value = e.type == SDL_CONTROLLERBUTTONDOWN ? 1.f : 0.f;
            events.dispatchGamepad(g);
            return true;
        }
        case SDL_CONTROLLERAXISMOTION: {
            GamepadEvent g;
            g.type = GamepadEvent::Type::Axis;
            g.pad = e.caxis.which;
            g.axis = axisFromSdl(e.caxis.axis);
            g.value = axisValue(e.caxis.value);
            events.dispatchGamepad(g);
            return true;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Releases happen elsewhere now; nothing must stay pressed.
                mouseDown_ = false;
                // Cleared before the cancel, so callbacks find nothing pressed. A finger lifted
                // later has no number any more and is ignored.
                fingers_.clear();
                touches.cancelAllTouches();
            }
            // Reported as not used even after a loss of focus, so the caller can still act on the
            // window event.
            return false;
        default: return false;
    }
}

// Takes a device index, which is only a position in SDL's current list; the pad is stored and
// reported under its instance id, which stays the same while it is connected.
void SdlInput::openGamepad(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) {
        ENG_LOGI("input: joystick %d is not a known game controller; ignored", deviceIndex);
        return;
    }
    SDL_GameController* gc = SDL_GameControllerOpen(deviceIndex);
    if (!gc) {
        ENG_LOGW("input: cannot open game controller %d: %s", deviceIndex, SDL_GetError());
        return;
    }
    int32_t instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc));
    if (pads_.count(instance)) {  // already open (start-up scan and hot-plug event both saw it)
        // SDL counts repeated opens of one controller, so this gives back only the extra one and
        // the handle in pads_ stays valid.
        SDL_GameControllerClose(gc);
        return;
    }
    pads_[instance] = gc;
    ENG_LOGI("input: game controller %d: %s", instance, SDL_GameControllerName(gc));
    GamepadEvent g;
    g.type = GamepadEvent::Type::Connected;
    g.pad = instance;
    InputEvents::instance().dispatchGamepad(g);
}

// Scans for controllers that are already plugged in. The subsystem is started only if it is not
// yet running; if that fails, a warning is logged and no pad is opened.
void SdlInput::openGamepads() {
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER) && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        ENG_LOGW("input: no game controller support: %s", SDL_GetError());
        return;
    }
    for (int i = 0; i < SDL_NumJoysticks(); ++i) openGamepad(i);
}

// Closes the controllers without sending Disconnected events, then cancels the live touches once
// the press state is cleared. It has to run while SDL is still up, since closing a controller
// needs it.
void SdlInput::reset() {
    for (auto& [id, gc] : pads_) SDL_GameControllerClose(gc);
    pads_.clear();
    mouseDown_ = false;
    fingers_.clear();
    TouchDispatcher::instance().cancelAllTouches();
}

}  // namespace eng
