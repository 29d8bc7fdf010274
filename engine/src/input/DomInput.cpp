/*
 * Translates browser input into the engine's terms: key codes and standard gamepad button indices
 * become enum values, and touch identifiers become small finger numbers. The two lookups keep no
 * state and answer Unknown for what they do not list, while TouchNumbers remembers which number
 * each identifier holds.
 */
#include "engine/input/DomInput.h"

#include <cstdint>
#include <utility>

namespace eng {

Key keyFromDomCode(std::string_view code) {
    auto suffix = [&](std::string_view prefix, std::string_view& rest) {
        if (code.substr(0, prefix.size()) != prefix) return false;
        rest = code.substr(prefix.size());
        return true;
    };
    std::string_view rest;
    // Relies on the letters being consecutive in Key: "KeyC" becomes Key::A + 2. The digits below
    // work the same way.
    if (suffix("Key", rest) && rest.size() == 1 && rest[0] >= 'A' && rest[0] <= 'Z')
        return Key(uint16_t(Key::A) + (rest[0] - 'A'));
    if (suffix("Digit", rest) && rest.size() == 1 && rest[0] >= '0' && rest[0] <= '9')
        return Key(uint16_t(Key::Num0) + (rest[0] - '0'));
    if (suffix("F", rest) && !rest.empty() && rest.size() <= 2 && rest[0] >= '1' && rest[0] <= '9') {
        int n = rest[0] - '0';
        if (rest.size() == 2) {
            if (rest[1] < '0' || rest[1] > '9') return Key::Unknown;
            n = n * 10 + (rest[1] - '0');
        }
        // "F11" gives n = 1, then 1 * 10 + 1 = 11, and so Key::F1 + 10. "F13" ends as Unknown.
        if (n >= 1 && n <= 12) return Key(uint16_t(Key::F1) + (n - 1));
        return Key::Unknown;
    }
    // clang-format off
    static constexpr std::pair<std::string_view, Key> kNamed[] = {
        {"Escape", Key::Escape},       {"BrowserBack", Key::Back},      {"Enter", Key::Enter},
        {"NumpadEnter", Key::Enter},   {"Space", Key::Space},           {"Tab", Key::Tab},
        {"Backspace", Key::Backspace}, {"Pause", Key::Pause},           {"ArrowLeft", Key::Left},
        {"ArrowRight", Key::Right},    {"ArrowUp", Key::Up},            {"ArrowDown", Key::Down},
        {"ShiftLeft", Key::LeftShift}, {"ShiftRight", Key::RightShift}, {"ControlLeft", Key::LeftCtrl},
        {"ControlRight", Key::RightCtrl}, {"AltLeft", Key::LeftAlt},    {"AltRight", Key::RightAlt},
    };
    // clang-format on
    for (const auto& [name, key] : kNamed)
        if (code == name) return key;
    return Key::Unknown;
}

// The position in the table is the browser's button index, so the order must not change: 16 is
// Guide, and 17 is out of range and gives Unknown.
GamepadButton buttonFromStandardPad(int index) {
    // clang-format off
    static constexpr GamepadButton kButtons[] = {
        GamepadButton::A,         GamepadButton::B,          GamepadButton::X,
        GamepadButton::Y,         GamepadButton::LeftShoulder, GamepadButton::RightShoulder,
        GamepadButton::Unknown,   GamepadButton::Unknown,    // the triggers are axes here
        GamepadButton::Back,      GamepadButton::Start,      GamepadButton::LeftStick,
        GamepadButton::RightStick, GamepadButton::DpadUp,    GamepadButton::DpadDown,
        GamepadButton::DpadLeft,  GamepadButton::DpadRight,  GamepadButton::Guide,
    };
    // clang-format on
    if (index < 0 || index >= int(sizeof kButtons / sizeof kButtons[0])) return GamepadButton::Unknown;
    return kButtons[index];
}

int TouchNumbers::number(long identifier, bool create) {
    auto it = fingers_.find(identifier);
    if (it != fingers_.end()) return it->second;
    // Without create, an identifier that has no number yet gives -1 and the map is left alone.
    if (!create) return -1;
    int n = 1;
    // Finds the lowest free number from 1 up. The map is not ordered by number, so each clash
    // restarts the scan with the next candidate: with 1 and 3 taken, n goes to 2 and stays there.
    for (bool taken = true; taken;) {
        taken = false;
        for (const auto& entry : fingers_)
            if (entry.second == n) {
                taken = true;
                ++n;
                break;
            }
    }
    fingers_[identifier] = n;
    return n;
}

}  // namespace eng
