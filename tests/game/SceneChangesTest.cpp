// A thousand scene changes in a row through every way the game moves between scenes: nothing
// stays behind (the leak checker of the sanitizer build watches the rest).
#include <gtest/gtest.h>

#include "ShellFixture.h"
#include "shell/Utils.h"
#include "engine/core/Director.h"
#include "engine/core/Files.h"
#include "engine/core/Notifications.h"
#include "engine/platform/HeadlessApp.h"
#include "engine/render/Texture.h"

using namespace eng;

TEST(SceneChanges, AThousandInARowLeaveNothingBehind) {
    HeadlessApp app;
    ASSERT_TRUE(Files::instance().setRoot(TUMBLEKIN_ASSET_DIR));
    Utils* u = Utils::sharedUtils();
    const std::function<void()> moves[] = {
        [u] { u->goToIntro(); },   [u] { u->goToLevMap(); }, [u] { u->goShop(); },
        [u] { u->goToOptions(); }, [u] { u->goToFinish(); }, [u] { u->goToLevel("Lev1.tmx"); },
    };
    size_t texturesAfterWarmUp = 0;
    for (int i = 0; i < 1000; ++i) {
        moves[size_t(i * 7 + i / 6) % std::size(moves)]();
        app.stepFrames(2);
        if (i == 60) texturesAfterWarmUp = Texture::liveCount();
    }
    u->goToIntro();
    app.stepFrames(2);
    // The same scene as after the warm-up holds about as many pictures: none pile up.
    EXPECT_LE(Texture::liveCount(), texturesAfterWarmUp + 16);
    Director::instance().end();
    NotificationCenter::instance().removeAll();
    u->purgeMem();
}
