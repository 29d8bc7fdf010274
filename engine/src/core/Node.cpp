/*
 * Keeps a tree of reference-counted nodes sorted by z, works out their transforms and draws them
 * in that order. Entering and leaving the stage runs down the tree through onEnter and onExit,
 * which resume and pause each node's callbacks and actions. Those live in Director's scheduler and
 * action manager, filed under the node's address. A parent holds one reference on each child,
 * while parent_ is a plain back pointer.
 */
#include "engine/core/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/render/Renderer.h"

namespace eng {

namespace {
unsigned nextArrival() {
    static unsigned counter = 0;
    return ++counter;
}
Scheduler& scheduler() { return Director::instance().getScheduler(); }
ActionManager& actions() { return Director::instance().getActionManager(); }
}  // namespace

Node::Node() = default;

// A child that others still hold outlives this node, so its back pointer is cleared before the
// release. Actions and callbacks are filed under this address and must go before the memory does.
Node::~Node() {
    for (Node* child : children_) {
        child->parent_ = nullptr;
        child->release();
    }
    children_.clear();
    actions().removeAllActionsFromTarget(this);
    scheduler().unscheduleAll(this);
}

// ---- tree ----

void Node::insertChild(Node* child, int zOrder) {
    child->zOrder_ = zOrder;
    child->arrival_ = nextArrival();
    // The list must already be sorted. upper_bound puts the child after siblings of equal z:
    // adding z 0 to 0, 0, 5 inserts at index 2, so later additions draw later.
    auto pos = std::upper_bound(children_.begin(), children_.end(), zOrder,
                                [](int z, const Node* n) { return z < n->zOrder_; });
    children_.insert(pos, child);
}

void Node::addChild(Node* child, int zOrder, int tag) {
    // A child that already has a parent is ignored; to move one, remove it from the old parent
    // first.
    if (!child || child == this || child->parent_) return;
    child->retain();
    child->tag_ = tag;
    child->parent_ = this;
    insertChild(child, zOrder);
    if (running_) child->onEnter();
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    if (child->running_) child->onExit();
    if (cleanup) child->cleanup();
    // Look it up again: onExit handlers may have changed the list.
    it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) children_.erase(it);
    child->parent_ = nullptr;
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

// With the list swapped out first, onExit and cleanup handlers see an empty children_ and can't
// disturb the loop. The child's parent_ stays set while they run, but a removeChild for it finds
// nothing in the list and returns.
void Node::removeAllChildren(bool cleanup) {
    std::vector<Node*> old;
    old.swap(children_);
    for (Node* child : old) {
        if (child->running_) child->onExit();
        if (cleanup) child->cleanup();
        child->parent_ = nullptr;
        child->release();
    }
}

void Node::removeFromParent(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::reorderChild(Node* child, int zOrder) {
    if (!child || child->parent_ != this) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    children_.erase(it);
    insertChild(child, zOrder);
}

// Under a parent the change has to go through reorderChild, which takes the node out and inserts
// it again; writing zOrder_ alone would break the sort order that insertChild and visit rely on.
void Node::setLocalZOrder(int z) {
    if (parent_) parent_->reorderChild(this, z);
    else zOrder_ = z;
}

Node* Node::getChildByTag(int tag) const {
    for (Node* c : children_)
        if (c->tag_ == tag) return c;
    return nullptr;
}

// ---- geometry ----

void Node::setPosition(const Vec2& p) { position_ = p; }
void Node::setAnchorPoint(const Vec2& a) { anchor_ = a; }
void Node::setContentSize(const Size& s) { contentSize_ = s; }
void Node::setScaleX(float s) { scaleX_ = s; }
void Node::setScaleY(float s) { scaleY_ = s; }
void Node::setScale(float s) { scaleX_ = scaleY_ = s; }
void Node::setRotation(float d) { rotation_ = d; }
void Node::setIgnoreAnchorPointForPosition(bool v) { ignoreAnchor_ = v; }

// Places the anchor point on origin. With anchor point (10,5), position (100,50), scale 2 and no
// rotation, off is (-20,-10) and the translation (80,40), so local (10,5) maps to (100,50). With
// ignoreAnchor_ the anchor is only the pivot: unscaled and unrotated, local (0,0) lands on
// position_.
Affine Node::getNodeToParentTransform() const {
    Vec2 ap = getAnchorPointInPoints();
    float rad = -rotation_ * 3.14159265358979f / 180.f;  // clockwise degrees
    float c = std::cos(rad), s = std::sin(rad);
    // At zero degrees rad is -0 and sin would return -0, so exact values are set.
    if (rotation_ == 0.f) {
        c = 1.f;
        s = 0.f;
    }
    Vec2 origin = ignoreAnchor_ ? position_ + ap : position_;
    // T(origin) * R * S * T(-ap)
    Affine m{c * scaleX_, s * scaleX_, -s * scaleY_, c * scaleY_, 0.f, 0.f};
    Vec2 off = m.apply(-ap);
    m.tx = origin.x + off.x;
    m.ty = origin.y + off.y;
    return m;
}

Affine Node::getNodeToWorldTransform() const {
    Affine t = getNodeToParentTransform();
    // Ancestors multiply from the left, so the node's own transform applies first and the root's
    // last.
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform() * t;
    return t;
}

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().applyToRect(Rect(0, 0, contentSize_.width, contentSize_.height));
}

// ---- stage ----

void Node::onEnter() {
    // Set before the children enter: a child that a handler adds isn't in the copy below, and
    // enters through addChild because this flag is on.
    running_ = true;
    if (!paused_) {
        scheduler().resumeTarget(this);
        actions().resumeTarget(this);
    }
    std::vector<Node*> kids = children_;
    for (Node* c : kids)
        if (c->parent_ == this && !c->running_) c->onEnter();
}

void Node::onExit() {
    running_ = false;
    scheduler().pauseTarget(this);
    actions().pauseTarget(this);
    std::vector<Node*> kids = children_;
    for (Node* c : kids)
        if (c->parent_ == this && c->running_) c->onExit();
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    for (Node* c : children_) c->cleanup();
}

// ---- scheduling ----

void Node::scheduleUpdate() {
    // The lambda holds a bare this, which is why the destructor has to unschedule it.
    scheduler().scheduleUpdate(
        this, [this](double dt) { update(dt); }, !isActive());
}
void Node::unscheduleUpdate() { scheduler().unscheduleUpdate(this); }
bool Node::isUpdateScheduled() const { return scheduler().isUpdateScheduled(this); }

void Node::schedule(std::string_view key, Scheduler::Callback fn, double interval, uint32_t repeat, double delay) {
    scheduler().schedule(this, key, std::move(fn), interval, repeat, delay, !isActive());
}
void Node::scheduleOnce(std::string_view key, Scheduler::Callback fn, double delay) {
    // Repeat 0 means a single firing; without a delay it comes on the first update that finds the
    // timer unpaused.
    schedule(key, std::move(fn), 0.0, 0, delay);
}
void Node::unschedule(std::string_view key) { scheduler().unschedule(this, key); }
bool Node::isScheduled(std::string_view key) const { return scheduler().isScheduled(this, key); }
void Node::unscheduleAllCallbacks() { scheduler().unscheduleAll(this); }

void Node::pause() {
    paused_ = true;
    scheduler().pauseTarget(this);
    actions().pauseTarget(this);
}

// Off stage this only clears the flag, and onEnter does the resuming later.
void Node::resume() {
    paused_ = false;
    if (running_) {
        scheduler().resumeTarget(this);
        actions().resumeTarget(this);
    }
}

// ---- actions ----

Action* Node::runAction(Action* action) {
    actions().addAction(action, this, !isActive());
    return action;
}
void Node::stopAllActions() { actions().removeAllActionsFromTarget(this); }
void Node::stopAction(Action* action) { actions().removeAction(action); }
void Node::stopActionByTag(int tag) { actions().removeActionByTag(tag, this); }
Action* Node::getActionByTag(int tag) const { return actions().getActionByTag(tag, this); }
size_t Node::getNumberOfRunningActions() const { return actions().getNumberOfRunningActions(this); }

// ---- drawing ----

void Node::visit(Renderer& renderer, const Affine& parentTransform, float parentOpacity) {
    // Children with negative z are drawn before this node and the others after it, which needs the
    // list sorted. draw gets the parent's opacity and applies the node's own itself, as LayerColor
    // does. Children get the product only if cascadeOpacity_ is set: opacity_ 51 under 0.5 passes
    // on 0.1.
    if (!visible_) return;
    Affine t = parentTransform * getNodeToParentTransform();
    float childOpacity = cascadeOpacity_ ? parentOpacity * (float(opacity_) / 255.f) : parentOpacity;
    size_t i = 0;
    for (; i < children_.size() && children_[i]->zOrder_ < 0; ++i) children_[i]->visit(renderer, t, childOpacity);
    draw(renderer, t, parentOpacity);
    for (; i < children_.size(); ++i) children_[i]->visit(renderer, t, childOpacity);
}

// ---- scene and layers ----

bool Scene::init() {
    ignoreAnchor_ = true;
    anchor_ = Vec2(0.5f, 0.5f);
    contentSize_ = Director::instance().getWinSize();
    return true;
}

bool Layer::init() {
    ignoreAnchor_ = true;
    anchor_ = Vec2(0.5f, 0.5f);
    contentSize_ = Director::instance().getWinSize();
    return true;
}

bool LayerColor::init(const Color4B& color) {
    Size s = Director::instance().getWinSize();
    return init(color, s.width, s.height);
}

bool LayerColor::init(const Color4B& color, float width, float height) {
    // Layer::init stores the window size, so it must run before the requested size is set.
    Layer::init();
    contentSize_ = Size(width, height);
    color_ = Color3B{color.r, color.g, color.b};
    opacity_ = color.a;
    return true;
}

void LayerColor::draw(Renderer& renderer, const Affine& transform, float opacity) {
    // The layer's own alpha comes in here: 128 under a parent opacity of 0.5 gives 64.
    auto a = static_cast<uint8_t>(std::lround(float(opacity_) * opacity));
    // A layer of alpha 1/255 or less (the menus' catch-all for touches) changes no pixel one can see.
    if (a <= 1 && Renderer::isFillSaving()) return;
    renderer.fillRect(transform, Rect(0, 0, contentSize_.width, contentSize_.height),
                      Color4B{color_.r, color_.g, color_.b, a});
}

}  // namespace eng
