// The desktop host: local scores, links opened without a shell, leaving the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "DesktopHost.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {
struct Desktop : ::testing::Test {
    test::TempDir dir{"desktop"};
};
}  // namespace

TEST_F(Desktop, TheLocalLeaderboardKeepsTheBestScoreOfEachLevelAcrossRuns) {
    std::string file = (dir / "leaderboard.txt").string();
    {
        DesktopHost host(file);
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
    ASSERT_EQ(scores.size(), 2u);
    EXPECT_EQ(scores[0], (std::pair<std::string, int>{"level2", 900}));
}

TEST_F(Desktop, OnlyPlainWebLinksAreOpenedAndTheyReachTheOpenerAsOneArgument) {
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "https://a b", "http://x\n;rm -rf /",
                            "-https://x", "", "ftp://x"})
        EXPECT_FALSE(DesktopHost::isOpenableUrl(bad)) << bad;
    EXPECT_TRUE(DesktopHost::isOpenableUrl("https://example.org/page?x=1&y=$(id)"));

    // A stand-in opener writes what it was given.
    fs::path out = dir / "args.txt";
    fs::path script = dir.write("opener.sh", "#!/bin/sh\nprintf '%s|' \"$@\" > \"" + out.string() + "\"\n");
    fs::permissions(script, fs::perms::owner_all);
    DesktopHost host((dir / "lb.txt").string());
    host.setOpener({script.string()});
    TAViewBridge::sharedBridge()->setHost(&host);
    TAViewBridge::sharedBridge()->openUrl("https://example.org/page?x=1&y=$(id)");
    TAViewBridge::sharedBridge()->openUrl("file:///etc/passwd");
    bool exited = false;
    host.onExit = [&] { exited = true; };
    TAViewBridge::sharedBridge()->exitGame();
    TAViewBridge::sharedBridge()->setHost(nullptr);
    std::ifstream in(out);
    std::string got((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(got, "https://example.org/page?x=1&y=$(id)|");
    EXPECT_TRUE(exited);
}

#include "LeaderboardOverlay.h"
#include "engine/core/Director.h"
#include "engine/input/InputEvents.h"
#include "engine/input/Touch.h"
#include "engine/platform/HeadlessApp.h"

TEST_F(Desktop, TheLeaderboardShowsOverTheSceneOnceAndGoesAwayOnATouchOrTheBackKey) {
    eng::HeadlessApp app;
    eng::Scene* scene = eng::Scene::create();
    eng::Director::instance().runWithScene(scene);
    app.step();
    std::vector<std::pair<std::string, int>> scores{{"level1", 300}};
    ASSERT_NE(LeaderboardOverlay::show(scores), nullptr);
    EXPECT_EQ(LeaderboardOverlay::show(scores), nullptr);  // already up
    EXPECT_NE(scene->getChildByTag(LeaderboardOverlay::kTag), nullptr);
    eng::TouchDispatcher::instance().touchBegan(0, eng::Vec2(10, 10));
    eng::TouchDispatcher::instance().touchEnded(0, eng::Vec2(10, 10));
    EXPECT_EQ(scene->getChildByTag(LeaderboardOverlay::kTag), nullptr);
    ASSERT_NE(LeaderboardOverlay::show({}), nullptr);
    eng::InputEvents::instance().dispatchBackKey();
    EXPECT_EQ(scene->getChildByTag(LeaderboardOverlay::kTag), nullptr);
}
