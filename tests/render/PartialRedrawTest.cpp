// A frame drawn only where it changed shows what the same frame drawn whole shows, with the
// buffers swapped as the player gets them: the finish screen's fireworks over its still wall, a
// level's first room with its HUD and whatever moves in it, and the shop standing still (which
// draws nothing at all).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "RenderTestSupport.h"
#include "game/ShellFixture.h"
#include "scene/GameLayer.h"
#include "shell/AppDelegate.h"
#include "shell/Utils.h"
#include "support/TempDir.h"
#include "engine/core/Settings.h"

namespace {

class PartialRedraw : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(rt::openGame(app, data.path()));
        delegate.applicationDidFinishLaunching();
    }
    void TearDown() override {
        eng::Director::instance().resume();
        Utils::sharedUtils()->purgeMem();
        rt::EngineReset::reset();
        eng::SettingsStore::instance().close();
        app.shutdown();
    }
    std::vector<uint8_t> picture() {
        int w = 0, h = 0;
        app.drawableSize(w, h);
        return app.renderer().readPixels(0, 0, w, h);
    }
    // Plays `n` frames as the player gets them; every tenth, the same frame is drawn again whole
    // and must show the same pixels. Counts the frames drawn in part.
    void play(const std::string& where, int n) {
        for (int i = 1; i <= n; ++i) {
            app.drawFrame();
            const double share = app.renderer().redrawnShare();
            partFrames += share > 0 && share < 1;
            if (share == 0) stillFrames++;
            if (i % 10 == 0) {
                const std::vector<uint8_t> drawn = picture();
                eng::Director::instance().pause();  // the same frame again
                app.renderer().redrawWhole();
                app.drawFrame();
                eng::Director::instance().resume();
                const std::vector<uint8_t> whole = picture();
                // The software rasteriser may round a faint blended pixel a level apart when its
                // triangle is drawn clipped; nothing more.
                size_t differ = 0, apart = 0;
                for (size_t p = 0; p + 3 < drawn.size(); p += 4)
                    for (size_t c = p; c < p + 3; ++c) {
                        differ += drawn[c] != whole[c];
                        apart += std::abs(int(drawn[c]) - int(whole[c])) > 1;
                    }
                EXPECT_EQ(apart, 0u) << where << ", frame " << i << " (drawn in part: " << share << ")";
                EXPECT_LE(differ, 8u) << where << ", frame " << i << " (drawn in part: " << share << ")";
            }
            app.swapBuffers();
        }
    }

    test::TempDir data{"partial-redraw"};
    eng::SdlApp app;
    AppDelegate delegate;
    int partFrames = 0, stillFrames = 0;
};

TEST_F(PartialRedraw, FramesDrawnWhereTheyChangedShowWhatWholeFramesShow) {
    Utils* u = Utils::sharedUtils();
    u->goToFinish();
    play("the finish screen", 120);
    EXPECT_GT(partFrames, 40) << "the fireworks over the still wall are drawn in part";

    partFrames = 0;
    u->goToLevel("Lev1.tmx");
    GameLayer* game = nullptr;
    for (int i = 0; i < 400 && !(game && game->getPlayer()); ++i) {
        app.drawFrame();
        app.swapBuffers();
        game = shell::sceneLayer<GameLayer>();
    }
    ASSERT_TRUE(game && game->getPlayer());
    play("Lev1's first room", 120);
    EXPECT_GT(partFrames, 40) << "the room's still walls are not drawn again";

    u->goShop();
    play("the shop", 60);
    stillFrames = 0;
    play("the shop standing still", 30);
    EXPECT_EQ(stillFrames, 30);
    EXPECT_FALSE(app.renderer().hasUnshownFrame()) << "a frame like the one shown is not swapped";
}

}  // namespace
