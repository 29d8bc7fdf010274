#pragma once
// Reading plans: one step a line, a plan's includes read from beside it. A line the parser does
// not understand stops the reading with its file and line named. The format is in the README.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/input/InputEvents.h"

// What a step waits for or checks: "col > 12", "standing", "not key", "scene Finish".
struct PlanCond {
    enum Kind { Compare, Standing, HasKey, Scene, Level, Frozen, Playing } kind = Playing;
    std::string what;  // the quantity compared, or the scene or level name
    std::string op;
    double value = 0;
    bool negate = false;
};

enum class PlanOp {
    Tap,
    TapAt,
    Press,
    Release,
    Walk,
    Climb,
    Jump,
    Kick,
    WaitFrames,
    WaitUntil,
    Expect,
    Goto,
    Enter,
    Checkpoint
};
enum class PlanTarget { Cell, Brother, Brothers, Key, Item, Locks, Door, SkullDoor };

struct PlanStep {
    PlanOp op = PlanOp::WaitFrames;
    std::string where;  // file:line
    std::string text;
    std::string label;
    eng::Vec2 point;
    eng::Key key = eng::Key::Unknown;
    int dir = 0;  // -1 left or up, +1 right or down, 0 none
    bool hasCond = false;
    PlanCond cond;
    uint64_t frames = 0;  // to wait; for a checkpoint, its tries again
    uint64_t limit = 0;   // frames the step may take
    PlanTarget target = PlanTarget::Cell;
    int col = 0, row = 0;  // 1-based, as the level checker counts
    int item = 0;          // the kind of pick-up to go for
};

class PlanParser {
public:
    // The steps of a plan file, named in errors by its file name.
    static std::optional<std::vector<PlanStep>> load(const std::string& path, std::string* error);
    // The steps of plan text called `name`; its includes are read from the folder `name` is in.
    // Nothing, with `error` as "file:line: why (the line)", at the first line not understood.
    static std::optional<std::vector<PlanStep>> parse(const std::string& text, const std::string& name,
                                                      std::string* error);

private:
    static bool parseLines(const std::string& text, const std::string& name, const std::filesystem::path& folder,
                           int depth, std::vector<PlanStep>& out, std::string* error);
};
