// The desktop host: local scores, links opened without a shell, leaving the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "DesktopHost.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {
// Drives the desktop host through the shared TAViewBridge against files in a temporary directory,
// then opens and closes the scores screen in a headless app. Scores go in through the bridge and
// are read back by a second host built on the same file. Links and the exit request travel from
// bridge to host, where a script and a callback record them. The bridge outlives each test, so a
// test that sets a host on it also clears it before that host is destroyed.
struct Desktop : ::testing::Test {
    test::TempDir dir{"desktop"};
};
}  // namespace

TEST_F(Desktop, TheLocalLeaderboardKeepsTheBestScoreOfEachLevelAcrossRuns) {
    std::string file = (dir / "leaderboard.txt").string();
    {
        // The inner block destroys this host before the second one is built, so what the second
        // reports can only have come from the file.
        DesktopHost host(file);
        // A fixed day lets the stored date be compared below.
        host.today = [] { return std::string("2026-12-24"); };
        TAViewBridge::sharedBridge()->setHost(&host);
        TAViewBridge::sharedBridge()->signInGameCenter();
        EXPECT_TRUE(host.isSignedIn());
        TAViewBridge::sharedBridge()->setScore("level1", 300);
        TAViewBridge::sharedBridge()->setScore("level1", 120);  // worse: kept out
        TAViewBridge::sharedBridge()->setScore("level2", 900);
        TAViewBridge::sharedBridge()->setHost(nullptr);
    }
    DesktopHost again(file);
    EXPECT_EQ(again.bestScore("level1"), 300);
    auto scores = again.scores();
    ASSERT_EQ(scores.size(), 2u);  // the days are kept beside the scores, not as boards
    // level2 comes first although it was entered second.
    EXPECT_EQ(scores[0].leaderboard, "level2");
    EXPECT_EQ(scores[0].score, 900);
    EXPECT_EQ(scores[1].date, "2026-12-24");
}

TEST_F(Desktop, OnlyPlainWebLinksAreOpenedAndTheyReachTheOpenerAsOneArgument) {
    // In turn: a local file, a script scheme, a space in the host, a line break, a leading dash
    // that an opener could take for an option, nothing at all, and a scheme that is not web.
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "https://a b", "http://x\n;rm -rf /",
                            "-https://x", "", "ftp://x"})
        EXPECT_FALSE(DesktopHost::isOpenableUrl(bad)) << bad;
    // Shell characters are fine in a link, because no shell ever sees it.
    EXPECT_TRUE(DesktopHost::isOpenableUrl("https://example.org/page?x=1&y=$(id)"));

    // A stand-in opener writes what it was given.
    fs::path out = dir / "args.txt";
    // The script prints a bar after each argument, so one argument gives one bar. A link split in
    // two would give two bars, and a shell would have replaced $(id).
    fs::path script = dir.write("opener.sh", "#!/bin/sh\nprintf '%s|' \"$@\" > \"" + out.string() + "\"\n");
    // The script is started directly as a program, so it needs the execute bit.
    fs::permissions(script, fs::perms::owner_all);
    DesktopHost host((dir / "lb.txt").string());
    host.setOpener({script.string()});
    TAViewBridge::sharedBridge()->setHost(&host);
    TAViewBridge::sharedBridge()->openUrl("https://example.org/page?x=1&y=$(id)");
    // Were this link let through, the script would run again and overwrite args.txt, since it
    // writes with a single >.
    TAViewBridge::sharedBridge()->openUrl("file:///etc/passwd");
    bool exited = false;
    host.onExit = [&] { exited = true; };
    TAViewBridge::sharedBridge()->exitGame();
    TAViewBridge::sharedBridge()->setHost(nullptr);
    // Nothing waits here, so the test relies on the opener having finished by now.
    std::ifstream in(out);
    std::string got((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(got, "https://example.org/page?x=1&y=$(id)|");
    EXPECT_TRUE(exited);
}

#include <functional>

#include "LeaderboardOverlay.h"
#include "hud/TAKeyControls.h"
#include "scene/GameLayer.h"
#include "engine/core/Director.h"
#include "engine/core/Files.h"
#include "engine/input/InputEvents.h"
#include "engine/input/Touch.h"
#include "engine/platform/HeadlessApp.h"

// Every way out of the scores screen, each from a fresh screen; a tap on the box itself is not one.
TEST_F(Desktop, TheScoresScreenShowsOnceAndClosesByItsButtonTheBackKeysBOrATapOutside) {
    eng::HeadlessApp app;
    ASSERT_TRUE(eng::Files::instance().setRoot(TUMBLEKIN_ASSET_DIR));  // the box, its fonts
    TAKeyControls::bindMenus();
    eng::Scene* scene = eng::Scene::create();
    eng::Director::instance().runWithScene(scene);
    app.step();
    auto& touch = eng::TouchDispatcher::instance();
    auto& input = eng::InputEvents::instance();
    auto tap = [&](eng::Vec2 p) {
        touch.touchBegan(0, p);
        touch.touchEnded(0, p);
    };
    // Press and release both go out before the one frame that follows, as a very short key stroke
    // would.
    auto key = [&](eng::Key k) {
        eng::KeyEvent e;
        e.key = k;
        e.pressed = true;
        input.dispatchKey(e);
        e.pressed = false;
        input.dispatchKey(e);
        app.step();
    };
    auto padB = [&] {
        eng::GamepadEvent e;
        e.type = eng::GamepadEvent::Type::ButtonDown;
        e.button = eng::GamepadButton::B;
        input.dispatchGamepad(e);
    };
    const std::vector<std::pair<const char*, std::function<void()>>> ways = {
        {"a tap outside",
         [&] {
             tap({20, 20});
         }},
        {"the back key", [&] { input.dispatchBackKey(); }},
        {"Backspace", [&] { key(eng::Key::Backspace); }},
        {"the pad's B", padB},
        {"a tap on Close",
         [&] {
             tap({568, 145});
         }},
        {"Enter on the focused Close",
         [&] {
             key(eng::Key::Down);  // shows the focus, on Close
             key(eng::Key::Enter);
         }},
    };
    // The id is built by GameLayer, so the screen gets a board that belongs to a real level.
    const std::vector<HostCore::Score> scores{{GameLayer::leaderboardId("Lev1.tmx"), 300, "2026-12-24"}};
    for (const auto& [way, close] : ways) {
        // Each way starts from the same input state, so a held touch or the key focus of one way
        // cannot help or block the next.
        touch.cancelAllTouches();
        input.notePointer();
        app.step();
        ASSERT_NE(LeaderboardOverlay::show(scores), nullptr) << way;
        EXPECT_EQ(LeaderboardOverlay::show(scores), nullptr);  // already up
        app.step();
        // Same x as the Close button but higher up, so only the height tells the two taps apart.
        tap({568, 360});  // on the box
        ASSERT_NE(scene->getChildByTag(LeaderboardOverlay::kTag), nullptr) << way;
        close();
        // The overlay is looked for only after a frame has run, so a way out may take effect
        // during that frame.
        app.step();
        EXPECT_EQ(scene->getChildByTag(LeaderboardOverlay::kTag), nullptr) << way;
    }
    // InputEvents is a singleton that outlives this test, so it is left in the pointer state each
    // round began with.
    input.notePointer();
}

TEST(ScoresScreen, RowsInLevelOrderForTheLevelsBoardsOnlyWithTheirDaysAndTitles) {
    ASSERT_TRUE(eng::Files::instance().setRoot(TUMBLEKIN_ASSET_DIR));
    // Level 3 stands before level 1 and a foreign board has the highest score, so neither input
    // order nor score order would give the expected rows.
    const std::vector<HostCore::Score> scores{{GameLayer::leaderboardId("Lev3.tmx"), 900, "2026-12-25"},
                                              {"someone.else", 5000, ""},
                                              {GameLayer::leaderboardId("Lev1.tmx"), 300, ""}};
    auto rows = LeaderboardOverlay::rows(scores, 1);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].score, 300);
    EXPECT_EQ(rows[1].score, 900);
    EXPECT_EQ(rows[1].date, "2026-12-25");
    // The title the level file gives in the language asked, after the level's number.
    EXPECT_EQ(rows[0].title.rfind("1. ", 0), 0u) << rows[0].title;
    // The same row asked for in language 0 must read differently, so the title follows the
    // argument.
    EXPECT_NE(rows[0].title, LeaderboardOverlay::rows(scores, 0)[0].title);
}
