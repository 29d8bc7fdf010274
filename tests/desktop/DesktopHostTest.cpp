// The desktop host: local scores, links opened without a shell, leaving the game.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "DesktopHost.h"

namespace fs = std::filesystem;

namespace {
struct Desktop : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        char tmpl[] = "/tmp/tk-desktop-XXXXXX";
        dir = ::mkdtemp(tmpl);
    }
    void TearDown() override { fs::remove_all(dir); }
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
    fs::path script = dir / "opener.sh";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s|' \"$@\" > \"" << out.string() << "\"\n";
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
