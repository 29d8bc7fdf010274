/*
 * Packs each request of the game into a TAHostCall and hands it to the host set at that moment;
 * while no host is set, the request is dropped and not kept for later.
 */
#include "shell/TAViewBridge.h"

TAViewBridge* TAViewBridge::sharedBridge() {
    static TAViewBridge* bridge = new TAViewBridge();
    return bridge;
}

void TAViewBridge::send(TAHostCall call) {
    if (host_) host_->call(call);
}

void TAViewBridge::signInGameCenter() { send({"signIn", "()V", {}}); }
void TAViewBridge::showLeaderboard() { send({"showLeaderboard", "()V", {}}); }
void TAViewBridge::setScore(const std::string& id, int score) {
    send({"postScore", "(Ljava/lang/String;I)V", {id, score}, true});
}
void TAViewBridge::openUrl(const std::string& url) { send({"openUrl", "(Ljava/lang/String;)V", {url}, true}); }
void TAViewBridge::exitGame() { send({"ExitGame", "()V", {}, true}); }
