// Draw order, tags, removal with clean-up and the coordinate conversions of the scene graph.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/platform/HeadlessApp.h"

using namespace eng;

namespace {

// Checks how nodes draw, run, convert coordinates and die as part of a scene. The fixture gives
// each test a headless app and a new scene run by the Director; a test builds nodes under that
// scene and advances it with app.step(), which runs updates, timers and actions, draws, and
// releases pooled objects. Markers add their names here as they are drawn, so this list is the
// paint order from bottom to top.
std::vector<std::string> g_drawn;

class Marker : public Node {
public:
    // The new marker belongs to the autorelease pool, so a caller must add it to a parent or
    // retain it before the next step.
    static Marker* create(std::string name) {
        auto* m = new Marker();
        m->name_ = std::move(name);
        m->autorelease();
        return m;
    }
    void draw(Renderer&, const Affine&, float) override { g_drawn.push_back(name_); }
    void update(double) override { ++updates; }
    // Grows by one for each frame in which update ran, which needs scheduleUpdate first.
    int updates = 0;
};

struct Counted : Node {
    // Objects now in existence, raised and lowered by constructor and destructor, so a test can
    // see the moment of deletion.
    static inline int alive = 0;
    Counted() { ++alive; }
    ~Counted() override { --alive; }
};

struct SceneGraph : ::testing::Test {
    HeadlessApp app;
    Scene* scene = nullptr;
    void SetUp() override {
        g_drawn.clear();
        scene = Scene::create();
        Director::instance().runWithScene(scene);
    }
};

}  // namespace

TEST_F(SceneGraph, ChildrenDrawByZOrderThenInsertionAroundTheirParent) {
    Marker* root = Marker::create("root");
    scene->addChild(root);
    root->addChild(Marker::create("b+1"), 1);
    root->addChild(Marker::create("a0"), 0);
    root->addChild(Marker::create("c-1"), -1);
    root->addChild(Marker::create("d+1"), 1);  // same z as b+1: later, so above
    root->addChild(Marker::create("e0"), 0);
    app.step();
    // Children below zero draw before their parent, the others after it. Within one z the order of
    // adding decides: a0 before e0, b+1 before d+1.
    EXPECT_EQ(g_drawn, (std::vector<std::string>{"c-1", "root", "a0", "e0", "b+1", "d+1"}));

    // Reordering counts as a new arrival at the new z.
    g_drawn.clear();
    // Index 1 is a0 both in the order of adding and in draw order, so the lookup holds whether or
    // not the list has been sorted.
    root->reorderChild(root->getChildren()[1], 1);  // a0 moves to z 1, after d+1
    app.step();
    EXPECT_EQ(g_drawn, (std::vector<std::string>{"c-1", "root", "e0", "b+1", "d+1", "a0"}));
}

TEST_F(SceneGraph, InvisibleNodesHideTheirSubtree) {
    Marker* root = Marker::create("root");
    root->addChild(Marker::create("child"));
    scene->addChild(root);
    // Only the root is hidden; the child's own flag stays as it was, yet neither may draw.
    root->setVisible(false);
    app.step();
    EXPECT_TRUE(g_drawn.empty());
}

TEST_F(SceneGraph, TagsFindChildrenAndRemoveThem) {
    Node* parent = Node::create();
    scene->addChild(parent);
    Node* a = Node::create();
    parent->addChild(a, 0, 555);
    EXPECT_EQ(parent->getChildByTag(555), a);
    EXPECT_EQ(parent->getChildByTag(7), nullptr);
    parent->removeChildByTag(555);
    EXPECT_EQ(parent->getChildByTag(555), nullptr);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

TEST_F(SceneGraph, RemovalWithCleanupStopsActionsUpdatesAndTimersOfTheWholeSubtree) {
    Marker* parent = Marker::create("p");
    Marker* child = Marker::create("c");
    parent->addChild(child);
    scene->addChild(parent);
    // The parent holds the child, so one extra reference keeps both; the release at the end of the
    // test gives it back.
    parent->retain();  // keep both alive to look at them afterwards
    child->scheduleUpdate();
    int timerFired = 0;
    child->schedule("tick", [&](double) { ++timerFired; });
    child->runAction(MoveBy::create(1.0, Vec2(60, 0)));
    app.step();
    EXPECT_EQ(child->updates, 1);
    EXPECT_EQ(timerFired, 1);

    parent->removeFromParent(true);
    // Taken after the removal, so movement by an action still running would show after the ten
    // frames.
    Vec2 where = child->getPosition();
    app.stepFrames(10);
    EXPECT_EQ(child->updates, 1);
    EXPECT_EQ(timerFired, 1);
    EXPECT_EQ(child->getPosition(), where);
    // The action is gone, not just paused, so adding the parent back has nothing to resume.
    EXPECT_EQ(child->getNumberOfRunningActions(), 0u);

    // Added back, nothing restarts by itself.
    scene->addChild(parent);
    app.stepFrames(3);
    EXPECT_EQ(child->updates, 1);
    parent->release();
}

TEST_F(SceneGraph, RemovalWithoutCleanupPausesAndResumesOnReentry) {
    Marker* node = Marker::create("n");
    scene->addChild(node);
    node->retain();
    node->scheduleUpdate();
    node->runAction(MoveBy::create(0.5, Vec2(30, 0)));
    app.step();
    // Without clean-up the update and the action stay attached but stand still, so the five frames
    // outside the scene count for nothing.
    node->removeFromParent(false);
    app.stepFrames(5);
    EXPECT_EQ(node->updates, 1);
    // A step lasts 1/60 s: 30 units in 0.5 s are 60 a second, or 1 a frame.
    EXPECT_FLOAT_EQ(node->getPositionX(), 1.f);
    scene->addChild(node);
    // One frame before the removal and 29 after it make 30, exactly the action's 0.5 s, so it ends
    // at 30.
    app.stepFrames(29);
    EXPECT_EQ(node->updates, 30);
    EXPECT_FLOAT_EQ(node->getPositionX(), 30.f);
    node->release();
}

TEST_F(SceneGraph, ANodeThatRemovesItselfInItsUpdateIsSafe) {
    struct Quitter : Node {
        // Takes the node out of the scene, and its update out of the schedule, while that very
        // update is being called. Once the pool lets go as well, the node is deleted, and the
        // later frames must not call it.
        void update(double) override { removeFromParent(true); }
    };
    auto* q = new Quitter();
    q->autorelease();
    scene->addChild(q);
    q->scheduleUpdate();
    app.stepFrames(3);  // sanitizer builds catch any use after free here
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(SceneGraph, BoundingBoxAndSpaceConversions) {
    Node* parent = Node::create();
    parent->setPosition(100, 50);
    parent->setScale(2.f);
    scene->addChild(parent);
    Node* child = Node::create();
    child->setContentSize(Size(20, 10));
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    child->setPosition(10, 10);
    parent->addChild(child);

    // The anchor is the centre, so the corner lies half the size away from the position: 10 - 10 =
    // 0 and 10 - 5 = 5. The box is in the parent's coordinates, so the parent's scale of 2 doesn't
    // show.
    EXPECT_EQ(child->getBoundingBox(), Rect(0, 5, 20, 10));
    Vec2 w = child->convertToWorldSpace(Vec2(0, 0));  // child's bottom-left corner
    // The child's corner is (0, 5) in the parent; doubled and moved by (100, 50) it lands on (100,
    // 60).
    EXPECT_FLOAT_EQ(w.x, 100 + 2 * 0);
    EXPECT_FLOAT_EQ(w.y, 50 + 2 * 5);
    Vec2 back = child->convertToNodeSpace(w);
    EXPECT_NEAR(back.x, 0, 1e-4);
    EXPECT_NEAR(back.y, 0, 1e-4);

    // The mirror runs through the anchor in the middle, so the box covers 0 to 20 again, and its
    // width must stay positive.
    child->setScaleX(-1.f);  // mirrored by scale keeps the box in place
    EXPECT_EQ(child->getBoundingBox(), Rect(0, 5, 20, 10));
}

TEST_F(SceneGraph, CascadingOpacityMultipliesIntoChildren) {
    struct Probe : Node {
        // Starts at a value that is no opacity, so a draw that never ran can't pass for a result.
        float seen = -1;
        void draw(Renderer&, const Affine&, float opacity) override { seen = opacity; }
    };
    Node* parent = Node::create();
    auto* probe = new Probe();
    probe->autorelease();
    parent->addChild(probe);
    scene->addChild(parent);
    parent->setOpacity(51);
    app.step();
    EXPECT_FLOAT_EQ(probe->seen, 1.f);  // not cascading by default
    parent->setCascadeOpacityEnabled(true);
    app.step();
    // An opacity of 51 out of 255 is 0.2, and the child's own full opacity leaves it at that.
    EXPECT_FLOAT_EQ(probe->seen, 0.2f);
}

TEST_F(SceneGraph, AutoreleasedObjectsLiveUntilTheEndOfTheFrame) {
    auto* loose = new Counted();
    loose->autorelease();
    auto* kept = new Counted();
    kept->autorelease();
    scene->addChild(kept);
    EXPECT_EQ(Counted::alive, 2);
    app.step();
    EXPECT_EQ(Counted::alive, 1);  // the loose one was dropped, the child is held by its parent
    scene->removeAllChildren();
    // The parent was the last owner by now, so the object goes at once, without waiting for a
    // frame to end.
    EXPECT_EQ(Counted::alive, 0);
}
