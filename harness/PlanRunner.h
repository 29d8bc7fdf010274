#pragma once
// Goal-directed plans: a plan says what the player means to do ("walk right until col > 12",
// "goto brother", "tap Start"), and the runner does it in the running game one frame at a time,
// through the same keyboard and touch input a replay feeds. Recording such a run turns the plan
// into a frame-stamped replay, so a change of art, map or random draws means running the plan
// again rather than mending frame numbers by hand. The format is in the README.
//
// The plan's lines are read by PlanParser; a goto finds its way with WayFinder and meets what is
// on the way with HazardTactics.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "HazardTactics.h"
#include "HeldKeys.h"
#include "PlanParser.h"
#include "WayFinder.h"
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/input/InputEvents.h"

class Hero;

class PlanRunner {
public:
    // A plan file read and every line understood; nothing, with `error` naming the line, otherwise.
    static std::unique_ptr<PlanRunner> load(const std::string& path, std::string* error);
    explicit PlanRunner(std::vector<PlanStep> steps) : steps_(std::move(steps)) {}

    // Input for the frame about to be drawn. False once the plan is over: done, or failed.
    bool play(uint64_t frame);
    bool failed() const { return !error_.empty(); }
    // Which line failed and where the hero was.
    const std::string& error() const { return error_; }

private:
    using Step = PlanStep;
    using Cond = PlanCond;
    using Op = PlanOp;
    using Target = PlanTarget;
    enum class Result { Running, Done, Fail };
    Result run(Step& s, uint64_t frame);
    Result runGoto(Step& s);
    void walkOn(Hero* h, int dir);
    bool test(const Cond& c, std::string* why = nullptr);
    std::string whereIsHero();
    void fail(const Step& s, const std::string& why);
    void resetStep();

    std::vector<Step> steps_;
    size_t pc_ = 0;
    uint64_t stepStart_ = 0;
    int phase_ = 0;
    int counter_ = 0;
    const void* tracked_ = nullptr;  // the item, lock or layer a step waits on; compared, never used
    eng::Vec2 targetPoint_;
    HeldKeys keys_;
    WayFinder ways_;
    HazardTactics tactics_{keys_};
    eng::Key lastClimb_ = eng::Key::Up;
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
    std::unique_ptr<eng::Ref> damageWatch_;
};
