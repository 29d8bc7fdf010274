#pragma once
// Frame-stamped input: what a player did, to be played back exactly (tests, tools, bug reports).
//
// A replay is text, one event per line; events of frame f are dispatched just before frame f
// (the first frame is 1) is drawn. Touch locations are in design points.
//
//   # tumblekin replay 1
//   12 touch-began 0 100.5 200      frame, event, touch id, x, y
//   14 touch-moved 0 140 200
//   15 touch-ended 0 140 200
//   20 touch-cancelled 1
//   30 key-down Space               keys by name: Left Right Up Down Space Enter Escape A .. Z ...
//   31 key-up Space
//   40 back                         the back key
//   50 pad-down 0 A                 gamepad buttons: A B X Y Back Guide Start DpadUp ...
//   51 pad-up 0 A
//   52 pad-axis 0 LeftX -0.5        axes: LeftX LeftY RightX RightY LeftTrigger RightTrigger
//   60 pad-connected 0
//   75 end                          nothing more happens: the run ends a frame after
//
// Blank lines and lines starting with # are ignored; frames never go down.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/input/InputEvents.h"

namespace eng {

struct ReplayEvent {
    enum class Kind {
        TouchBegan,
        TouchMoved,
        TouchEnded,
        TouchCancelled,
        KeyDown,
        KeyUp,
        Back,
        PadDown,
        PadUp,
        PadAxis,
        PadConnected,
        PadDisconnected,
        End
    };
    uint64_t frame = 1;
    Kind kind = Kind::Back;
    int id = 0;  // touch id or pad number
    Vec2 point;
    Key key = Key::Unknown;
    GamepadButton button = GamepadButton::Unknown;
    GamepadAxis axis = GamepadAxis::Unknown;
    float value = 0.f;
};

class Replay {
public:
    // Nothing, with `error` saying which line is wrong and why, for a text that is not a replay.
    static std::optional<Replay> parse(std::string_view text, std::string* error);
    // From a file on disk (not the asset root): replays are the user's own files.
    static std::optional<Replay> loadFile(const std::string& path, std::string* error);
    // A replay file larger than this is refused before it is read.
    static constexpr size_t kMaxFileBytes = 64u << 20;
    std::string serialise() const;
    bool saveFile(const std::string& path) const;

    void add(const ReplayEvent& e) { events_.push_back(e); }
    const std::vector<ReplayEvent>& events() const { return events_; }
    uint64_t lastFrame() const { return events_.empty() ? 0 : events_.back().frame; }

    // Sends every event stamped `frame` to the touch dispatcher and the input events.
    void dispatch(uint64_t frame);

    // Records what the dispatchers receive from now on, stamped with the frame about to be drawn.
    void startRecording();
    void stopRecording();

    static const char* keyName(Key k);
    static Key keyFromName(std::string_view name);
    static const char* buttonName(GamepadButton b);
    static GamepadButton buttonFromName(std::string_view name);
    static const char* axisName(GamepadAxis a);
    static GamepadAxis axisFromName(std::string_view name);

private:
    std::vector<ReplayEvent> events_;
    size_t cursor_ = 0;
};

}  // namespace eng
