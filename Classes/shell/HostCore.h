#pragma once
// What the desktop and the browser hosts share behind the bridge: the local player is always
// signed in, and scores go to a local leaderboard file (the best score of each level). Each host
// adds how it opens a link; leaving the game and showing the scores are the host program's
// callbacks. The phone's host answers the bridge in Java and uses none of this.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "shell/TAViewBridge.h"
#include "engine/core/Settings.h"

class HostCore : public TAViewHost {
public:
    explicit HostCore(std::string leaderboardFile);

    bool call(const TAHostCall& call) override;

    struct Score {
        std::string leaderboard;
        int score = 0;
        std::string date;  // the day it was reached, "2026-12-25"; empty for scores kept before dates were
    };
    // The best score of each leaderboard, highest first.
    std::vector<Score> scores();
    int bestScore(const std::string& leaderboardId);
    bool isSignedIn() const { return signedIn_; }

    // Only whole http and https links without spaces or control characters are opened.
    static bool isOpenableUrl(const std::string& url);

    std::function<void()> onExit;             // leaves the game
    std::function<void()> onShowLeaderboard;  // shows the scores above the running scene
    std::function<std::string()> today;       // the local date as a best score stores it

protected:
    // Opens a link that isOpenableUrl let through.
    virtual void openLink(const std::string& url) = 0;

private:
    void postScore(const std::string& id, int score);

    eng::SettingsStore board_;
    bool signedIn_ = false;
};
