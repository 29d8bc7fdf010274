#pragma once
// Frame animations: a list of sprite frames shown in turn on a sprite, and the cache that keeps
// the animations an actor builds once.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Action.h"
#include "engine/core/Ref.h"
#include "engine/render/SpriteFrame.h"

namespace eng {

class Animation : public Ref {
public:
    struct Frame {
        RefPtr<SpriteFrame> frame;
        double delayUnits = 1.0;  // how many `delayPerUnit` this frame stays
    };

    // Every frame stays `delayPerUnit` seconds; the whole list plays `loops` times.
    static Animation* create(const std::vector<SpriteFrame*>& frames, double delayPerUnit, unsigned loops = 1);
    static Animation* create() { return createAutoreleased<Animation>(); }
    bool init() { return true; }

    void addSpriteFrame(SpriteFrame* frame, double delayUnits = 1.0);
    void addSpriteFrameWithName(std::string_view frameName);
    const std::vector<Frame>& getFrames() const { return frames_; }
    double getDelayPerUnit() const { return delayPerUnit_; }
    void setDelayPerUnit(double d) { delayPerUnit_ = d < 0 ? 0 : d; }
    unsigned getLoops() const { return loops_; }
    void setLoops(unsigned n) { loops_ = n; }
    bool getRestoreOriginalFrame() const { return restoreOriginalFrame_; }
    void setRestoreOriginalFrame(bool r) { restoreOriginalFrame_ = r; }
    double getTotalDelayUnits() const;
    // Seconds of one pass through the frames.
    double getDuration() const { return getTotalDelayUnits() * delayPerUnit_; }
    Animation* clone() const;

private:
    std::vector<Frame> frames_;
    double delayPerUnit_ = 0.0;
    unsigned loops_ = 1;
    bool restoreOriginalFrame_ = false;
};

// Shows the frames of an animation on its target sprite. A frame shows from the moment the
// accumulated time reaches its start (within the action time tolerance).
class Animate : public IntervalAction {
public:
    static Animate* create(Animation* animation);
    ~Animate() override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(double t) override;
    Action* clone() const override;
    // The frames backwards.
    Action* reverse() const override;
    Animation* getAnimation() const { return animation_; }
    int getCurrentFrameIndex() const { return currentIndex_; }

protected:
    explicit Animate(Animation* animation);
    Animation* animation_;        // retained
    std::vector<double> starts_;  // start of each frame, in seconds of one pass
    RefPtr<SpriteFrame> original_;
    int currentIndex_ = -1;
    unsigned currentLoop_ = 0;
};

// The "animation for ever" actions of one sprite, made once per animation and run again each time
// the sprite goes back to that animation. An actor that changes its walk every frame (a monster
// turning in front of the hero) then runs its frame without allocating. An animation that is
// still running when asked for again gets a fresh action, as a new one would run beside it.
class AnimationLoops {
public:
    void run(Node* target, Animation* animation);
    void clear() { loops_.clear(); }

private:
    struct Loop {
        RefPtr<Animation> animation;
        RefPtr<Action> action;
        double duration;  // of the animation when the action was made: a changed one is remade
        size_t frames;
    };
    std::vector<Loop> loops_;
};

// Animations by name; a scene change empties it.
class AnimationCache {
public:
    static AnimationCache& instance();
    void addAnimation(Animation* animation, std::string_view name);
    Animation* getAnimation(std::string_view name) const;
    void removeAnimation(std::string_view name);
    void removeAll() { animations_.clear(); }
    size_t size() const { return animations_.size(); }

private:
    AnimationCache();
    std::map<std::string, RefPtr<Animation>, std::less<>> animations_;
};

}  // namespace eng
