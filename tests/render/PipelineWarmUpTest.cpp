// The pipeline warm-up leaves nothing out: every pipeline state the game's draws use (the splash,
// the main menu with its demo, each shipped level's intro and first room with the HUD, a pause,
// game over, the level door, the level selection, options, the shop and the finish screen) is one
// the renderer warms during the splash, so that no draw waits for the driver to compile one. Played
// at the design size, where many pictures lie one texel to a pixel, and at a window of another
// size, where none do.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "RenderTestSupport.h"
#include "game/ShellFixture.h"
#include "hero/Hero.h"
#include "hud/CBattery.h"
#include "hud/TAMainHUD.h"
#include "scene/GameLayer.h"
#include "shell/AppDelegate.h"
#include "shell/TAGameData.h"
#include "shell/Utils.h"
#include "support/TempDir.h"
#include "engine/core/Settings.h"

namespace {

using State = eng::GlRenderer::PipelineState;

std::string describe(const State& s) {
    static const char* const programs[] = {"tinted", "untinted", "flat colour"};
    static const char* const blends[] = {"no blending", "premultiplied", "additive", "another blending"};
    static const char* const sides[] = {"neither side", "its width", "its height", "both sides"};
    return std::string(programs[s.program]) + ", " + blends[s.blend] + ", " + (s.nearest ? "nearest" : "linear") +
           ", " + (s.clip ? "clipped" : "unclipped") + ", " + sides[s.powerOfTwo] + " a power of two";
}

class PipelineWarmUp : public ::testing::TestWithParam<std::pair<int, int>> {
protected:
    void SetUp() override { ASSERT_TRUE(rt::openGame(app, data.path(), GetParam().first, GetParam().second)); }
    void TearDown() override {
        Utils* u = Utils::sharedUtils();
        eng::Director::instance().resume();
        u->isImmortal = false;
        TAGameData::sharedGameData()->setImmortality(false);
        u->purgeMem();
        rt::EngineReset::reset();
        eng::SettingsStore::instance().close();
        app.shutdown();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) app.drawFrame();
    }
    // Through the intro until the hero stands in the level.
    GameLayer* startLevel(const std::string& file) {
        Utils::sharedUtils()->goToLevel(file);
        for (int i = 0; i < 400; ++i) {
            app.drawFrame();
            if (GameLayer* g = shell::sceneLayer<GameLayer>(); g && g->getPlayer()) return g;
        }
        return nullptr;
    }

    test::TempDir data{"warm-up"};
    eng::SdlApp app;
};

TEST_P(PipelineWarmUp, EveryStateTheGameDrawsWithIsWarmedUp) {
    AppDelegate delegate;
    delegate.applicationDidFinishLaunching();  // the splash
    frames(30);
    Utils* u = Utils::sharedUtils();
    u->goToIntro();
    frames(120);
    for (const char* level : {"Lev1.tmx", "Lev2.tmx", "Lev3.tmx", "Lev4.tmx", "Lev5.tmx", "Lev6.tmx"}) {
        GameLayer* game = startLevel(level);
        ASSERT_TRUE(game && game->getHud()) << level;
        frames(30);
        game->getHud()->onPause();
        frames(40);
        game->getHud()->onPause();
        frames(40);
    }
    // The level door's announcement, then game over.
    GameLayer* game = startLevel("Lev1.tmx");
    ASSERT_TRUE(game);
    u->brothersFound = 7;
    game->showLevelDoorBegin();
    frames(60);
    game = startLevel("Lev1.tmx");
    ASSERT_TRUE(game && game->getPlayer()->getLife());
    game->getPlayer()->getLife()->setCurrentPower(0);
    frames(90);
    u->goToLevMap();
    frames(30);
    u->goToOptions();
    frames(30);
    u->goShop();
    frames(60);
    u->goToFinish();
    frames(150);

    const auto warmed = eng::GlRenderer::warmedStates();
    const std::vector<State> used = app.renderer().usedStates();
    ASSERT_FALSE(used.empty());
    for (const State& s : used)
        EXPECT_TRUE(std::find(warmed.begin(), warmed.end(), s) != warmed.end())
            << "drawn with but not warmed up: " << describe(s);
    for (auto a = warmed.begin(); a != warmed.end(); ++a)
        EXPECT_TRUE(std::find(a + 1, warmed.end(), *a) == warmed.end()) << "warmed up twice: " << describe(*a);
}

// The design size (one design point a pixel) and a larger window (scaled by 1.13).
INSTANTIATE_TEST_SUITE_P(Windows, PipelineWarmUp,
                         ::testing::Values(std::make_pair(1136, 640), std::make_pair(1280, 720)), [](const auto& info) {
                             return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

}  // namespace
