#pragma once
// Goal-directed plans: a plan says what the player means to do ("walk right until col > 12",
// "goto brother", "tap Start"), and the runner does it in the running game one frame at a time,
// through the same keyboard and touch input a replay feeds. Recording such a run turns the plan
// into a frame-stamped replay, so a change of art, map or random draws means running the plan
// again rather than mending frame numbers by hand. The format is in the README.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/input/InputEvents.h"

class PlanRunner {
public:
    // A plan file read and every line understood; nothing, with `error` naming the line, otherwise.
    static std::unique_ptr<PlanRunner> load(const std::string& path, std::string* error);
    static std::unique_ptr<PlanRunner> parse(const std::string& text, const std::string& name, std::string* error);

    // Input for the frame about to be drawn. False once the plan is over: done, or failed.
    bool play(uint64_t frame);
    bool failed() const { return !error_.empty(); }
    // Which line failed and where the hero was.
    const std::string& error() const { return error_; }

    struct Cond {
        enum Kind { Compare, Standing, HasKey, Scene, Level, Frozen, Playing } kind = Playing;
        std::string what;  // the quantity compared, or the scene or level name
        std::string op;
        double value = 0;
        bool negate = false;
    };
    enum class Op { Tap, TapAt, Press, Release, Walk, Climb, Jump, Kick, WaitFrames, WaitUntil, Expect, Goto, Enter, Checkpoint };
    enum class Target { Cell, Brother, Brothers, Key, Item, Locks, Door, SkullDoor };
    struct Step {
        Op op = Op::WaitFrames;
        std::string where;  // file:line
        std::string text;
        std::string label;
        eng::Vec2 point;
        eng::Key key = eng::Key::Unknown;
        int dir = 0;  // -1 left or up, +1 right or down, 0 none
        bool hasCond = false;
        Cond cond;
        uint64_t frames = 0;
        uint64_t limit = 0;
        Target target = Target::Cell;
        int col = 0, row = 0;  // 1-based, as the level checker counts
        int item = 0;          // the kind of pick-up to go for
    };

private:
    enum class Result { Running, Done, Fail };
    Result run(Step& s, uint64_t frame);
    Result runGoto(Step& s);
    void trackMonsters(const std::vector<eng::Node*>& nodes);
    eng::Vec2 velocity(const eng::Node* n) const;
    bool fightBat(class Hero* h, const std::vector<eng::Node*>& nodes);
    bool dodge(class Hero* h, const std::vector<eng::Node*>& nodes);
    bool faceMonster(class Hero* h, int dir, const std::vector<eng::Node*>& nodes);
    void walkOn(class Hero* h, int dir);
    bool weightLetsPass(class Hero* h, int dir, const std::vector<eng::Node*>& nodes);
    bool test(const Cond& c, std::string* why = nullptr);
    std::string whereIsHero();
    void fail(const Step& s, const std::string& why);

    void down(eng::Key k);
    void up(eng::Key k);
    void holdOnly(std::set<eng::Key> keys);
    void tapKey(eng::Key k);  // down now, up on the next frame
    void releaseAll() { holdOnly({}); }

    std::vector<Step> steps_;
    size_t pc_ = 0;
    uint64_t stepStart_ = 0;
    int phase_ = 0;
    int counter_ = 0;
    const void* tracked_ = nullptr;  // the item, lock or layer a step waits on; compared, never used
    eng::Vec2 targetPoint_;
    std::set<eng::Key> held_;
    std::vector<eng::Key> pendingUp_;
    eng::Key lastClimb_ = eng::Key::Up;
    uint64_t lastKick_ = 0;
    std::map<const void*, eng::Vec2> current_, previous_;  // where each monster is, and was a frame ago
    uint64_t batsIgnoredUntil_ = 0;
    uint64_t trackedFrame_ = 0, kickUntil_ = 0, facedSince_ = 0;
    const void* faced_ = nullptr;
    const void* detour_ = nullptr;  // a clover or a potion gone for on the way
    int backoff_ = 0, stalled_ = 0;  // a run-up for a jump from a standstill
    uint64_t frame_ = 0;
    double lowestLife_ = 100;
    std::string error_;
    bool trace_ = false;  // TUMBLEKIN_PLAN_TRACE=1
    // After a game over, the level starts again and the plan goes on from its last checkpoint.
    size_t checkpoint_ = SIZE_MAX;
    int triesLeft_ = 0;
    int retryPhase_ = 0;
    eng::Vec2 retryPoint_;
    void resetStep();
    std::unique_ptr<eng::Ref> damageWatch_;
};
