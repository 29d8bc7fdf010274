#pragma once
// The browser side of the host bridge: the local player is always signed in, scores go to a
// local leaderboard file in the page's saved storage (best score per level), links open in a new
// tab, and leaving the game shows a closing screen instead of leaving the page.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "shell/TAViewBridge.h"
#include "engine/core/Settings.h"

class WebHost : public TAViewHost {
public:
    explicit WebHost(std::string leaderboardFile);

    bool call(const TAHostCall& call) override;

    // The best score of each leaderboard, highest first.
    std::vector<std::pair<std::string, int>> scores();

    // Only whole http and https links without spaces or control characters are opened.
    static bool isOpenableUrl(const std::string& url);

    std::function<void()> onExit;             // the closing screen
    std::function<void()> onShowLeaderboard;  // the scores above the running scene

private:
    void postScore(const std::string& id, int score);

    eng::SettingsStore board_;
};
