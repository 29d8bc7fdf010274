/*
 * Answers the game's bridge calls on the local machine: call picks the action by method name,
 * postScore keeps the highest score of each leaderboard with its day, and scores reads both back
 * as a sorted list. Scores and dates share one set of keys, and the date ending tells them apart.
 */
#include "shell/HostCore.h"

#include <algorithm>
#include <ctime>

#include "engine/core/Log.h"

namespace {
// The day of a best score is kept beside it, under the leaderboard's name and this ending.
constexpr std::string_view kDateSuffix = ".date";

std::string localDate() {
    std::time_t now = std::time(nullptr);
    std::tm day{};
    if (!localtime_r(&now, &day)) return {};
    char buf[16];
    return std::strftime(buf, sizeof buf, "%Y-%m-%d", &day) ? buf : std::string();
}

bool isDateKey(const std::string& key) { return key.size() > kDateSuffix.size() && key.ends_with(kDateSuffix); }
}  // namespace

HostCore::HostCore(std::string leaderboardFile) : today(localDate) { board_.setFilePath(std::move(leaderboardFile)); }

// Returns true when the method name is known, even if its callback is unset or its link is
// refused, and false for any other name. A missing argument, or one of the wrong type, reads as an
// empty string or 0.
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
    // An equal score changes nothing, so the earlier date stays: with 500 stored, 500 is dropped
    // and 501 replaces it. A first score is stored even when it is 0.
    if (board_.has(id) && board_.getInt(id, 0) >= score) return;
    board_.setInt(id, score);
    if (const std::string day = today ? today() : std::string(); !day.empty())
        board_.setString(id + std::string(kDateSuffix), day);
    board_.flush();
}

int HostCore::bestScore(const std::string& id) { return board_.getInt(id, 0); }

std::vector<HostCore::Score> HostCore::scores() {
    std::vector<Score> out;
    for (const std::string& id : board_.keys())
        if (!isDateKey(id))
            out.push_back(Score{id, board_.getInt(id, 0), board_.getString(id + std::string(kDateSuffix), "")});
    std::stable_sort(out.begin(), out.end(), [](const Score& a, const Score& b) { return a.score > b.score; });
    return out;
}

bool HostCore::isOpenableUrl(const std::string& url) {
    auto starts = [&](const char* p) { return url.rfind(p, 0) == 0; };
    if (!starts("https://") && !starts("http://")) return false;
    if (url.size() > 2048) return false;
    // Taking the bytes as unsigned lets those above 0x7f pass; as signed chars they would be
    // negative and count as below 0x20.
    return std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f; });
}
