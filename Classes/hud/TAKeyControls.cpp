/*
 * Turns key and gamepad events into the direction, jump and kick messages that the touch stick
 * also posts. The bindings are comma-separated names in the settings; init parses them once into
 * keyActions and padActions, and the event handlers look each event up there. Directions from
 * every device pass through hold(), which remembers what is held and posts only when the direction
 * in force changes. The static binding functions, used for menu navigation and the hint texts,
 * read the settings again on each call instead of using those maps.
 */
#include "hud/TAKeyControls.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <utility>

#include "shell/Messages.h"
#include "shell/Texts.h"
#include "engine/core/Log.h"
#include "engine/core/Notifications.h"
#include "engine/core/Settings.h"
#include "engine/ui/FocusNavigator.h"

using namespace eng;

namespace {

// Actions kLeft..kDown steer in the stick's numbering.
constexpr int kDirectionOf[] = {2, 1, 3, 4};

// clang-format off
const std::pair<const char*, Key> kKeyNames[] = {
    {"Escape", Key::Escape}, {"Back", Key::Back}, {"Enter", Key::Enter}, {"Space", Key::Space},
    {"Tab", Key::Tab}, {"Backspace", Key::Backspace}, {"Pause", Key::Pause}, {"Left", Key::Left},
    {"Right", Key::Right}, {"Up", Key::Up}, {"Down", Key::Down}, {"LeftShift", Key::LeftShift},
    {"RightShift", Key::RightShift}, {"LeftCtrl", Key::LeftCtrl}, {"RightCtrl", Key::RightCtrl},
    {"LeftAlt", Key::LeftAlt}, {"RightAlt", Key::RightAlt}, {"A", Key::A}, {"B", Key::B}, {"C", Key::C},
    {"D", Key::D}, {"E", Key::E}, {"F", Key::F}, {"G", Key::G}, {"H", Key::H}, {"I", Key::I}, {"J", Key::J},
    {"K", Key::K}, {"L", Key::L}, {"M", Key::M}, {"N", Key::N}, {"O", Key::O}, {"P", Key::P}, {"Q", Key::Q},
    {"R", Key::R}, {"S", Key::S}, {"T", Key::T}, {"U", Key::U}, {"V", Key::V}, {"W", Key::W}, {"X", Key::X},
    {"Y", Key::Y}, {"Z", Key::Z}, {"0", Key::Num0}, {"1", Key::Num1}, {"2", Key::Num2}, {"3", Key::Num3},
    {"4", Key::Num4}, {"5", Key::Num5}, {"6", Key::Num6}, {"7", Key::Num7}, {"8", Key::Num8}, {"9", Key::Num9},
    {"F1", Key::F1}, {"F2", Key::F2}, {"F3", Key::F3}, {"F4", Key::F4}, {"F5", Key::F5}, {"F6", Key::F6},
    {"F7", Key::F7}, {"F8", Key::F8}, {"F9", Key::F9}, {"F10", Key::F10}, {"F11", Key::F11}, {"F12", Key::F12},
};
// clang-format on
// clang-format off
const std::pair<const char*, GamepadButton> kButtonNames[] = {
    {"A", GamepadButton::A}, {"B", GamepadButton::B}, {"X", GamepadButton::X}, {"Y", GamepadButton::Y},
    {"Back", GamepadButton::Back}, {"Guide", GamepadButton::Guide}, {"Start", GamepadButton::Start},
    {"LeftStick", GamepadButton::LeftStick}, {"RightStick", GamepadButton::RightStick},
    {"LeftShoulder", GamepadButton::LeftShoulder}, {"RightShoulder", GamepadButton::RightShoulder},
    {"DpadUp", GamepadButton::DpadUp}, {"DpadDown", GamepadButton::DpadDown},
    {"DpadLeft", GamepadButton::DpadLeft}, {"DpadRight", GamepadButton::DpadRight},
};
// clang-format on

bool sameName(const std::string& a, const char* b) {
    // The lengths are compared first, so the loop can index both strings by the same i. The casts
    // matter because tolower is undefined for negative char values.
    size_t n = std::char_traits<char>::length(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Names are trimmed at both ends and blank pieces dropped: " X, LeftCtrl ,," gives "X" and
// "LeftCtrl". A blank list gives an empty vector.
std::vector<std::string> splitNames(const std::string& list) {
    std::vector<std::string> out;
    std::string cur;
    auto flush = [&] {
        size_t b = cur.find_first_not_of(" \t"), e = cur.find_last_not_of(" \t");
        // On a blank piece both searches return npos, so testing b covers e as well.
        if (b != std::string::npos) out.push_back(cur.substr(b, e - b + 1));
        cur.clear();
    };
    for (char c : list) {
        if (c == ',') flush();
        else cur += c;
    }
    // The last name has no comma after it, so it is still waiting in cur.
    flush();
    return out;
}

// Sources that hold a direction: keys and pad buttons by code, the sticks by pad and axis.
long keySource(Key k) { return long(k); }
// Pad 1 with button code 3 becomes 0x10103, and padOfSource gets back 0x103 / 0x100 = 1. The
// sources stay distinct only while key codes are below 0x10000 and button codes below 0x100.
long buttonSource(int pad, GamepadButton b) { return 0x10000L + long(pad) * 0x100 + long(b); }
// Each axis has a source of its own, so a stick pushed diagonally can hold two directions at once.
// Pad 1 gives offsets 2 and 3, and both halve to 1 in padOfSource.
long stickSource(int pad, bool vertical) { return 0x20000000L + long(pad) * 2 + (vertical ? 1 : 0); }
// The highest range is tested first, because a stick source would pass the button test too. Keys
// belong to no pad and give -1.
int padOfSource(long s) {
    if (s >= 0x20000000L) return int((s - 0x20000000L) / 2);
    if (s >= 0x10000L) return int((s - 0x10000L) / 0x100);
    return -1;
}

}  // namespace

TAKeyControls* TAKeyControls::create() { return createAutoreleased<TAKeyControls>(); }

bool TAKeyControls::init() {
    if (!Layer::init()) return false;
    setKeyboardEnabled(true);
    setGamepadEnabled(true);
    loadBindings();
    NotificationCenter::instance().addObserver(this, &TAKeyControls::onResetMessage, MSG_RESET_JOYSTICK);
    return true;
}

TAKeyControls::~TAKeyControls() { NotificationCenter::instance().removeAllObservers(this); }

// The tables are indexed by Action, so their order must follow the enum. Null marks an action that
// cannot be set for that device: directions have no pad entry because onGamepad steers by the
// D-pad and left stick directly, and pause has no key entry.
const char* TAKeyControls::settingsKey(Action a, bool pad) {
    static const char* const keys[] = {"keys.left", "keys.right", "keys.up", "keys.down",
                                       "keys.jump", "keys.kick",  nullptr};
    static const char* const pads[] = {nullptr, nullptr, nullptr, nullptr, "pad.jump", "pad.kick", "pad.pause"};
    return a < kActionCount ? (pad ? pads[a] : keys[a]) : nullptr;
}

// Must be null in exactly the same places as settingsKey: callers test only that one for null and
// then build a std::string from this result.
const char* TAKeyControls::defaultBinding(Action a, bool pad) {
    static const char* const keys[] = {"Left,A", "Right,D", "Up,W", "Down,S", "Space", "X,LeftCtrl", nullptr};
    static const char* const pads[] = {nullptr, nullptr, nullptr, nullptr, "A", "X,B", "Start"};
    return a < kActionCount ? (pad ? pads[a] : keys[a]) : nullptr;
}

// Case does not matter. A name not in the table gives Unknown, which the callers skip.
Key TAKeyControls::keyByName(const std::string& name) {
    for (const auto& [n, k] : kKeyNames)
        if (sameName(name, n)) return k;
    return Key::Unknown;
}

GamepadButton TAKeyControls::buttonByName(const std::string& name) {
    for (const auto& [n, b] : kButtonNames)
        if (sameName(name, n)) return b;
    return GamepadButton::Unknown;
}

// The stored list is tried first and the default only if no name in it is known: "Foo,J" gives J
// alone, while "Foo" gives the default keys. As the defaults are all in kKeyNames, the result is
// empty only for an action without a settings key; keysHint relies on that when it calls front().
std::vector<Key> TAKeyControls::keysOf(Action a) {
    std::vector<Key> out;
    const char* key = settingsKey(a, false);
    if (!key) return out;
    const std::string stored = SettingsStore::instance().getString(key, defaultBinding(a, false));
    for (const std::string& list : {stored, std::string(defaultBinding(a, false))}) {
        for (const std::string& name : splitNames(list))
            if (Key k = keyByName(name); k != Key::Unknown) out.push_back(k);
        if (!out.empty()) break;
    }
    return out;
}

// Works like keysOf, for pad buttons; the four directions give an empty list.
std::vector<GamepadButton> TAKeyControls::buttonsOf(Action a) {
    std::vector<GamepadButton> out;
    const char* key = settingsKey(a, true);
    if (!key) return out;
    const std::string stored = SettingsStore::instance().getString(key, defaultBinding(a, true));
    for (const std::string& list : {stored, std::string(defaultBinding(a, true))}) {
        for (const std::string& name : splitNames(list))
            if (GamepadButton b = buttonByName(name); b != GamepadButton::Unknown) out.push_back(b);
        if (!out.empty()) break;
    }
    return out;
}

void TAKeyControls::bindMenus() {
    using Nav = FocusNavigator;
    Nav& nav = Nav::instance();
    // Old bindings go first, so calling this again after a settings change leaves no stale keys
    // behind.
    nav.clearBindings();
    nav.bindKey(Key::Enter, Nav::Action::Press);
    nav.bindKey(Key::Backspace, Nav::Action::Back);
    nav.bindButton(GamepadButton::A, Nav::Action::Press);
    nav.bindButton(GamepadButton::B, Nav::Action::Back);
    const std::pair<Action, Nav::Action> steer[] = {{kLeft, Nav::Action::Left},
                                                    {kRight, Nav::Action::Right},
                                                    {kUp, Nav::Action::Up},
                                                    {kDown, Nav::Action::Down},
                                                    {kJump, Nav::Action::Press}};
    // The player's own steering and jump keys work in menus too, except the keys for going back: a
    // jump set to Backspace must not turn it into a press here.
    for (auto [a, to] : steer)
        for (Key k : keysOf(a))
            if (k != Key::Escape && k != Key::Back && k != Key::Backspace) nav.bindKey(k, to);
    // B keeps its meaning of going back even when it is the jump button in play.
    for (GamepadButton b : buttonsOf(kJump))
        if (b != GamepadButton::B) nav.bindButton(b, Nav::Action::Press);
    nav.install();
}

// Gives the table's spelling of the first usable key, so a stored "space,J" is shown as "Space".
std::string TAKeyControls::keyName(Action a) {
    const std::vector<Key> keys = keysOf(a);
    if (keys.empty()) return {};
    for (const auto& [n, k] : kKeyNames)
        if (k == keys.front()) return n;
    return {};
}

std::string TAKeyControls::keysHint(int language) {
    // The short arrows text is right only if all four directions have their arrow key first. If
    // just one differs, all four are spelled out, as in "A/Right/Up/Down".
    const bool arrows = keysOf(kLeft).front() == Key::Left && keysOf(kRight).front() == Key::Right &&
                        keysOf(kUp).front() == Key::Up && keysOf(kDown).front() == Key::Down;
    const std::string moves = arrows
                                  ? Texts::text(Texts::Hints, 1, language)
                                  : keyName(kLeft) + "/" + keyName(kRight) + "/" + keyName(kUp) + "/" + keyName(kDown);
    char line[256];
    // Text 0 is the format, so in each language it must take three strings in this order: moves,
    // jump, kick. Anything past 255 bytes is cut off.
    std::snprintf(line, sizeof line, Texts::text(Texts::Hints, 0, language), moves.c_str(), keyName(kJump).c_str(),
                  keyName(kKick).c_str());
    return line;
}

std::string TAKeyControls::padHint(int language) { return Texts::text(Texts::Hints, 2, language); }

// Fills in defaults only where the settings have no entry; a stored value stays as it is, even if
// it names nothing usable. The store is flushed only if something was added.
bool TAKeyControls::storeMissingBindings() {
    SettingsStore& settings = SettingsStore::instance();
    bool wrote = false;
    for (int pad = 0; pad < 2; ++pad)
        for (int i = 0; i < kActionCount; ++i)
            if (const char* key = settingsKey(Action(i), pad); key && !settings.has(key)) {
                settings.setString(key, defaultBinding(Action(i), pad));
                wrote = true;
            }
    if (wrote) settings.flush();
    return wrote;
}

// Adds to the maps without clearing them, so a second call on the same object would make each
// binding act twice.
void TAKeyControls::loadBindings() {
    SettingsStore& settings = SettingsStore::instance();
    storeMissingBindings();
    for (int pad = 0; pad < 2; ++pad) {
        for (int i = 0; i < kActionCount; ++i) {
            const Action a = Action(i);
            const char* key = settingsKey(a, pad);
            if (!key) continue;
            const char* def = defaultBinding(a, pad);
            // Names that mean nothing are skipped; a binding left with none keeps the default.
            auto bind = [&](const std::string& list, bool logBad) {
                int bound = 0;
                for (const std::string& name : splitNames(list)) {
                    if (pad) {
                        GamepadButton b = buttonByName(name);
                        if (b != GamepadButton::Unknown) {
                            // One button may carry several actions and one action several buttons;
                            // the actions run in enum order.
                            padActions[b].push_back(a);
                            ++bound;
                            continue;
                        }
                    } else {
                        Key k = keyByName(name);
                        if (k != Key::Unknown) {
                            keyActions[k].push_back(a);
                            ++bound;
                            continue;
                        }
                    }
                    if (logBad)
                        ENG_LOGE("controls: \"%s\" in %s is no %s name, skipped", name.c_str(), key,
                                 pad ? "button" : "key");
                }
                return bound;
            };
            // The count decides the fallback: with "Foo,J" the bad name is logged and J is bound,
            // with "Foo" nothing is bound and the default list takes over.
            if (bind(settings.getString(key, def), true) == 0) {
                ENG_LOGE("controls: %s binds nothing, using \"%s\"", key, def);
                bind(def, false);
            }
        }
    }
}

// Anything left in held would spoil the next press of that direction: hold() would take it as one
// more source and post nothing.
void TAKeyControls::onExit() {
    InputEnabled::onExit();
    resetControls();
}

void TAKeyControls::onResetMessage(Ref*) { resetControls(); }

// Forgets everything without posting a release. A key still down then does nothing until it is
// pressed anew, since its repeats are ignored and its key-up finds no entry. A stick still pushed
// counts as coming from the centre, so its next axis event can press again.
void TAKeyControls::resetControls() {
    held.clear();
    stickX.clear();
    stickY.clear();
}

int TAKeyControls::getPressedDirection() const { return held.empty() ? 0 : held.back().direction; }

// The held list is in order of pressing and its last entry is the direction in force. Pressing
// right and then left posts press 1 and press 2; letting go of left posts press 1 again, and
// letting go of right then posts release 1. Had right been let go first, nothing would have been
// posted for it.
void TAKeyControls::hold(int direction, long source, bool down) {
    auto it = std::find_if(held.begin(), held.end(), [&](const Held& h) { return h.direction == direction; });
    if (down) {
        if (it != held.end()) {
            // Another key for a direction already held: nothing changes.
            if (std::find(it->sources.begin(), it->sources.end(), source) == it->sources.end())
                it->sources.push_back(source);
            return;
        }
        held.push_back(Held{direction, {source}});
        NotificationCenter::instance().post(kPressMessages[direction], this);
        return;
    }
    if (it == held.end()) return;
    auto s = std::find(it->sources.begin(), it->sources.end(), source);
    // A release from a source that is not recorded, such as a key held across a reset, must not
    // end a direction that another source still holds.
    if (s == it->sources.end()) return;
    it->sources.erase(s);
    if (!it->sources.empty()) return;
    // Has to be worked out before the erase, which invalidates the iterator.
    const bool wasInForce = std::next(it) == held.end();
    held.erase(it);
    if (!wasInForce) return;
    if (held.empty()) NotificationCenter::instance().post(kReleaseMessages[direction], this);
    else NotificationCenter::instance().post(kPressMessages[held.back().direction], this);
}

void TAKeyControls::onKey(const KeyEvent& e) {
    // Auto-repeat would otherwise post jump or kick again and again while the key is down.
    if (e.repeat) return;
    auto it = keyActions.find(e.key);
    if (it == keyActions.end()) return;
    for (Action a : it->second) {
        // Relies on the four directions coming first in the enum, as kDirectionOf has just four
        // entries. Directions need both press and release; jump and kick act on the press alone.
        if (a <= kDown) hold(kDirectionOf[a], keySource(e.key), e.pressed);
        else if (!e.pressed) continue;
        else if (a == kJump) NotificationCenter::instance().post(MSG_PRESS_JUMP, this);
        else if (a == kKick) NotificationCenter::instance().post(MSG_PRESS_KICK, this);
    }
}

void TAKeyControls::releaseSourcesOf(int pad) {
    // Lifting each of the pad's sources in turn leaves the keyboard's directions in force.
    std::vector<std::pair<int, long>> sources;
    // The sources are copied out first because hold() erases from the very lists being walked
    // here.
    for (const Held& h : held)
        for (long s : h.sources)
            if (padOfSource(s) == pad) sources.emplace_back(h.direction, s);
    for (const auto& [direction, s] : sources) hold(direction, s, false);
    // Forgetting the stick's side lets a pad that returns under the same number start from the
    // centre.
    stickX.erase(pad);
    stickY.erase(pad);
}

void TAKeyControls::onGamepad(const GamepadEvent& e) {
    switch (e.type) {
        case GamepadEvent::Type::Connected: break;
        case GamepadEvent::Type::Disconnected: releaseSourcesOf(e.pad); break;
        case GamepadEvent::Type::ButtonDown:
        case GamepadEvent::Type::ButtonUp: {
            const bool down = e.type == GamepadEvent::Type::ButtonDown;
            const long source = buttonSource(e.pad, e.button);
            switch (e.button) {
                // The D-pad steers whatever the settings say: these cases return before padActions
                // is looked at.
                case GamepadButton::DpadLeft: hold(2, source, down); return;
                case GamepadButton::DpadRight: hold(1, source, down); return;
                case GamepadButton::DpadUp: hold(3, source, down); return;
                case GamepadButton::DpadDown: hold(4, source, down); return;
                default: break;
            }
            auto it = padActions.find(e.button);
            if (!down || it == padActions.end()) return;
            for (Action a : it->second) {
                if (a == kJump) NotificationCenter::instance().post(MSG_PRESS_JUMP, this);
                else if (a == kKick) NotificationCenter::instance().post(MSG_PRESS_KICK, this);
                else if (a == kPause) InputEvents::instance().deliverBackKey();
            }
            break;
        }
        case GamepadEvent::Type::Axis: {
            if (e.axis != GamepadAxis::LeftX && e.axis != GamepadAxis::LeftY) return;
            const bool vertical = e.axis == GamepadAxis::LeftY;
            // A NaN would fail both threshold tests below and leave the old direction held, so a
            // value that is not finite counts as centred.
            const float v = std::isfinite(e.value) ? e.value : 0.f;
            std::map<int, int>& axis = vertical ? stickY : stickX;
            const int was = axis.count(e.pad) ? axis[e.pad] : 0;
            // Down and right are positive on the stick.
            int now = was;
            // Between the two thresholds the old side is kept, so a stick trembling near one of
            // them does not press and release over and over.
            if (std::fabs(v) >= kStickPress) now = vertical ? (v > 0 ? 4 : 3) : (v > 0 ? 1 : 2);
            else if (std::fabs(v) < kStickRelease) now = 0;
            if (now == was) return;
            // Both sides of an axis share this source. That works because hold() looks a source up
            // within one direction's entry, so during a flick from right to left it can stand
            // under 1 and 2 at once.
            const long source = stickSource(e.pad, vertical);
            axis[e.pad] = now;
            if (now) hold(now, source, true);   // press the new side before letting go of the old,
            if (was) hold(was, source, false);  // so a flick across never stops in between
            break;
        }
    }
}
