// Start-up, the atlas registry, sound and scene changes through Utils.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "ShellFixture.h"
#include "menus/Intro.h"
#include "menus/PreIntro.h"
#include "menus/TAOptions.h"
#include "shell/AppDelegate.h"
#include "shell/TAGameData.h"
#include "shell/TAViewBridge.h"
#include "shell/Utils.h"
#include "support/BusRecorder.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Assert.h"
#include "engine/core/Director.h"
#include "engine/core/Files.h"
#include "engine/core/Notifications.h"
#include "engine/platform/HeadlessApp.h"
#include "engine/render/Sprite.h"

using namespace eng;
namespace fs = std::filesystem;

// Replays the request log recorded at start-up and splits it by operation, so both the order of
// the preloads and the volumes set ahead of them can be checked.
TEST(Shell, StartUpPreloadsEverySoundInOrderAtThePersistedVolumes) {
    auto preloads = shell::startupRequests();
    std::vector<std::string> music, effects;
    // Minus one marks a volume that was never requested before the first music preload; the float
    // checks below then fail.
    float musicVolume = -1, effectVolume = -1;
    for (const auto& r : preloads) {
        if (r.op == "preloadMusic") music.push_back(r.path);
        if (r.op == "preloadEffect") effects.push_back(r.path);
        // The volumes in force when the sounds were preloaded.
        if (r.op == "musicVolume" && music.empty()) musicVolume = r.value;
        // Once a music preload is in the list, later volume requests are ignored, and the last one
        // before it counts.
        if (r.op == "effectsVolume" && music.empty()) effectVolume = r.value;
    }
    EXPECT_EQ(music, (std::vector<std::string>{"Mfx/game1.ogg", "Mfx/intro1.ogg"}));
    const char* order[] = {"coin_echo", "diamond", "door", "kick",  "lock",   "oops",  "sprinkle", "wafall", "coin1",
                           "coin2",     "jump",    "hit",  "sfall", "godoor", "brick", "boom",     "click"};
    // This has to stop the test on a mismatch, because the loop indexes effects up to 16.
    ASSERT_EQ(effects.size(), 17u);
    for (size_t i = 0; i < 17; ++i) EXPECT_EQ(effects[i], std::string("Mfx/") + order[i] + ".ogg");
    EXPECT_FLOAT_EQ(musicVolume, 0.2f);
    EXPECT_FLOAT_EQ(effectVolume, 0.5f);
    Utils* u = Utils::sharedUtils();
    EXPECT_EQ(u->spriteGroups.size(), 317u);
    EXPECT_EQ(u->spriteGroups["m2_kcj1"], "ment1");
    EXPECT_EQ(u->spriteGroups["broke_t5_2"], "objects");
    EXPECT_EQ(u->spriteGroups["levdoor_b5"], "iface");
    EXPECT_EQ(u->spriteGroups["scorp2_a3"], "enimes");
}

TEST(Shell, PointInTriangleIsStrictAndCounterClockwise) {
    const Vec2 a(0, 0), b(10, 0), c(0, 10);  // counter-clockwise, y up
    struct Case {
        Vec2 p;
        bool inside;
    };
    // One point inside, one on each edge, a corner, and two outside. For the slanted edge x + y =
    // 10, (5, 5) lies exactly on it and is rejected, while (6, 6) sums to 12 and is beyond it.
    const Case cases[] = {{{2, 2}, true},  {{5, 0}, false},  {{0, 5}, false}, {{5, 5}, false},
                          {{0, 0}, false}, {{-1, 1}, false}, {{6, 6}, false}};
    for (const Case& k : cases) EXPECT_EQ(Utils::pointInTriangle(k.p, a, b, c), k.inside) << k.p.x << "," << k.p.y;
    EXPECT_FALSE(Utils::pointInTriangle(Vec2(2, 2), a, c, b));  // clockwise holds nothing
}

TEST(Shell, MusicKeepsPlayingWhenAskedToKeepAndVolumesPersist) {
    Utils* u = Utils::sharedUtils();
    u->playGameMusic();
    // With true, music that is already playing wins, so the game track stays current.
    u->playIntroMusic(true);
    EXPECT_EQ(shell::audio().currentMusic(), "Mfx/game1.ogg");
    u->pauseMusic();
    u->playIntroMusic(true);  // paused music does not count as playing
    EXPECT_EQ(shell::audio().currentMusic(), "Mfx/intro1.ogg");

    // Zero volume also switches the stored sound flag off, and a volume above zero switches it on
    // again.
    u->setSoundVolume(0.f);
    EXPECT_FLOAT_EQ(u->getSoundVolume(), 0.f);
    EXPECT_FALSE(TAGameData::sharedGameData()->isSound());
    EXPECT_FLOAT_EQ(TAGameData::sharedGameData()->getSoundVolume(), 0.f);
    u->setSoundVolume(0.5f);
    EXPECT_TRUE(TAGameData::sharedGameData()->isSound());
    // Empties the log so that the single playEffect request counted below can only come from the
    // click.
    shell::audio().clearRequests();
    u->play_CLICK();
    ASSERT_EQ(shell::audio().requests("playEffect").size(), 1u);
    EXPECT_EQ(shell::audio().requests("playEffect")[0].path, "Mfx/click.ogg");
}

namespace {
// Each test gets a fresh app, but Utils is shared by the whole process, so batches left by an
// earlier test must be purged first.
struct Atlas : ::testing::Test {
    HeadlessApp app;
    void SetUp() override {
        ASSERT_TRUE(Files::instance().setRoot(std::string(TUMBLEKIN_FIXTURES) + "/atlas"));
        Utils::sharedUtils()->purgeMem();
        // The test below expects exactly one assertion, so the count must start from zero.
        resetAsserts();
    }
};
}  // namespace

TEST_F(Atlas, AnAtlasLoadsOncePerSceneAndAgainAfterASceneChange) {
    Utils* u = Utils::sharedUtils();
    // The call returns the batch node of the atlas that holds the sprite, not the sprite itself.
    SpriteBatchNode* first = u->addSprite("s1");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(u->addSprite("s2"), first);  // another sprite of the same atlas: the same node
    EXPECT_EQ(u->getBatchBySpriteName("s2.png"), first);
    EXPECT_EQ(u->getBatchBySpriteName("nothing.png"), nullptr);
    Sprite* s = u->getSprite("s2");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(4, 4));
    // Holds the old node through the purge. If it were freed, the new node could get the same
    // address and the inequality check below would prove nothing.
    first->retain();

    // An unknown name yields null and one recorded assertion, and execution goes on.
    EXPECT_EQ(u->addSprite("no_such_sprite"), nullptr);
    EXPECT_EQ(assertCount(), 1);
    EXPECT_NE(lastAssert().text.find("Classes/shell/Utils.cpp function:addSprite"), std::string::npos)
        << lastAssert().text;

    // The purge plays the part of the scene change: it empties the batch table, so the next
    // request has to build a new node.
    u->purgeMem();
    EXPECT_TRUE(u->frameBatches.empty());
    SpriteBatchNode* again = u->addSprite("s1");
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, first);
    // Balances the retain above.
    first->release();
}

TEST(Navigation, EverySceneChangeEmptiesTheBusAndLandsInItsScene) {
    HeadlessApp app;
    Files::instance().setRoot(std::string(TUMBLEKIN_FIXTURES) + "/atlas");
    test::BusRecorder listener;
    listener.observe("MSG_SHOW_PANEL");
    Utils* u = Utils::sharedUtils();
    // The bus is already empty when this returns, since the post comes before any frame is
    // stepped.
    u->goToOptions();
    NotificationCenter::instance().post("MSG_SHOW_PANEL");
    EXPECT_EQ(listener.count("MSG_SHOW_PANEL"), 0);  // the observer of the old scene is gone, although it still lives
    app.step();
    Scene* running = Director::instance().getRunningScene();
    ASSERT_NE(running, nullptr);
    ASSERT_EQ(running->getChildrenCount(), 1u);
    EXPECT_NE(dynamic_cast<TAOptions*>(running->getChildren()[0]), nullptr);
    // The static pointer must refer to the very layer in the running scene, not to another
    // instance.
    EXPECT_EQ(TAOptions::thisLayer, running->getChildren()[0]);
}

namespace {
// Stands in for the platform side: it accepts every call and counts only the sign-in requests.
struct CountingHost : TAViewHost {
    int signIns = 0;
    bool call(const TAHostCall& c) override {
        if (std::string(c.method) == "signIn") ++signIns;
        return true;
    }
};
}  // namespace

TEST(StartUp, TheSplashHandsOverToTheMenuAfterThreeSecondsAndSignInIsAskedOnce) {
    HeadlessApp app(1024, 768);
    Files::instance().setRoot(std::string(TUMBLEKIN_FIXTURES) + "/atlas");
    CountingHost host;
    // The bridge is given the address of a local object, so it must be reset before this test
    // returns.
    TAViewBridge::sharedBridge()->setHost(&host);
    // The flag sits on the shared Utils and outlives a test; left set, it could suppress the
    // request counted here.
    Utils::sharedUtils()->signInRequested = false;
    AppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    // 768 / 640 = 1.2, so the height fits exactly. The width becomes 1136 * 1.2 = 1363.2 against
    // 1024 pixels, which cuts about 170 pixels from each side.
    EXPECT_FLOAT_EQ(Director::instance().getScale(), 1.2f);  // 4:3: scaled by 1.2, cut left and right
    EXPECT_EQ(Director::instance().getWinSize(), Size(1136, 640));
    auto runningLayer = [] {
        Scene* s = Director::instance().getRunningScene();
        (void)s;
        return shell::mainLayer();
    };
    // Three seconds at 60 frames each. The splash must still be up on frame 180, and two more
    // frames take it past the handover.
    app.stepFrames(180);
    EXPECT_NE(dynamic_cast<PreIntro*>(runningLayer()), nullptr);
    app.stepFrames(2);
    EXPECT_NE(dynamic_cast<Intro*>(runningLayer()), nullptr);
    delegate.applicationDidFinishLaunching();  // a second start in the same process
    EXPECT_EQ(host.signIns, 1);
    TAViewBridge::sharedBridge()->setHost(nullptr);
}
