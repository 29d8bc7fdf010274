/*
 * Stores input as events stamped with frame numbers, reads and writes them as text with one event
 * per line, and feeds them back into TouchDispatcher and InputEvents. parse() and serialise()
 * share the name tables and must agree on the line format. dispatch() walks events_ with cursor_,
 * which only moves forward and so relies on frames that never go down. Recording hooks the raw
 * observers of both dispatchers; as each has a single observer slot, g_recorder lets one Replay
 * record at a time.
 */
#include "engine/input/Replay.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/core/CharConv.h"
#include "engine/core/Checked.h"
#include "engine/core/Director.h"
#include "engine/core/Files.h"
#include "engine/input/Touch.h"

namespace eng {

namespace {

// clang-format off
const char* const kKeyNames[] = {
    "Unknown", "Escape", "Back", "Enter", "Space", "Tab", "Backspace", "Pause", "Left", "Right", "Up", "Down",
    "LeftShift", "RightShift", "LeftCtrl", "RightCtrl", "LeftAlt", "RightAlt",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W",
    "X", "Y", "Z", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
};
// clang-format on
const char* const kButtonNames[] = {"Unknown",
                                    "A",
                                    "B",
                                    "X",
                                    "Y",
                                    "Back",
                                    "Guide",
                                    "Start",
                                    "LeftStick",
                                    "RightStick",
                                    "LeftShoulder",
                                    "RightShoulder",
                                    "DpadUp",
                                    "DpadDown",
                                    "DpadLeft",
                                    "DpadRight"};
// Like the two tables above, this is indexed by the enum's value, so a name must sit at the
// position of its enumerator, with "Unknown" at 0.
const char* const kAxisNames[] = {"Unknown", "LeftX", "LeftY", "RightX", "RightY", "LeftTrigger", "RightTrigger"};

// Returns the position of the name, so "LeftY" gives 2 in kAxisNames. The search starts at 1,
// which means that a name not found and the text "Unknown" both come back as 0.
template <size_t N>
int indexOf(const char* const (&names)[N], std::string_view name) {
    for (size_t i = 1; i < N; ++i)
        if (name == names[i]) return int(i);
    return 0;
}

// The number must use up the whole word: "12x" is refused because reading stops before the x.
bool toNumber(std::string_view s, double& out) {
    auto [end, ec] = fromChars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

// Splits at blanks, tabs and carriage returns, so lines ending in CR LF read the same as those
// ending in LF. The words are views into the caller's text and last only as long as it does.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        // Trailing blanks leave start at the end of the line with nothing after it; without this
        // test they would add an empty word.
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// Nine significant digits are enough for a float to come back unchanged when the text is read
// again.
std::string fmt(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}

// The Replay whose lambdas are installed as raw observers, or null when nothing is being recorded.
Replay* g_recorder = nullptr;

// Input is stamped with the frame after the current total, so a total of 0 gives 1, the lowest
// frame parse() accepts.
uint64_t nextFrame() { return Director::instance().getTotalFrames() + 1; }

}  // namespace

// A value beyond the table gives "Unknown" instead of reading past its end.
const char* Replay::keyName(Key k) {
    size_t i = size_t(k);
    return i < std::size(kKeyNames) ? kKeyNames[i] : "Unknown";
}
Key Replay::keyFromName(std::string_view n) { return Key(indexOf(kKeyNames, n)); }
const char* Replay::buttonName(GamepadButton b) {
    size_t i = size_t(b);
    return i < std::size(kButtonNames) ? kButtonNames[i] : "Unknown";
}
GamepadButton Replay::buttonFromName(std::string_view n) { return GamepadButton(indexOf(kButtonNames, n)); }
const char* Replay::axisName(GamepadAxis a) {
    size_t i = size_t(a);
    return i < std::size(kAxisNames) ? kAxisNames[i] : "Unknown";
}
GamepadAxis Replay::axisFromName(std::string_view n) { return GamepadAxis(indexOf(kAxisNames, n)); }

// Reads lines such as "120 touch-began 1 40 60": frame, event, then the event's own words. The
// first bad line ends the parse with nullopt, and the events read before it are dropped. Blank
// lines and lines starting with # are skipped but still counted, so the number in the message
// matches the text.
std::optional<Replay> Replay::parse(std::string_view text, std::string* error) {
    Replay r;
    int lineNo = 0;
    uint64_t lastFrame = 0;
    // lineNo is captured by reference, so the message names the line being read at the time of the
    // call.
    auto fail = [&](const std::string& why) -> std::optional<Replay> {
        if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
        return std::nullopt;
    };
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        // Going one past the end is what stops the loop after a last line without a newline. For
        // "a\n", pos becomes 2, equal to the size, so one empty line is read and skipped before
        // pos becomes 3.
        pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        ++lineNo;
        auto w = words(line);
        // words() yields no empty words, so front() has a character to look at.
        if (w.empty() || w[0].front() == '#') continue;
        if (w.size() < 2) return fail("expected a frame and an event");
        double frame = 0;
        // The frame is read as a double, so it is converted to an integer and back to make sure
        // nothing was lost; 12.5 cannot pass. The limit of 1e12 lies well within the whole numbers
        // a double holds exactly.
        auto whole = toNumber(w[0], frame) ? checkedCast<uint64_t>(frame, 1, uint64_t(1e12)) : std::nullopt;
        if (!whole || double(*whole) != frame) return fail("the frame must be a whole number from 1");
        ReplayEvent e;
        e.frame = *whole;
        // Several events may share a frame, but a lower one is refused, because dispatch() never
        // turns its cursor back.
        if (e.frame < lastFrame) return fail("frames must not go down");
        lastFrame = e.frame;
        std::string_view kind = w[1];
        // Counts the frame and the event word too, so a touch with id, x and y needs 5. It is
        // tested first in each condition below, which keeps w[2] and later words from being read
        // on a short line.
        auto need = [&](size_t n) { return w.size() == n; };
        double a = 0, b = 0, c = 0;
        // A touch or pad number: a whole number from 0 to `top`.
        auto id = [](double v, int top) {
            auto i = checkedCast<int>(v, 0, top);
            return i && double(*i) == v;
        };
        if (kind == "touch-began" || kind == "touch-moved" || kind == "touch-ended") {
            if (!need(5) || !toNumber(w[2], a) || !toNumber(w[3], b) || !toNumber(w[4], c) || !id(a, 1000) ||
                !checkedCast<float>(b) || !checkedCast<float>(c))
                return fail(std::string(kind) + " wants a touch id and x and y");
            e.kind = kind == "touch-began"   ? ReplayEvent::Kind::TouchBegan
                     : kind == "touch-moved" ? ReplayEvent::Kind::TouchMoved
                                             : ReplayEvent::Kind::TouchEnded;
            e.id = int(a);
            e.point = Vec2(float(b), float(c));
        } else if (kind == "touch-cancelled") {
            if (!need(3) || !toNumber(w[2], a) || !id(a, 1000)) return fail("touch-cancelled wants a touch id");
            e.kind = ReplayEvent::Kind::TouchCancelled;
            e.id = int(a);
        } else if (kind == "key-down" || kind == "key-up") {
            // A wrong number of words ends up here as well; the message then quotes the third
            // word, or nothing if there is none.
            if (!need(3) || keyFromName(w[2]) == Key::Unknown)
                return fail("unknown key '" + std::string(w.size() > 2 ? w[2] : "") + "'");
            e.kind = kind == "key-down" ? ReplayEvent::Kind::KeyDown : ReplayEvent::Kind::KeyUp;
            e.key = keyFromName(w[2]);
        } else if (kind == "end") {
            if (!need(2)) return fail("end takes nothing");
            e.kind = ReplayEvent::Kind::End;
        } else if (kind == "back") {
            if (!need(2)) return fail("back takes nothing");
            e.kind = ReplayEvent::Kind::Back;
        } else if (kind == "pad-down" || kind == "pad-up") {
            if (!need(4) || !toNumber(w[2], a) || !id(a, 64) || buttonFromName(w[3]) == GamepadButton::Unknown)
                return fail(std::string(kind) + " wants a pad number and a button");
            e.kind = kind == "pad-down" ? ReplayEvent::Kind::PadDown : ReplayEvent::Kind::PadUp;
            e.id = int(a);
            e.button = buttonFromName(w[3]);
        } else if (kind == "pad-axis") {
            if (!need(5) || !toNumber(w[2], a) || !id(a, 64) || axisFromName(w[3]) == GamepadAxis::Unknown ||
                !toNumber(w[4], b) || b < -1 || b > 1)
                return fail("pad-axis wants a pad number, an axis and a value from -1 to 1");
            e.kind = ReplayEvent::Kind::PadAxis;
            e.id = int(a);
            e.axis = axisFromName(w[3]);
            e.value = float(b);
        } else if (kind == "pad-connected" || kind == "pad-disconnected") {
            if (!need(3) || !toNumber(w[2], a) || !id(a, 64)) return fail(std::string(kind) + " wants a pad number");
            e.kind = kind == "pad-connected" ? ReplayEvent::Kind::PadConnected : ReplayEvent::Kind::PadDisconnected;
            e.id = int(a);
        } else {
            return fail("unknown event '" + std::string(kind) + "'");
        }
        // Reached only when the line has passed its checks, so events_ holds no half-filled event.
        r.events_.push_back(e);
    }
    return r;
}

// Read errors start with "cannot be read", while errors in the content come from parse() with a
// line number. The error pointer may be null in both cases.
std::optional<Replay> Replay::loadFile(const std::string& path, std::string* error) {
    std::string why;
    auto text = Files::readPlainFile(path, kMaxFileBytes, &why);
    if (!text) {
        if (error) *error = "cannot be read: " + why;
        return std::nullopt;
    }
    return parse(*text, error);
}

// Writes the text that parse() reads. The heading starts with #, so parse() skips it like other
// remarks.
std::string Replay::serialise() const {
    std::string out = "# tumblekin replay 1\n";
    for (const ReplayEvent& e : events_) {
        out += std::to_string(e.frame) + " ";
        // Touches with a position break out to the shared tail below the switch, which adds id, x
        // and y. The other kinds finish their own line and continue, so a new kind must do one or
        // the other.
        switch (e.kind) {
            case ReplayEvent::Kind::TouchBegan: out += "touch-began "; break;
            case ReplayEvent::Kind::TouchMoved: out += "touch-moved "; break;
            case ReplayEvent::Kind::TouchEnded: out += "touch-ended "; break;
            // A cancelled touch is written without a position, and parse() accordingly wants
            // exactly three words for it.
            case ReplayEvent::Kind::TouchCancelled: out += "touch-cancelled " + std::to_string(e.id) + "\n"; continue;
            case ReplayEvent::Kind::KeyDown: out += std::string("key-down ") + keyName(e.key) + "\n"; continue;
            case ReplayEvent::Kind::KeyUp: out += std::string("key-up ") + keyName(e.key) + "\n"; continue;
            case ReplayEvent::Kind::Back: out += "back\n"; continue;
            case ReplayEvent::Kind::End: out += "end\n"; continue;
            case ReplayEvent::Kind::PadDown:
                out += "pad-down " + std::to_string(e.id) + " " + buttonName(e.button) + "\n";
                continue;
            case ReplayEvent::Kind::PadUp:
                out += "pad-up " + std::to_string(e.id) + " " + buttonName(e.button) + "\n";
                continue;
            case ReplayEvent::Kind::PadAxis:
                out += "pad-axis " + std::to_string(e.id) + " " + axisName(e.axis) + " " + fmt(e.value) + "\n";
                continue;
            case ReplayEvent::Kind::PadConnected: out += "pad-connected " + std::to_string(e.id) + "\n"; continue;
            case ReplayEvent::Kind::PadDisconnected: out += "pad-disconnected " + std::to_string(e.id) + "\n"; continue;
        }
        out += std::to_string(e.id) + " " + fmt(e.point.x) + " " + fmt(e.point.y) + "\n";
    }
    return out;
}

// Binary mode keeps the line ends as written on each platform. If the file cannot be opened, the
// stream has already failed, the write does nothing and the result is false.
bool Replay::saveFile(const std::string& path) const {
    std::ofstream out(path, std::ios::binary);
    out << serialise();
    return bool(out);
}

// Sends the events of exactly this frame, in stored order; events of earlier frames still waiting
// are skipped, not sent late. With events at frames 3, 5 and 5 and the cursor at the start,
// dispatch(4) sends nothing and passes the first, then dispatch(5) sends the other two. The frames
// passed in should therefore rise from call to call.
void Replay::dispatch(uint64_t frame) {
    TouchDispatcher& touches = TouchDispatcher::instance();
    InputEvents& input = InputEvents::instance();
    while (cursor_ < events_.size() && events_[cursor_].frame < frame) ++cursor_;
    for (; cursor_ < events_.size() && events_[cursor_].frame == frame; ++cursor_) {
        const ReplayEvent& e = events_[cursor_];
        switch (e.kind) {
            case ReplayEvent::Kind::TouchBegan: touches.touchBegan(e.id, e.point); break;
            case ReplayEvent::Kind::TouchMoved: touches.touchMoved(e.id, e.point); break;
            case ReplayEvent::Kind::TouchEnded: touches.touchEnded(e.id, e.point); break;
            case ReplayEvent::Kind::TouchCancelled: touches.touchCancelled(e.id); break;
            case ReplayEvent::Kind::KeyDown:
            case ReplayEvent::Kind::KeyUp: {
                // Only the key and its direction are stored, so the other fields keep their
                // defaults.
                KeyEvent k;
                k.key = e.key;
                k.pressed = e.kind == ReplayEvent::Kind::KeyDown;
                input.dispatchKey(k);
                break;
            }
            // The recorder stores back as an event of its own, so it is not derived here from an
            // Escape or Back key press.
            case ReplayEvent::Kind::Back: input.dispatchBackKey(); break;
            // Nothing to send; the cursor just steps over it.
            case ReplayEvent::Kind::End: break;
            // The five gamepad kinds share this branch. Fields a kind does not use are copied as
            // well, with whatever the event holds; the type tells the receiver which ones count.
            default: {
                GamepadEvent g;
                g.pad = e.id;
                g.button = e.button;
                g.axis = e.axis;
                g.value = e.value;
                g.type = e.kind == ReplayEvent::Kind::PadDown        ? GamepadEvent::Type::ButtonDown
                         : e.kind == ReplayEvent::Kind::PadUp        ? GamepadEvent::Type::ButtonUp
                         : e.kind == ReplayEvent::Kind::PadAxis      ? GamepadEvent::Type::Axis
                         : e.kind == ReplayEvent::Kind::PadConnected ? GamepadEvent::Type::Connected
                                                                     : GamepadEvent::Type::Disconnected;
                input.dispatchGamepad(g);
                break;
            }
        }
    }
}

// Ends a recording in progress, here or in another Replay, before taking over the observers. New
// events go after those already in events_. The lambdas capture this, so the object must stay
// where it is until stopRecording().
void Replay::startRecording() {
    stopRecording();
    g_recorder = this;
    // The dispatcher calls this before it looks for handlers, so touches are recorded whether or
    // not something claims them.
    TouchDispatcher::instance().setRawObserver([this](TouchDispatcher::RawPhase phase, const TouchPoint& p) {
        ReplayEvent e;
        e.frame = nextFrame();
        e.id = p.id;
        e.point = p.location;
        e.kind = phase == TouchDispatcher::RawPhase::Began   ? ReplayEvent::Kind::TouchBegan
                 : phase == TouchDispatcher::RawPhase::Moved ? ReplayEvent::Kind::TouchMoved
                 : phase == TouchDispatcher::RawPhase::Ended ? ReplayEvent::Kind::TouchEnded
                                                             : ReplayEvent::Kind::TouchCancelled;
        events_.push_back(e);
    });
    InputEvents::instance().setRawObserver([this](const KeyEvent* key, const GamepadEvent* pad) {
        ReplayEvent e;
        e.frame = nextFrame();
        if (key) {
            // An Unknown key would be written as "Unknown", a name parse() refuses, and one such
            // line would make the whole file unreadable.
            if (key->repeat || key->key == Key::Unknown) return;  // repeats come back by themselves
            e.kind = key->pressed ? ReplayEvent::Kind::KeyDown : ReplayEvent::Kind::KeyUp;
            e.key = key->key;
        } else if (pad) {
            e.id = pad->pad;
            e.button = pad->button;
            e.axis = pad->axis;
            e.value = pad->value;
            switch (pad->type) {
                case GamepadEvent::Type::ButtonDown: e.kind = ReplayEvent::Kind::PadDown; break;
                case GamepadEvent::Type::ButtonUp: e.kind = ReplayEvent::Kind::PadUp; break;
                case GamepadEvent::Type::Axis: e.kind = ReplayEvent::Kind::PadAxis; break;
                case GamepadEvent::Type::Connected: e.kind = ReplayEvent::Kind::PadConnected; break;
                case GamepadEvent::Type::Disconnected: e.kind = ReplayEvent::Kind::PadDisconnected; break;
            }
            // Unknown buttons, and the unknown axes below, are left out for the same reason as
            // unknown keys: parse() would reject their names.
            if ((e.kind == ReplayEvent::Kind::PadDown || e.kind == ReplayEvent::Kind::PadUp) &&
                e.button == GamepadButton::Unknown)
                return;
            if (e.kind == ReplayEvent::Kind::PadAxis && e.axis == GamepadAxis::Unknown) return;
        } else {
            // With neither a key nor a pad given, the call stands for the back key.
            e.kind = ReplayEvent::Kind::Back;
        }
        events_.push_back(e);
    });
}

// Stops whichever Replay is recording, even if it is not this one. The inner call runs on the
// recorder itself, so it goes no deeper, and g_recorder is null afterwards. With nothing being
// recorded, the call does nothing.
void Replay::stopRecording() {
    if (g_recorder != this && g_recorder) g_recorder->stopRecording();
    if (g_recorder == this) {
        TouchDispatcher::instance().setRawObserver(nullptr);
        InputEvents::instance().setRawObserver(nullptr);
        g_recorder = nullptr;
    }
}

}  // namespace eng
