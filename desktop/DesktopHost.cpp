#include "DesktopHost.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>

#include "engine/core/Log.h"

extern char** environ;

DesktopHost::DesktopHost(std::string leaderboardFile) { board_.setFilePath(std::move(leaderboardFile)); }

bool DesktopHost::call(const TAHostCall& c) {
    std::string method = c.method;
    auto str = [&](size_t i) { return i < c.args.size() && std::holds_alternative<std::string>(c.args[i]) ? std::get<std::string>(c.args[i]) : std::string(); };
    auto num = [&](size_t i) { return i < c.args.size() && std::holds_alternative<int>(c.args[i]) ? std::get<int>(c.args[i]) : 0; };
    if (method == "signIn") {
        signedIn_ = true;
        ENG_LOGI("leaderboard: signed in as the local player");
    } else if (method == "showLeaderboard") {
        if (onShowLeaderboard) onShowLeaderboard();
    } else if (method == "postScore") {
        postScore(str(0), num(1));
    } else if (method == "openUrl") {
        openUrl(str(0));
    } else if (method == "ExitGame") {
        if (onExit) onExit();
    } else {
        return false;
    }
    return true;
}

void DesktopHost::postScore(const std::string& id, int score) {
    if (id.empty()) return;
    if (board_.has(id) && board_.getInt(id, 0) >= score) return;
    board_.setInt(id, score);
    board_.flush();
}

int DesktopHost::bestScore(const std::string& id) { return board_.getInt(id, 0); }

std::vector<std::pair<std::string, int>> DesktopHost::scores() {
    std::vector<std::pair<std::string, int>> out;
    for (const std::string& id : board_.keys()) out.emplace_back(id, board_.getInt(id, 0));
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return out;
}

bool DesktopHost::isOpenableUrl(const std::string& url) {
    auto starts = [&](const char* p) { return url.rfind(p, 0) == 0; };
    if (!starts("https://") && !starts("http://")) return false;
    if (url.size() > 2048) return false;
    return std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f; });
}

bool DesktopHost::openUrl(const std::string& url) {
    if (!isOpenableUrl(url)) {
        ENG_LOGW("refused to open a link that is not a plain http or https address");
        return false;
    }
    if (opener_.empty()) {
        ENG_LOGI("links are not opened in this run");
        return false;
    }
    // Started directly, never through a shell, so the link cannot become a command.
    std::vector<std::string> args = opener_;
    args.push_back(url);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        ENG_LOGW("could not start %s to open a link", argv[0]);
        return false;
    }
    // The opener hands the link to the browser and returns; reap it so it leaves no zombie.
    int status = 0;
    waitpid(pid, &status, 0);
    return true;
}
