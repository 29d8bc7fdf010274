#include "shell/HostCore.h"

#include <algorithm>

#include "engine/core/Log.h"

HostCore::HostCore(std::string leaderboardFile) { board_.setFilePath(std::move(leaderboardFile)); }

bool HostCore::call(const TAHostCall& c) {
    std::string method = c.method;
    auto str = [&](size_t i) {
        return i < c.args.size() && std::holds_alternative<std::string>(c.args[i]) ? std::get<std::string>(c.args[i])
                                                                                   : std::string();
    };
    auto num = [&](size_t i) {
        return i < c.args.size() && std::holds_alternative<int>(c.args[i]) ? std::get<int>(c.args[i]) : 0;
    };
    if (method == "signIn") {
        signedIn_ = true;
        ENG_LOGI("leaderboard: signed in as the local player");
    } else if (method == "showLeaderboard") {
        if (onShowLeaderboard) onShowLeaderboard();
    } else if (method == "postScore") {
        postScore(str(0), num(1));
    } else if (method == "openUrl") {
        const std::string url = str(0);
        if (isOpenableUrl(url)) openLink(url);
        else ENG_LOGW("refused to open a link that is not a plain http or https address");
    } else if (method == "ExitGame") {
        if (onExit) onExit();
    } else {
        return false;
    }
    return true;
}

void HostCore::postScore(const std::string& id, int score) {
    if (id.empty()) return;
    if (board_.has(id) && board_.getInt(id, 0) >= score) return;
    board_.setInt(id, score);
    board_.flush();
}

int HostCore::bestScore(const std::string& id) { return board_.getInt(id, 0); }

std::vector<std::pair<std::string, int>> HostCore::scores() {
    std::vector<std::pair<std::string, int>> out;
    for (const std::string& id : board_.keys()) out.emplace_back(id, board_.getInt(id, 0));
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return out;
}

bool HostCore::isOpenableUrl(const std::string& url) {
    auto starts = [&](const char* p) { return url.rfind(p, 0) == 0; };
    if (!starts("https://") && !starts("http://")) return false;
    if (url.size() > 2048) return false;
    return std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f; });
}
