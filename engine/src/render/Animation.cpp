/*
 * Plays lists of sprite frames on sprites. An Animation holds the frames, their delays in units
 * and the loop count; an Animate is the timed action that shows the frame due at each moment. Its
 * duration and start times are worked out when it is built, so the Animation should be complete by
 * then. AnimationLoops reuses endless repeats, and AnimationCache keeps animations by name until
 * they are removed or the Director purges its caches.
 */
#include "engine/render/Animation.h"

#include <algorithm>

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/render/Sprite.h"

namespace eng {

Animation* Animation::create(const std::vector<SpriteFrame*>& frames, double delayPerUnit, unsigned loops) {
    Animation* a = create();
    for (SpriteFrame* f : frames) a->addSpriteFrame(f);
    a->setDelayPerUnit(delayPerUnit);
    a->setLoops(loops);
    return a;
}

void Animation::addSpriteFrame(SpriteFrame* frame, double delayUnits) {
    if (!frame) return;
    // Negative and NaN delays become 0. A zero-length frame shares its start with the next one and
    // is passed over, unless it is the last.
    frames_.push_back(Frame{RefPtr<SpriteFrame>(frame), delayUnits > 0 ? delayUnits : 0.0});
}

void Animation::addSpriteFrameWithName(std::string_view name) {
    SpriteFrame* f = SpriteFrameCache::instance().getSpriteFrameByName(name);
    if (!f) {
        ENG_LOGE("Animation: no sprite frame named %.*s", int(name.size()), name.data());
        return;
    }
    addSpriteFrame(f);
}

double Animation::getTotalDelayUnits() const {
    double units = 0;
    for (const Frame& f : frames_) units += f.delayUnits;
    return units;
}

// The frame list is copied, but the sprite frames in it are shared.
Animation* Animation::clone() const {
    Animation* a = create();
    a->frames_ = frames_;
    a->delayPerUnit_ = delayPerUnit_;
    a->loops_ = loops_;
    a->restoreOriginalFrame_ = restoreOriginalFrame_;
    return a;
}

// ---- Animate ----

void AnimationLoops::run(Node* target, Animation* animation) {
    if (!target || !animation) return;
    const double duration = animation->getDuration() * animation->getLoops();
    const size_t frames = animation->getFrames().size();
    for (Loop& l : loops_) {
        if (l.animation.get() != animation) continue;
        if (l.action->getTarget()) break;  // still running: a fresh one joins it
        // An Animate fixes its times when built, so a changed length or frame count needs a new
        // one.
        if (l.duration != duration || l.frames != frames) {
            l.action = RefPtr<Action>(RepeatForever::create(Animate::create(animation)));
            l.duration = duration;
            l.frames = frames;
        }
        target->runAction(l.action.get());
        return;
    }
    Action* action = RepeatForever::create(Animate::create(animation));
    // Only the first action made for an animation is kept; one made while that is busy is not
    // stored. The entry also holds the animation, so its address cannot pass to another while it
    // is listed.
    if (std::none_of(loops_.begin(), loops_.end(), [&](const Loop& l) { return l.animation.get() == animation; }))
        loops_.push_back(Loop{RefPtr<Animation>(animation), RefPtr<Action>(action), duration, frames});
    target->runAction(action);
}

Animate* Animate::create(Animation* animation) {
    if (!animation) return nullptr;
    auto* a = new Animate(animation);
    a->autorelease();
    return a;
}

Animate::Animate(Animation* animation)
    : IntervalAction(animation->getDuration() * animation->getLoops()), animation_(animation) {
    // Balanced by the release in the destructor.
    animation_->retain();
    // Delays of 1, 2 and 1 units at 0.1 s each give starts of 0, 0.1 and 0.3. The binary search in
    // update() needs them ascending.
    double at = 0;
    for (const auto& f : animation_->getFrames()) {
        starts_.push_back(at);
        at += f.delayUnits * animation_->getDelayPerUnit();
    }
}

Animate::~Animate() { animation_->release(); }

void Animate::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    auto* s = dynamic_cast<Sprite*>(target);
    original_ = s ? s->getSpriteFrame() : nullptr;
    // Matches no index, so the first update sets a frame.
    currentIndex_ = -1;
    currentLoop_ = 0;
    if (!s) ENG_LOGE("Animate: runs only on sprites");
}

void Animate::stop() {
    // Done before the base class stops, while target_ is still set.
    if (animation_->getRestoreOriginalFrame() && original_)
        if (auto* s = dynamic_cast<Sprite*>(target_)) s->setSpriteFrame(original_.get());
    IntervalAction::stop();
}

void Animate::update(double t) {
    auto* s = dynamic_cast<Sprite*>(target_);
    const auto& frames = animation_->getFrames();
    if (!s || frames.empty()) return;
    double pass = animation_->getDuration();
    unsigned loops = std::max(1u, animation_->getLoops());
    // At the end, or with a zero-length animation, the last frame of the last loop is shown.
    size_t index = frames.size() - 1;
    unsigned loop = loops - 1;
    if (t < 1.0 && pass > 0) {
        double time = elapsed_;
        // With three loops of 0.4 s and the starts 0, 0.1 and 0.3, a time of 0.9 is loop 2, local
        // time 0.1, frame 1. The epsilon keeps rounding from showing the frame before, and the
        // minimum keeps the loop within the last pass.
        loop = unsigned(std::min<double>(loops - 1, std::floor((time + kTimeEpsilon) / pass)));
        double local = time - double(loop) * pass;
        // The last frame whose start has been reached.
        auto it = std::upper_bound(starts_.begin(), starts_.end(), local + kTimeEpsilon);
        index = it == starts_.begin() ? 0 : size_t(it - starts_.begin()) - 1;
    }
    // The sprite is touched only on a change; a new loop counts as one even if the index is the
    // same.
    if (int(index) != currentIndex_ || loop != currentLoop_) {
        currentIndex_ = int(index);
        currentLoop_ = loop;
        s->setSpriteFrame(frames[index].frame.get());
    }
}

// The copy gets its own Animation, so changing one does not affect the other.
Action* Animate::clone() const { return create(animation_->clone()); }

Action* Animate::reverse() const {
    Animation* a = animation_->clone();
    std::vector<Animation::Frame> frames(animation_->getFrames().rbegin(), animation_->getFrames().rend());
    Animation* r = Animation::create();
    // Each frame keeps its own delay: A for 1 unit then B for 2 becomes B for 2 then A for 1.
    for (auto& f : frames) r->addSpriteFrame(f.frame.get(), f.delayUnits);
    r->setDelayPerUnit(a->getDelayPerUnit());
    r->setLoops(a->getLoops());
    r->setRestoreOriginalFrame(a->getRestoreOriginalFrame());
    return create(r);
}

// ---- cache ----

AnimationCache& AnimationCache::instance() {
    static auto* cache = new AnimationCache();
    return *cache;
}

AnimationCache::AnimationCache() {
    // Capturing this is sound because instance() never deletes the cache.
    Director::instance().addCachePurger([this] { removeAll(); });
}

void AnimationCache::addAnimation(Animation* animation, std::string_view name) {
    // Null is ignored, and a name already in use gets the new animation.
    if (animation) animations_[std::string(name)] = animation;
}

Animation* AnimationCache::getAnimation(std::string_view name) const {
    auto it = animations_.find(name);
    // The cache keeps its reference; a caller that needs the animation after a removal or purge
    // must retain it.
    return it == animations_.end() ? nullptr : it->second.get();
}

void AnimationCache::removeAnimation(std::string_view name) {
    auto it = animations_.find(name);
    if (it != animations_.end()) animations_.erase(it);
}

}  // namespace eng
