#pragma once
// The desktop side of the host bridge: the local player is always signed in, scores go to a
// local leaderboard file (best score per level, written atomically like the settings), links
// open in the desktop's browser, and leaving the game ends the main loop.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "shell/TAViewBridge.h"
#include "engine/core/Settings.h"

class DesktopHost : public TAViewHost {
public:
    explicit DesktopHost(std::string leaderboardFile);

    bool call(const TAHostCall& call) override;

    // The best score of each leaderboard, highest first.
    std::vector<std::pair<std::string, int>> scores();
    int bestScore(const std::string& leaderboardId);

    // What runs the link opener; replaced by tests. Receives the program and its arguments.
    void setOpener(std::vector<std::string> programAndArgs) { opener_ = std::move(programAndArgs); }
    // Only whole http and https links without spaces or control characters are opened.
    static bool isOpenableUrl(const std::string& url);

    std::function<void()> onExit;              // ends the main loop
    std::function<void()> onShowLeaderboard;   // shows the scores above the running scene
    bool isSignedIn() const { return signedIn_; }

private:
    bool openUrl(const std::string& url);
    void postScore(const std::string& id, int score);

    eng::SettingsStore board_;
    std::vector<std::string> opener_{"xdg-open"};
    bool signedIn_ = false;
};
