#pragma once
// The back key, the keyboard and gamepads, in the engine's own terms so the game never sees SDL.
//
// The back key (Escape on desktops, the system back key on phones) goes to every handler that
// is enabled, the most recently enabled first. A scene normally has one layer that takes it; a
// modal popup does not, so the back key still reaches the layer below (which guards itself).
// Key and gamepad listeners hear every event, in the order they were added. The back key's key
// also reaches the key listeners as an ordinary key.
//
// As with touches, handlers may come and go inside a callback, and die with their owner.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Ref.h"

namespace eng {

// clang-format off
enum class Key : uint16_t {
    Unknown = 0,
    Escape, Back, Enter, Space, Tab, Backspace, Pause,
    Left, Right, Up, Down,
    LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
};
// clang-format on

struct KeyEvent {
    Key key = Key::Unknown;
    bool pressed = false;  // false: released
    bool repeat = false;   // a key held down repeating
    int32_t native = 0;    // the platform's key code, for keys without a name here
};

// clang-format off
enum class GamepadButton : uint8_t {
    Unknown = 0,
    A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
    DpadUp, DpadDown, DpadLeft, DpadRight,
};
// clang-format on

enum class GamepadAxis : uint8_t { Unknown = 0, LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger };

struct GamepadEvent {
    enum class Type : uint8_t { Connected, Disconnected, ButtonDown, ButtonUp, Axis };
    Type type = Type::Connected;
    int pad = 0;  // stays the same for one pad while it is plugged in
    GamepadButton button = GamepadButton::Unknown;
    GamepadAxis axis = GamepadAxis::Unknown;
    float value = 0.f;  // sticks -1..1 (right and down positive), triggers 0..1
};

class InputEvents {
public:
    using HandlerId = uint64_t;  // 0 is never a handler

    static InputEvents& instance();

    // The back key goes to every handler, the most recent first; a swallowing one (a modal panel)
    // keeps it from those added before it.
    HandlerId addBackKeyHandler(Ref* owner, std::function<void()> fn, bool swallows = false);
    HandlerId addKeyListener(Ref* owner, std::function<void(const KeyEvent&)> fn);
    HandlerId addGamepadListener(Ref* owner, std::function<void(const GamepadEvent&)> fn);
    void removeHandler(HandlerId id);
    void removeHandlers(Ref* owner);
    void removeAllHandlers();
    bool hasHandler(HandlerId id) const;

    void dispatchBackKey();
    void dispatchKey(const KeyEvent& e);
    void dispatchGamepad(const GamepadEvent& e);
    // The back key as another key or button means it (a pad's B, Backspace in a menu): handlers
    // hear it, the raw observer does not, since it has seen the key that made it.
    void deliverBackKey();

    // A key filter is asked first about every key and pad event; answering true keeps the event
    // from the listeners (the menus' focus takes the arrows and Enter while a menu is up).
    void setFilter(std::function<bool(const KeyEvent*, const GamepadEvent*)> filter) { filter_ = std::move(filter); }

    // What the player used last: a finger or the mouse, or a key or a pad (a press, or a stick
    // pushed past half-way). Controls meant for fingers step aside while keys play.
    enum class Source : uint8_t { Pointer, Buttons };
    Source lastSource() const { return lastSource_; }
    void notePointer() { lastSource_ = Source::Pointer; }

    // Sees every event before it is dispatched (the replay recorder); a null key and pad is the
    // back key.
    using RawObserver = std::function<void(const KeyEvent* key, const GamepadEvent* pad)>;
    void setRawObserver(RawObserver observer) { rawObserver_ = std::move(observer); }

private:
    friend void forgetInputOwner(Ref* owner);
    enum class Kind { Back, Key, Pad };
    struct Handler {
        HandlerId id;
        Ref* owner;
        Kind kind;
        std::function<void()> back;
        std::function<void(const KeyEvent&)> key;
        std::function<void(const GamepadEvent&)> pad;
        bool removed = false;
        bool swallows = false;
    };
    using HandlerPtr = std::shared_ptr<Handler>;

    HandlerId add(HandlerPtr h);
    void forgetOwner(Ref* owner) { removeHandlers(owner); }

    RawObserver rawObserver_;
    std::function<bool(const KeyEvent*, const GamepadEvent*)> filter_;
    Source lastSource_ = Source::Pointer;
    std::vector<HandlerPtr> handlers_;  // in order of adding
    HandlerId nextId_ = 1;
};

}  // namespace eng
