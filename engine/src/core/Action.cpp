#include "engine/core/Action.h"

#include <algorithm>

#include "engine/core/Node.h"

namespace eng {

namespace {
template <class T>
T* autoreleased(T* a) {
    a->autorelease();
    return a;
}
float lerp(float a, float b, double t) { return static_cast<float>(a + (b - a) * t); }
}  // namespace

void Action::startWithTarget(Node* target) {
    target_ = target;
    done_ = false;
}

// ---- interval ----

void IntervalAction::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0.0;
}

void IntervalAction::step(double dt) {
    if (done_ || !target_) return;
    elapsed_ += dt;
    double t = 1.0;
    if (duration_ > 0.0 && elapsed_ < duration_ - kTimeEpsilon) t = elapsed_ / duration_;
    else done_ = true;
    update(t);
}

double IntervalAction::overshoot() const { return done_ ? std::max(0.0, elapsed_ - duration_) : 0.0; }

void InstantAction::step(double dt) {
    if (done_ || !target_) return;
    done_ = true;
    given_ = dt;
    execute();
}

MoveTo* MoveTo::create(double d, Vec2 to) { return autoreleased(new MoveTo(d, to)); }
void MoveTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    from_ = target->getPosition();
}
void MoveTo::update(double t) {
    target_->setPosition(t >= 1.0 ? to_ : Vec2(lerp(from_.x, to_.x, t), lerp(from_.y, to_.y, t)));
}

MoveBy* MoveBy::create(double d, Vec2 delta) { return autoreleased(new MoveBy(d, delta)); }
void MoveBy::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    from_ = target->getPosition();
}
void MoveBy::update(double t) {
    Vec2 to = from_ + delta_;
    target_->setPosition(t >= 1.0 ? to : Vec2(lerp(from_.x, to.x, t), lerp(from_.y, to.y, t)));
}

ScaleTo* ScaleTo::create(double d, float sx, float sy) { return autoreleased(new ScaleTo(d, sx, sy)); }
void ScaleTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    fromX_ = target->getScaleX();
    fromY_ = target->getScaleY();
}
void ScaleTo::update(double t) {
    target_->setScaleX(t >= 1.0 ? toX_ : lerp(fromX_, toX_, t));
    target_->setScaleY(t >= 1.0 ? toY_ : lerp(fromY_, toY_, t));
}

RotateBy* RotateBy::create(double d, float deg) { return autoreleased(new RotateBy(d, deg)); }
void RotateBy::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    from_ = target->getRotation();
}
void RotateBy::update(double t) { target_->setRotation(lerp(from_, from_ + delta_, t)); }

FadeTo* FadeTo::create(double d, uint8_t o) { return autoreleased(new FadeTo(d, o)); }
void FadeTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    from_ = target->getOpacity();
}
void FadeTo::update(double t) {
    target_->setOpacity(static_cast<uint8_t>(std::clamp(lerp(from_, to_, t) + 0.5f, 0.f, 255.f)));
}

FadeIn* FadeIn::create(double d) { return autoreleased(new FadeIn(d)); }
Action* FadeIn::reverse() const { return FadeOut::create(duration_); }
FadeOut* FadeOut::create(double d) { return autoreleased(new FadeOut(d)); }

Blink* Blink::create(double d, int times) { return autoreleased(new Blink(d, std::max(1, times))); }
void Blink::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    originalVisible_ = target->isVisible();
}
void Blink::update(double t) {
    if (t >= 1.0) {
        target_->setVisible(originalVisible_);
        return;
    }
    double slice = 1.0 / times_;
    double m = std::fmod(t, slice);
    target_->setVisible(m > slice / 2.0);
}
void Blink::stop() {
    if (target_) target_->setVisible(originalVisible_);
    IntervalAction::stop();
}

DelayTime* DelayTime::create(double d) { return autoreleased(new DelayTime(d)); }

// ---- sequence ----

Sequence* Sequence::create(std::vector<Action*> actions) {
    actions.erase(std::remove(actions.begin(), actions.end(), nullptr), actions.end());
    return autoreleased(new Sequence(std::move(actions)));
}
Sequence::Sequence(std::vector<Action*> actions) : actions_(std::move(actions)) {
    for (Action* a : actions_) a->retain();
}
Sequence::~Sequence() {
    for (Action* a : actions_) a->release();
}
double Sequence::getDuration() const {
    double d = 0.0;
    for (Action* a : actions_) d += a->getDuration();
    return d;
}
void Sequence::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
    overshoot_ = 0.0;
    if (actions_.empty()) done_ = true;
}
void Sequence::stop() {
    if (target_ && current_ < actions_.size() && currentStarted_) actions_[current_]->stop();
    Action::stop();
}
void Sequence::step(double dt) {
    double remaining = dt;
    while (!done_ && target_) {
        Action* a = actions_[current_];
        if (!currentStarted_) {
            a->startWithTarget(target_);
            currentStarted_ = true;
        }
        a->step(remaining);
        if (!target_) return;  // a step stopped the whole sequence (its node was cleaned up)
        if (!a->isDone()) return;
        remaining = a->overshoot();
        a->stop();
        currentStarted_ = false;
        if (++current_ == actions_.size()) {
            done_ = true;
            overshoot_ = remaining;
        }
    }
}
Action* Sequence::clone() const {
    std::vector<Action*> copies;
    for (Action* a : actions_) copies.push_back(a->clone());
    return create(std::move(copies));
}
Action* Sequence::reverse() const {
    std::vector<Action*> rev;
    for (auto it = actions_.rbegin(); it != actions_.rend(); ++it) {
        Action* r = (*it)->reverse();
        if (!r) return nullptr;
        rev.push_back(r);
    }
    return create(std::move(rev));
}

// ---- spawn ----

Spawn* Spawn::create(std::vector<Action*> actions) {
    actions.erase(std::remove(actions.begin(), actions.end(), nullptr), actions.end());
    return autoreleased(new Spawn(std::move(actions)));
}
Spawn::Spawn(std::vector<Action*> actions) : actions_(std::move(actions)) {
    for (Action* a : actions_) {
        a->retain();
        duration_ = std::max(duration_, a->getDuration());
    }
}
Spawn::~Spawn() {
    for (Action* a : actions_) a->release();
}
void Spawn::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0.0;
    for (Action* a : actions_) a->startWithTarget(target);
}
void Spawn::stop() {
    if (target_)
        for (Action* a : actions_)
            if (a->getTarget()) a->stop();
    Action::stop();
}
void Spawn::step(double dt) {
    if (done_ || !target_) return;
    elapsed_ += dt;
    bool all = true;
    for (Action* a : actions_) {
        if (!a->getTarget()) continue;
        a->step(dt);
        if (!target_) return;
        if (a->isDone()) a->stop();
        else all = false;
    }
    done_ = all;
}
double Spawn::overshoot() const { return done_ ? std::max(0.0, elapsed_ - duration_) : 0.0; }
Action* Spawn::clone() const {
    std::vector<Action*> copies;
    for (Action* a : actions_) copies.push_back(a->clone());
    return create(std::move(copies));
}
Action* Spawn::reverse() const {
    std::vector<Action*> rev;
    for (Action* a : actions_) {
        Action* r = a->reverse();
        if (!r) return nullptr;
        rev.push_back(r);
    }
    return create(std::move(rev));
}

// ---- repeat ----

Repeat* Repeat::create(Action* inner, unsigned times) {
    return inner ? autoreleased(new Repeat(inner, times)) : nullptr;
}
Repeat::Repeat(Action* inner, unsigned times) : inner_(inner), times_(times) { inner_->retain(); }
Repeat::~Repeat() { inner_->release(); }
void Repeat::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    count_ = 0;
    overshoot_ = 0.0;
    if (times_ == 0) done_ = true;
    else inner_->startWithTarget(target);
}
void Repeat::stop() {
    if (target_ && inner_->getTarget()) inner_->stop();
    Action::stop();
}
void Repeat::step(double dt) {
    double remaining = dt;
    while (!done_ && target_) {
        inner_->step(remaining);
        if (!target_) return;
        if (!inner_->isDone()) return;
        remaining = inner_->overshoot();
        inner_->stop();
        if (++count_ == times_) {
            done_ = true;
            overshoot_ = remaining;
            return;
        }
        inner_->startWithTarget(target_);
        // Instant rounds all run now; timed rounds take the leftover time, if any.
        if (remaining <= 0.0 && inner_->getDuration() > 0.0) return;
    }
}
Action* Repeat::reverse() const {
    Action* r = inner_->reverse();
    return r ? create(r, times_) : nullptr;
}

RepeatForever* RepeatForever::create(Action* inner) { return inner ? autoreleased(new RepeatForever(inner)) : nullptr; }
RepeatForever::RepeatForever(Action* inner) : inner_(inner) { inner_->retain(); }
RepeatForever::~RepeatForever() { inner_->release(); }
void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}
void RepeatForever::stop() {
    if (target_ && inner_->getTarget()) inner_->stop();
    Action::stop();
}
void RepeatForever::step(double dt) {
    double remaining = dt;
    // An instant inner action runs once per frame; a timed one as many rounds as the time covers.
    for (int guard = 0; target_ && guard < 1000; ++guard) {
        inner_->step(remaining);
        if (!target_ || !inner_->isDone()) return;
        remaining = inner_->overshoot();
        inner_->stop();
        inner_->startWithTarget(target_);
        if (remaining <= 0.0 || inner_->getDuration() <= 0.0) return;
    }
}
Action* RepeatForever::reverse() const {
    Action* r = inner_->reverse();
    return r ? create(r) : nullptr;
}

// ---- instants ----

CallFunc* CallFunc::create(std::function<void()> fn) { return autoreleased(new CallFunc(std::move(fn))); }
void CallFunc::execute() {
    if (fn_) fn_();
}
Show* Show::create() { return autoreleased(new Show()); }
void Show::execute() { target_->setVisible(true); }
Action* Show::reverse() const { return Hide::create(); }
Hide* Hide::create() { return autoreleased(new Hide()); }
void Hide::execute() { target_->setVisible(false); }
FlipX* FlipX::create(bool f) { return autoreleased(new FlipX(f)); }
void FlipX::execute() { target_->setFlippedX(flip_); }
FlipY* FlipY::create(bool f) { return autoreleased(new FlipY(f)); }
void FlipY::execute() { target_->setFlippedY(flip_); }

// ---- manager ----

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    action->retain();
    entries_.push_back(Entry{action, target, paused});
    action->startWithTarget(target);
}

void ActionManager::kill(Entry& e) {
    if (e.dead) return;
    e.dead = true;
    needsCompact_ = true;
    if (e.action->getTarget()) e.action->stop();
}

void ActionManager::removeAction(Action* action) {
    for (auto& e : entries_)
        if (e.action == action) kill(e);
    if (!updating_) compact();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    for (auto& e : entries_)
        if (!e.dead && e.target == target && e.action->getTag() == tag) {
            kill(e);
            break;
        }
    if (!updating_) compact();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    for (auto& e : entries_)
        if (e.target == target) kill(e);
    if (!updating_) compact();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    for (const auto& e : entries_)
        if (!e.dead && e.target == target && e.action->getTag() == tag) return e.action;
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActions(const Node* target) const {
    return static_cast<size_t>(
        std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return !e.dead && e.target == target; }));
}

void ActionManager::pauseTarget(Node* target) {
    for (auto& e : entries_)
        if (e.target == target) e.paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    for (auto& e : entries_)
        if (e.target == target) e.paused = false;
}

void ActionManager::update(double dt) {
    updating_ = true;
    // Actions added during this pass start stepping next frame.
    for (size_t i = 0, n = entries_.size(); i < n; ++i) {
        if (entries_[i].dead || entries_[i].paused) continue;
        Action* action = entries_[i].action;
        Node* target = entries_[i].target;
        target->retain();
        action->retain();
        action->step(dt);
        if (!entries_[i].dead && action->isDone()) kill(entries_[i]);
        action->release();
        target->release();  // may destroy the target, which kills its remaining entries
    }
    updating_ = false;
    if (needsCompact_) compact();
}

void ActionManager::compact() {
    needsCompact_ = false;
    // The list of the last compaction, emptied; one started by a release below gets its own.
    std::vector<Action*> released = std::move(released_);
    released.clear();
    auto it = std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
        if (e.dead) released.push_back(e.action);
        return e.dead;
    });
    entries_.erase(it, entries_.end());
    // Released last: an action's destructor may release nodes that remove further actions.
    for (Action* a : released) a->release();
    released.clear();
    if (released.capacity() > released_.capacity()) released_ = std::move(released);
}

}  // namespace eng
