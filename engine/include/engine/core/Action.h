#pragma once
// Timed actions run by the action manager on nodes. Time adds up in double precision; an action
// of duration d finishes on the first frame whose accumulated time reaches d to within 1e-9 s, and
// the overshoot carries into the next action of a sequence or the next round of a repeat.

#include <functional>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

namespace eng {

class Node;

class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;
    static constexpr double kTimeEpsilon = 1e-9;

    virtual void startWithTarget(Node* target);
    // Ends the action where it stands; a stopped action never touches its target again.
    virtual void stop() { target_ = nullptr; }
    virtual void step(double dt) = 0;
    virtual bool isDone() const { return done_; }
    // Time left over after finishing, handed to whatever runs next.
    virtual double overshoot() const { return 0.0; }
    virtual double getDuration() const { return 0.0; }
    // A fresh copy that can run on its own; actions are single-use once started.
    virtual Action* clone() const = 0;
    // The action that undoes this one, or nullptr where there is none. Autoreleased.
    virtual Action* reverse() const { return nullptr; }

    Node* getTarget() const { return target_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Node* target_ = nullptr;
    int tag_ = kInvalidTag;
    bool done_ = false;
};

// Actions with a duration: subclasses implement update(t) for t from 0 to 1.
class IntervalAction : public Action {
public:
    void startWithTarget(Node* target) override;
    void step(double dt) override;
    double overshoot() const override;
    double getDuration() const override { return duration_; }
    double getElapsed() const { return elapsed_; }
    virtual void update(double t) = 0;

protected:
    explicit IntervalAction(double duration) : duration_(duration < 0 ? 0 : duration) {}
    double duration_;
    double elapsed_ = 0.0;
};

// Actions that happen at once. They take no time, so the whole step they ran in is left over
// for what follows them.
class InstantAction : public Action {
public:
    void step(double dt) override;
    double overshoot() const override { return done_ ? given_ : 0.0; }
    virtual void execute() = 0;

private:
    double given_ = 0.0;
};

class MoveTo : public IntervalAction {
public:
    static MoveTo* create(double duration, Vec2 to);
    void startWithTarget(Node* target) override;
    void update(double t) override;
    Action* clone() const override { return create(duration_, to_); }

protected:
    MoveTo(double d, Vec2 to) : IntervalAction(d), to_(to) {}
    Vec2 from_, to_;
};

class MoveBy : public IntervalAction {
public:
    static MoveBy* create(double duration, Vec2 delta);
    void startWithTarget(Node* target) override;
    void update(double t) override;
    Action* clone() const override { return create(duration_, delta_); }
    Action* reverse() const override { return create(duration_, -delta_); }

protected:
    MoveBy(double d, Vec2 delta) : IntervalAction(d), delta_(delta) {}
    Vec2 from_, delta_;
};

class ScaleTo : public IntervalAction {
public:
    static ScaleTo* create(double duration, float scale) { return create(duration, scale, scale); }
    static ScaleTo* create(double duration, float sx, float sy);
    void startWithTarget(Node* target) override;
    void update(double t) override;
    Action* clone() const override { return create(duration_, toX_, toY_); }

protected:
    ScaleTo(double d, float sx, float sy) : IntervalAction(d), toX_(sx), toY_(sy) {}
    float fromX_ = 1, fromY_ = 1, toX_, toY_;
};

class RotateBy : public IntervalAction {
public:
    static RotateBy* create(double duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(double t) override;
    Action* clone() const override { return create(duration_, delta_); }
    Action* reverse() const override { return create(duration_, -delta_); }

protected:
    RotateBy(double d, float deg) : IntervalAction(d), delta_(deg) {}
    float from_ = 0, delta_;
};

class FadeTo : public IntervalAction {
public:
    static FadeTo* create(double duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(double t) override;
    Action* clone() const override { return create(duration_, to_); }

protected:
    FadeTo(double d, uint8_t to) : IntervalAction(d), to_(to) {}
    uint8_t from_ = 255, to_;
};

class FadeIn : public FadeTo {
public:
    static FadeIn* create(double duration);
    Action* clone() const override { return create(duration_); }
    Action* reverse() const override;

protected:
    explicit FadeIn(double d) : FadeTo(d, 255) {}
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(double duration);
    Action* clone() const override { return create(duration_); }
    Action* reverse() const override { return FadeIn::create(duration_); }

protected:
    explicit FadeOut(double d) : FadeTo(d, 0) {}
};

// Toggles visibility `times` times over the duration, then restores the visibility it found.
class Blink : public IntervalAction {
public:
    static Blink* create(double duration, int times);
    void startWithTarget(Node* target) override;
    void update(double t) override;
    void stop() override;
    Action* clone() const override { return create(duration_, times_); }

protected:
    Blink(double d, int times) : IntervalAction(d), times_(times) {}
    int times_;
    bool originalVisible_ = true;
};

class DelayTime : public IntervalAction {
public:
    static DelayTime* create(double duration);
    void update(double) override {}
    Action* clone() const override { return create(duration_); }
    Action* reverse() const override { return create(duration_); }

protected:
    explicit DelayTime(double d) : IntervalAction(d) {}
};

// Runs its actions one after the other.
class Sequence : public Action {
public:
    static Sequence* create(std::vector<Action*> actions);
    template <class... A>
    static Sequence* create(A*... actions) {
        return create(std::vector<Action*>{actions...});
    }
    ~Sequence() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(double dt) override;
    double overshoot() const override { return overshoot_; }
    double getDuration() const override;
    Action* clone() const override;
    Action* reverse() const override;

protected:
    explicit Sequence(std::vector<Action*> actions);
    std::vector<Action*> actions_;  // retained
    size_t current_ = 0;
    bool currentStarted_ = false;
    double overshoot_ = 0.0;
};

// Runs its actions side by side; done when the longest is.
class Spawn : public Action {
public:
    static Spawn* create(std::vector<Action*> actions);
    template <class... A>
    static Spawn* create(A*... actions) {
        return create(std::vector<Action*>{actions...});
    }
    ~Spawn() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(double dt) override;
    double overshoot() const override;
    double getDuration() const override { return duration_; }
    Action* clone() const override;
    Action* reverse() const override;

protected:
    explicit Spawn(std::vector<Action*> actions);
    std::vector<Action*> actions_;  // retained
    double duration_ = 0.0;
    double elapsed_ = 0.0;
};

// Runs its action `times` times in a row.
class Repeat : public Action {
public:
    static Repeat* create(Action* inner, unsigned times);
    ~Repeat() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(double dt) override;
    double overshoot() const override { return overshoot_; }
    double getDuration() const override { return inner_->getDuration() * times_; }
    Action* clone() const override { return create(inner_->clone(), times_); }
    Action* reverse() const override;
    Action* getInnerAction() const { return inner_; }

protected:
    Repeat(Action* inner, unsigned times);
    Action* inner_;
    unsigned times_;
    unsigned count_ = 0;
    double overshoot_ = 0.0;
};

class RepeatForever : public Action {
public:
    static RepeatForever* create(Action* inner);
    ~RepeatForever() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(double dt) override;
    bool isDone() const override { return false; }
    Action* clone() const override { return create(inner_->clone()); }
    Action* reverse() const override;
    Action* getInnerAction() const { return inner_; }

protected:
    explicit RepeatForever(Action* inner);
    Action* inner_;
};

class CallFunc : public InstantAction {
public:
    static CallFunc* create(std::function<void()> fn);
    void execute() override;
    Action* clone() const override { return create(fn_); }
    Action* reverse() const override { return clone(); }

protected:
    explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}
    std::function<void()> fn_;
};

class Show : public InstantAction {
public:
    static Show* create();
    void execute() override;
    Action* clone() const override { return create(); }
    Action* reverse() const override;
};

class Hide : public InstantAction {
public:
    static Hide* create();
    void execute() override;
    Action* clone() const override { return create(); }
    Action* reverse() const override { return Show::create(); }
};

class FlipX : public InstantAction {
public:
    static FlipX* create(bool flipped);
    void execute() override;
    Action* clone() const override { return create(flip_); }
    Action* reverse() const override { return create(!flip_); }

protected:
    explicit FlipX(bool f) : flip_(f) {}
    bool flip_;
};

class FlipY : public InstantAction {
public:
    static FlipY* create(bool flipped);
    void execute() override;
    Action* clone() const override { return create(flip_); }
    Action* reverse() const override { return create(!flip_); }

protected:
    explicit FlipY(bool f) : flip_(f) {}
    bool flip_;
};

// Steps the actions of every node; owned by the director.
class ActionManager {
public:
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActions(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    void update(double dt);

private:
    struct Entry {
        Action* action;  // retained
        Node* target;
        bool paused;
        bool dead = false;
    };
    void kill(Entry& e);
    void compact();

    std::vector<Entry> entries_;
    std::vector<Action*> released_;  // kept between compactions so that stopping allocates nothing
    bool updating_ = false;
    bool needsCompact_ = false;
};

}  // namespace eng
