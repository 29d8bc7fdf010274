#pragma once
// The retained scene graph. Children are kept sorted by z-order and, for equal z-order, by the
// order in which they were added or reordered (a later child draws above).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/core/Scheduler.h"

namespace eng {

class Action;
class Renderer;

class Node : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    static Node* create() { return createAutoreleased<Node>(); }
    Node();
    ~Node() override;
    virtual bool init() { return true; }

    // --- tree ---
    virtual void addChild(Node* child, int zOrder, int tag);
    void addChild(Node* child, int zOrder) { addChild(child, zOrder, child ? child->tag_ : kInvalidTag); }
    void addChild(Node* child) { addChild(child, child ? child->zOrder_ : 0); }
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeAllChildren(bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    void reorderChild(Node* child, int zOrder);
    Node* getChildByTag(int tag) const;
    const std::vector<Node*>& getChildren() const { return children_; }
    size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }

    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    int getLocalZOrder() const { return zOrder_; }
    void setLocalZOrder(int z);
    const std::string& getName() const { return name_; }
    void setName(std::string_view name) { name_ = name; }

    // --- geometry ---
    const Vec2& getPosition() const { return position_; }
    virtual void setPosition(const Vec2& p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    const Vec2& getAnchorPoint() const { return anchor_; }
    virtual void setAnchorPoint(const Vec2& a);
    // The anchor in points inside the content: anchor * content size.
    Vec2 getAnchorPointInPoints() const { return {anchor_.x * contentSize_.width, anchor_.y * contentSize_.height}; }
    const Size& getContentSize() const { return contentSize_; }
    virtual void setContentSize(const Size& s);
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    float getScale() const { return scaleX_; }
    void setScaleX(float s);
    void setScaleY(float s);
    void setScale(float s);
    float getRotation() const { return rotation_; }  // degrees, clockwise
    void setRotation(float degrees);
    bool isFlippedX() const { return flipX_; }
    bool isFlippedY() const { return flipY_; }
    virtual void setFlippedX(bool f) { flipX_ = f; }
    virtual void setFlippedY(bool f) { flipY_ = f; }
    // When set, the anchor is ignored and the node is placed by its bottom-left corner (layers).
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }
    void setIgnoreAnchorPointForPosition(bool v);

    // Rectangle of the content in the parent's space.
    Rect getBoundingBox() const;
    Affine getNodeToParentTransform() const;
    Affine getNodeToWorldTransform() const;
    Affine getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
    Vec2 convertToNodeSpace(const Vec2& world) const { return getWorldToNodeTransform().apply(world); }
    Vec2 convertToWorldSpace(const Vec2& local) const { return getNodeToWorldTransform().apply(local); }

    // --- appearance ---
    bool isVisible() const { return visible_; }
    virtual void setVisible(bool v) { visible_ = v; }
    uint8_t getOpacity() const { return opacity_; }
    virtual void setOpacity(uint8_t o) { opacity_ = o; }
    const Color3B& getColor() const { return color_; }
    virtual void setColor(const Color3B& c) { color_ = c; }
    // With cascading, children draw with their opacity multiplied by this node's.
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    void setCascadeOpacityEnabled(bool v) { cascadeOpacity_ = v; }

    // --- stage ---
    bool isRunning() const { return running_; }
    virtual void onEnter();
    virtual void onExit();
    // Stops actions, updates and timers of this node and all its descendants.
    virtual void cleanup();

    // --- scheduling ---
    // dt is the frame time in seconds, exactly 1/60 at the fixed frame rate.
    virtual void update(double dt) { (void)dt; }
    void scheduleUpdate();
    void unscheduleUpdate();
    bool isUpdateScheduled() const;
    // Fires after `delay` (or `interval`), then every `interval`, `repeat` more times.
    void schedule(std::string_view key, Scheduler::Callback fn, double interval = 0.0,
                  uint32_t repeat = Scheduler::kRepeatForever, double delay = 0.0);
    void scheduleOnce(std::string_view key, Scheduler::Callback fn, double delay);
    void unschedule(std::string_view key);
    bool isScheduled(std::string_view key) const;
    void unscheduleAllCallbacks();
    // Pause or resume this node's own updates, timers and actions.
    void pause();
    void resume();
    bool isPaused() const { return paused_; }

    // --- actions ---
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // --- drawing ---
    // Draws this node and its subtree: children below zero, itself, then the rest.
    virtual void visit(Renderer& renderer, const Affine& parentTransform, float parentOpacity);
    virtual void draw(Renderer& renderer, const Affine& transform, float opacity) {
        (void)renderer;
        (void)transform;
        (void)opacity;
    }

protected:
    void insertChild(Node* child, int zOrder);
    bool isActive() const { return running_ && !paused_; }

    Node* parent_ = nullptr;
    std::vector<Node*> children_;  // retained
    int tag_ = kInvalidTag;
    int zOrder_ = 0;
    unsigned arrival_ = 0;
    std::string name_;

    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1.f, scaleY_ = 1.f;
    float rotation_ = 0.f;
    bool flipX_ = false, flipY_ = false;
    bool ignoreAnchor_ = false;

    bool visible_ = true;
    uint8_t opacity_ = 255;
    Color3B color_;
    bool cascadeOpacity_ = false;

    bool running_ = false;
    bool paused_ = false;
};

class Scene : public Node {
public:
    static Scene* create() { return createAutoreleased<Scene>(); }
    bool init() override;
};

class Layer : public Node {
public:
    static Layer* create() { return createAutoreleased<Layer>(); }
    bool init() override;
};

// A layer filled with one colour; its opacity is the colour's alpha.
class LayerColor : public Layer {
public:
    static LayerColor* create(const Color4B& color) { return createAutoreleased<LayerColor>(color); }
    static LayerColor* create(const Color4B& color, float width, float height) {
        return createAutoreleased<LayerColor>(color, width, height);
    }
    using Layer::init;
    virtual bool init(const Color4B& color);
    virtual bool init(const Color4B& color, float width, float height);
    void draw(Renderer& renderer, const Affine& transform, float opacity) override;
};

}  // namespace eng
