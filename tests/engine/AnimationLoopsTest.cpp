// Looping animations run again and again on one sprite: the action made once is reused, starts
// from its first frame, and stopping and restarting it allocates nothing.
#include <gtest/gtest.h>

#include "support/AllocationCounter.h"
#include "engine/core/Director.h"
#include "engine/platform/HeadlessApp.h"
#include "engine/render/Animation.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

using namespace eng;

namespace {
struct Loops : ::testing::Test {
    HeadlessApp app;
    Sprite* sprite = nullptr;
    RefPtr<Texture> texture;
    std::vector<SpriteFrame*> frames;
    void SetUp() override {
        Scene* scene = Scene::create();
        Director::instance().runWithScene(scene);
        Image img;
        img.width = 8;
        img.height = 2;
        img.rgba.assign(8 * 2 * 4, 255);
        texture = Texture::createFromImage(img, "strip");
        for (int i = 0; i < 4; ++i) frames.push_back(SpriteFrame::create(texture.get(), Rect(float(i * 2), 0, 2, 2)));
        sprite = Sprite::createWithSpriteFrame(frames[0]);
        scene->addChild(sprite);
    }
    int shown() const {
        for (size_t i = 0; i < frames.size(); ++i)
            if (sprite->isFrameDisplayed(frames[i])) return int(i);
        return -1;
    }
};
}  // namespace

TEST_F(Loops, AStoppedLoopRunsAgainFromItsFirstFrameWithoutAllocating) {
    RefPtr<Animation> walk = Animation::create(frames, 0.1);
    AnimationLoops loops;
    loops.run(sprite, walk.get());
    app.stepFrames(13);  // into the third frame
    EXPECT_EQ(shown(), 2);
    sprite->stopAllActions();  // the first stop sizes the action manager's lists
    loops.run(sprite, walk.get());
    app.step();
    test::AllocationCounter allocations;
    for (int turn = 0; turn < 50; ++turn) {
        sprite->stopAllActions();
        loops.run(sprite, walk.get());
        app.step();
    }
    EXPECT_EQ(allocations.count(), 0u);
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(shown(), 0);
    app.stepFrames(6);
    EXPECT_EQ(shown(), 1);  // the whole timing again, not where the last run stopped
}

TEST_F(Loops, ARunningLoopGetsACompanionAndAChangedAnimationANewTiming) {
    RefPtr<Animation> walk = Animation::create(frames, 0.1);
    AnimationLoops loops;
    loops.run(sprite, walk.get());
    loops.run(sprite, walk.get());  // not stopped: a second action, as a fresh one would be
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 2u);

    sprite->stopAllActions();
    walk->setDelayPerUnit(0.2);  // slower, as when running boots wear off
    loops.run(sprite, walk.get());
    app.stepFrames(7);
    EXPECT_EQ(shown(), 0);  // 0.2 s per frame now
    app.stepFrames(6);
    EXPECT_EQ(shown(), 1);
}
