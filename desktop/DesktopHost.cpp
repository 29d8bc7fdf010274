#include "DesktopHost.h"

#include <spawn.h>
#include <sys/wait.h>

#include "engine/core/Log.h"

extern char** environ;

void DesktopHost::openLink(const std::string& url) {
    if (opener_.empty()) {
        ENG_LOGI("links are not opened in this run");
        return;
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
        return;
    }
    // The opener hands the link to the browser and returns; reap it so it leaves no zombie.
    int status = 0;
    waitpid(pid, &status, 0);
}
