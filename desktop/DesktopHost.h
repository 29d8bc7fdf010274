#pragma once
// The desktop side of the host bridge: the local scores of HostCore, links opened in the
// desktop's browser; leaving the game ends the main loop.

#include <string>
#include <utility>
#include <vector>

#include "shell/HostCore.h"

class DesktopHost : public HostCore {
public:
    explicit DesktopHost(std::string leaderboardFile) : HostCore(std::move(leaderboardFile)) {}

    // What runs the link opener; replaced by tests. Receives the program and its arguments.
    void setOpener(std::vector<std::string> programAndArgs) { opener_ = std::move(programAndArgs); }

protected:
    void openLink(const std::string& url) override;

private:
    std::vector<std::string> opener_{"xdg-open"};
};
