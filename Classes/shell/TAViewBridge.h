#pragma once
// The game's one door to the host: leaderboards, opening a link and leaving the app. Each
// operation names a static method of the host by name and signature; a host that lacks it
// skips the call, and nothing is ever read back.

#include <string>
#include <variant>
#include <vector>

struct TAHostCall {
    const char* method;
    const char* signature;
    std::vector<std::variant<std::string, int>> args;
    bool logged = false;  // the calls that write their progress to the log
};

// Implemented by the Android bridge (jni/), and through HostCore by the desktop and the browser
// hosts (desktop/, web/).
class TAViewHost {
public:
    virtual ~TAViewHost() = default;
    // False when the host has no such method; the call is then skipped.
    virtual bool call(const TAHostCall& call) = 0;
};

class TAViewBridge {
public:
    static TAViewBridge* sharedBridge();

    void setHost(TAViewHost* host) { host_ = host; }
    TAViewHost* getHost() const { return host_; }

    void signInGameCenter();
    void showLeaderboard();
    void setScore(const std::string& leaderboardId, int score);
    void openUrl(const std::string& url);
    void exitGame();

private:
    TAViewBridge() = default;
    void send(TAHostCall call);
    TAViewHost* host_ = nullptr;
};
