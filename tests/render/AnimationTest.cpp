// Frame animations on sprites at exactly 1/60 s per frame.
#include "RenderTestSupport.h"
#include "engine/core/Action.h"
#include "engine/platform/HeadlessApp.h"
#include "engine/render/Animation.h"
#include "engine/render/Sprite.h"

using namespace eng;

namespace {

// Plays animations on a sprite one engine frame at a time and reads back which picture shows from
// the sprite's texture rectangle. The strip is cut into sixteen frames, four pixels apart, so x
// divided by 4 is the frame's number. Each test builds an animation from the first few frames,
// runs it as an action and steps the app, which moves the actions on.
struct Animations : ::testing::Test {
    rt::EngineReset reset;
    rt::TempAssets assets;
    HeadlessApp app;
    Scene* scene = nullptr;
    Sprite* sprite = nullptr;
    std::vector<RefPtr<SpriteFrame>> frames;  // frame i is 4 pixels at x = 4 i

    void SetUp() override {
        assets.solidPng("strip.png", 64, 4, Color4B{255, 255, 255, 255});
        Texture* t = TextureCache::instance().addImage("strip.png");
        ASSERT_NE(t, nullptr);
        for (int i = 0; i < 16; ++i) frames.push_back(SpriteFrame::create(t, Rect(float(i * 4), 0, 4, 4)));
        scene = Scene::create();
        Director::instance().runWithScene(scene);
        // The sprite starts on frame 15 (60 / 4), which no animation here uses, so a restored
        // picture cannot be mistaken for a played one.
        sprite = Sprite::createWithSpriteFrame(SpriteFrame::create(t, Rect(60, 0, 4, 4)));
        scene->addChild(sprite);
    }
    int shown() const { return int(sprite->getTextureRect().origin.x) / 4; }
    Animation* make(int count, double delay, unsigned loops = 1) {
        // Plain pointers are enough here because the fixture's frames list holds the references.
        std::vector<SpriteFrame*> list;
        for (int i = 0; i < count; ++i) list.push_back(frames[size_t(i)].get());
        return Animation::create(list, delay, loops);
    }
};

}  // namespace

TEST_F(Animations, FramesChangeWhenTheirTimeIsReachedAndTheLastFrameStays) {
    // 7 frames of 0.05 s: 3 frames each, done on frame 21 (0.35 s).
    sprite->runAction(Animate::create(make(7, 0.05)));
    std::vector<int> seen;
    for (int i = 0; i < 24; ++i) {
        app.step();
        seen.push_back(shown());
    }
    // Two zeros, not three: the third step reaches 0.05 s and already shows frame 1.
    EXPECT_EQ(seen, (std::vector<int>{0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6, 6, 6, 6, 6}));
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
}

TEST_F(Animations, AReversedKnifePlaysBackwards) {
    sprite->runAction(Animate::create(make(7, 0.05))->reverse());
    std::vector<int> seen;
    // Looks at the first step of each group of three, then skips two: steps 1, 4, 7 and so on.
    for (int i = 0; i < 21; i += 3) {
        app.step();
        seen.push_back(shown());
        app.stepFrames(2);
    }
    EXPECT_EQ(seen, (std::vector<int>{6, 5, 4, 3, 2, 1, 0}));
}

TEST_F(Animations, AWalkRepeatedForeverLoopsWithoutDrift) {
    // 12 frames of 0.1 s = 6 frames each; after 100 rounds it is still on the beat.
    sprite->runAction(RepeatForever::create(Animate::create(make(12, 0.1))));
    for (int round = 0; round < 100; ++round)
        for (int frame = 0; frame < 12; ++frame) {
            app.stepFrames(6);
            // Six steps reach 0.1 s, so the next frame is due: 1 after the first look, 0 after the
            // twelfth.
            ASSERT_EQ(shown(), (frame + 1) % 12) << "round " << round << " frame " << frame;
        }
}

TEST_F(Animations, LoopsAndRestoringTheOriginalFrame) {
    RefPtr<Animation> a = make(3, 0.05, 2);
    a->setRestoreOriginalFrame(true);
    // 3 frames x 0.05 s x 2 loops = 0.3 s.
    EXPECT_DOUBLE_EQ(Animate::create(a.get())->getDuration(), 0.3);
    sprite->runAction(Animate::create(a.get()));
    std::vector<int> seen;
    for (int i = 0; i < 19; ++i) {
        app.step();
        seen.push_back(shown());
    }
    // Two passes, then back to the frame it had before (15).
    EXPECT_EQ(seen, (std::vector<int>{0, 0, 1, 1, 1, 2, 2, 2, 0, 0, 0, 1, 1, 1, 2, 2, 2, 15, 15}));

    // Stopped half way, it also goes back.
    sprite->runAction(Animate::create(a.get()));
    // Four steps are about 0.067 s, inside frame 1's time.
    app.stepFrames(4);
    EXPECT_EQ(shown(), 1);
    sprite->stopAllActions();
    EXPECT_EQ(shown(), 15);
}

TEST_F(Animations, AnAnimateInASequenceHandsOnItsOvershoot) {
    bool called = false;
    // Stays -1 if the call never comes, which then fails the check.
    int frameOfCall = -1;
    int step = 0;
    sprite->runAction(Sequence::create(Animate::create(make(2, 0.025)),  // 0.05 s = 3 frames
                                       CallFunc::create([&] {
                                           called = true;
                                           frameOfCall = step;
                                       })));
    for (step = 1; step <= 5 && !called; ++step) app.step();
    // The call must come in the very step that ends the animation, not one later.
    EXPECT_EQ(frameOfCall, 3);
}
