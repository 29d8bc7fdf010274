// The HUD over a shipped level played by the real game layer: the score label at the start, and
// the pause (its button and the back key) under game over and the level door's announcement.
#include <string>

#include "PlayedLevel.h"
#include "hud/CBattery.h"
#include "support/BusRecorder.h"
#include "engine/input/InputEvents.h"
#include "engine/input/Touch.h"
#include "engine/ui/Menu.h"

using namespace eng;

namespace {

struct LevelHud : played::PlayedLevel {
    test::BusRecorder rec;

    void tapPauseButton() {
        ASSERT_NE(hud()->getPauseMenu(), nullptr);
        ASSERT_FALSE(hud()->getPauseMenu()->getChildren().empty());
        const Vec2 p = hud()->getPauseMenu()->getChildren().front()->getPosition();
        TouchDispatcher::instance().touchBegan(7, p);
        TouchDispatcher::instance().touchEnded(7, p);
    }
};

}  // namespace

TEST_F(LevelHud, TheScoreLabelReadsScoreUntilTheFirstScore) {
    ASSERT_NE(play("Lev1.tmx"), nullptr);
    ASSERT_NE(hud()->getScoreLabel(), nullptr);
    EXPECT_EQ(hud()->getScoreLabel()->getString(), "Score:");
    game()->scoreEffect(hero()->getPosition(), 20);
    EXPECT_EQ(hud()->getScoreLabel()->getString(), "Score: 20");
}

// Game over pauses the engine under its own menu, and the announcement holds the world for its
// 2.5 s: neither the pause button nor the back key opens the pause over them or resumes what they
// stopped, and a pause dialog already on its way in goes back out.
TEST_F(LevelHud, NoPauseOpensOrResumesUnderGameOverOrTheLevelDoorsAnnouncement) {
    struct Case {
        const char* what;
        bool gameOver;      // else the level door's announcement
        bool button;        // else the back key
        bool pauseOpening;  // the pause pressed a moment before
    };
    // clang-format off
    const std::vector<Case> cases{
        {"game over, button", true, true, false},
        {"game over, back key", true, false, false},
        {"game over during the slide", true, true, true},
        {"level door, button", false, true, false},
        {"level door, back key", false, false, false},
        {"level door during the slide", false, false, true},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(play("Lev1.tmx"), nullptr);
        rec.clear();
        rec.observe("MSG_LEVEL_DOOR_OPEN");
        auto press = [&] {
            if (c.button) tapPauseButton();
            else InputEvents::instance().dispatchBackKey();
        };
        if (c.pauseOpening) {
            press();
            step(10);
            ASSERT_TRUE(hud()->getIsPaused());
        }
        if (c.gameOver) {
            hero()->getLife()->setCurrentPower(0);
            step();
            ASSERT_TRUE(game()->getIsGameOver());
        } else {
            game()->showLevelDoorBegin();
            step();
        }
        // Two presses: the first would open the pause, the second close it and resume the engine.
        press();
        step(40);
        EXPECT_EQ(Director::instance().isPaused(), c.gameOver) << "after the first press";
        EXPECT_FALSE(hud()->getIsPaused()) << "after the first press";
        press();
        step(40);
        EXPECT_EQ(Director::instance().isPaused(), c.gameOver);
        EXPECT_FALSE(hud()->getIsPaused());
        EXPECT_EQ(hud()->getPauseDialog()->getPosition(), hud()->getPauseHiddenPosition());
        if (!c.gameOver) {
            step(80);  // the announcement ends on time with the door open, the game running
            EXPECT_FALSE(Utils::sharedUtils()->isFrozen);
            EXPECT_EQ(rec.count("MSG_LEVEL_DOOR_OPEN"), 1);
            EXPECT_FALSE(Director::instance().isPaused());
            // And the pause works again.
            press();
            step(40);
            EXPECT_TRUE(Director::instance().isPaused());
            press();
        }
        Director::instance().resume();
    }
}
