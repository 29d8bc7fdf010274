#pragma once
// The browser side of the host bridge: the local scores of HostCore, kept in the page's saved
// storage; links open in a new tab, and leaving the game shows a closing screen instead of
// leaving the page.

#include <string>
#include <utility>

#include "shell/HostCore.h"

class WebHost : public HostCore {
public:
    explicit WebHost(std::string leaderboardFile) : HostCore(std::move(leaderboardFile)) {}

protected:
    void openLink(const std::string& url) override;
};
