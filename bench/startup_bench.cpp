// The whole program, started again and again: start-up to the first drawn frame, the frame that
// builds the main menu with its demo; the player's way into each level (the splash and its
// pipeline warm-up, the main menu, "Start" pressed by keys) with every frame from the press to
// the first second of play; and each level started without the splash (--level): its load to the
// first playing frame (the intro's 3.7 s of title left out), its frames over 16.7 ms to the first
// second of play, and the resident memory in the menu and in each level. The levels with the
// driver's shader cache warm and cold.
// Medians over the runs. The program prints its own steady-clock stamps with --timings.
//
//   SDL_VIDEODRIVER=offscreen build/bench/startup_bench build/desktop/tumblekin build/assets [runs] [start-up]
// With "start-up" last, only the first section runs (the start-up and its phases).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

long long now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Stamp {
    long long at = 0;    // steady clock, ns
    double frameMs = 0;  // the frame that ended there
};

struct Run {
    long long spawned = 0;
    std::map<std::string, Stamp> stamps;
    std::map<std::string, std::vector<double>> figures;  // every number of a line, by its name
    long rssKb = 0, peakKb = 0, anonKb = 0, fileKb = 0;
    int slowFrames = -1;  // frames over 16.7 ms from the level's start to 1 s of play
    double worstToPlay = 0;
    bool ok = false;
};

// Runs the program with `args`, reading its "timing" lines.
Run run(const std::vector<std::string>& args) {
    Run r;
    int out[2];
    if (pipe(out) != 0) return r;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    r.spawned = now();
    int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        return r;
    }
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream in(line);
        std::string word, what;
        in >> word >> what;
        if (word != "timing") continue;
        {
            std::istringstream numbers(line.substr(line.find(what) + what.size()));
            std::vector<double>& v = r.figures[what];
            for (double x; numbers >> x;) v.push_back(x);
        }
        if (what == "VmRSS:") in >> r.rssKb;
        else if (what == "VmHWM:") in >> r.peakKb;
        else if (what == "RssAnon:") in >> r.anonKb;
        else if (what == "RssFile:") in >> r.fileKb;
        else if (what == "start-to-play-slow-frames") {
            long long at = 0;
            in >> at >> r.slowFrames >> r.worstToPlay;
        } else {
            Stamp s;
            in >> s.at >> s.frameMs;
            r.stamps.emplace(what, s);
        }
    }
    return r;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void report(const char* what, const std::vector<double>& v, const char* unit) {
    if (v.empty()) {
        std::printf("%-34s no figures\n", what);
        return;
    }
    std::printf("%-34s %8.1f %s median  (min %.1f, max %.1f, %zu runs)\n", what, median(v), unit,
                *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()), v.size());
    std::fflush(stdout);
}

double ms(long long a, long long b) { return double(b - a) / 1e6; }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: startup_bench PROGRAM ASSETS [runs] [start-up]\n");
        return 2;
    }
    const std::string program = argv[1], assets = argv[2];
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 11;
    const bool startUpOnly = argc > 4 && std::string(argv[4]) == "start-up";
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // The runs keep their settings to themselves.
    char tmpl[] = "/tmp/tk-startup-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    setenv("TUMBLEKIN_DATA_DIR", tmpl, 1);
    const std::vector<std::string> base{program, "--assets", assets, "--seed", "1", "--timings"};
    auto with = [&](std::vector<std::string> extra) {
        std::vector<std::string> a = base;
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    };

    std::vector<double> toMain, toWindow, toLaunched, toFirstFrame, firstFrame, menuFrame, menuRss, menuAnon, menuFile;
    for (int i = 0; i < runs; ++i) {
        Run r = run(with({"--frames", "1"}));
        if (!r.ok || !r.stamps.count("first-frame")) continue;
        toMain.push_back(ms(r.spawned, r.stamps["main"].at));
        toWindow.push_back(ms(r.stamps["main"].at, r.stamps["window"].at));
        toLaunched.push_back(ms(r.stamps["window"].at, r.stamps["launched"].at));
        toFirstFrame.push_back(ms(r.spawned, r.stamps["first-frame"].at));
        firstFrame.push_back(r.stamps["first-frame"].frameMs);
    }
    report("start-up: to the first drawn frame", toFirstFrame, "ms");
    report("  loading the program, to main()", toMain, "ms");
    report("  the window and its GL context", toWindow, "ms");
    report("  the game's start (sounds, splash)", toLaunched, "ms");
    report("  the first frame itself", firstFrame, "ms");
    if (startUpOnly) {
        std::filesystem::remove_all(tmpl);
        return 0;
    }
    for (int i = 0; i < std::max(3, runs / 2); ++i) {
        Run r = run(with({"--frames", "300"}));
        if (!r.ok || !r.stamps.count("scene-Intro")) continue;
        menuFrame.push_back(r.stamps["scene-Intro"].frameMs);
        menuRss.push_back(double(r.rssKb) / 1024);
        menuAnon.push_back(double(r.anonKb) / 1024);
        menuFile.push_back(double(r.fileKb) / 1024);
    }
    report("main menu: the frame that builds it", menuFrame, "ms");
    report("main menu: resident memory", menuRss, "MB");
    report("  of it the process's own (anonymous)", menuAnon, "MB");
    report("  of it mapped code of the program and libraries", menuFile, "MB");

    // Each level with the driver's shader cache on disk as a second run finds it (warm) and
    // with it switched off (cold: every shader variant compiled in the run itself).
    const char* levels[] = {"Lev1.tmx", "Lev2.tmx", "Lev3.tmx", "Lev4.tmx", "Lev5.tmx", "Lev6.tmx"};

    // The player's way: the program started as a player starts it (the splash, the main menu
    // with its demo), "Start" pressed by keys (the first press shows the menu's focus, the
    // second presses it), into level N with the levels before it done; every frame from the one
    // that handles the press through the level's first second of play.
    const std::string replay = std::string(tmpl) + "/start.replay", playerData = std::string(tmpl) + "/player";
    {
        FILE* f = std::fopen(replay.c_str(), "w");
        if (!f) return 1;
        std::fputs("# tumblekin replay 1\n300 key-down Enter\n302 key-up Enter\n330 key-down Enter\n332 key-up Enter\n",
                   f);
        std::fclose(f);
    }
    for (const char* cache : {"warm", "cold"}) {
        setenv("MESA_SHADER_CACHE_DISABLE", std::string(cache) == "cold" ? "true" : "false", 1);
        setenv("TUMBLEKIN_DATA_DIR", playerData.c_str(), 1);
        std::vector<double> slowAll, worstAll, splashWorst, splashSlow, warmMs, warmFrames;
        for (int n = 0; n < 6; ++n) {
            std::vector<double> slow, worst, press, intro, playing, second;
            for (int i = 0; i < std::max(3, runs / 2); ++i) {
                // The settings as the game writes them: the levels before this one done.
                std::filesystem::remove_all(playerData);
                std::filesystem::create_directories(playerData);
                FILE* f = std::fopen((playerData + "/settings.txt").c_str(), "w");
                if (!f) return 1;
                std::fputs("# settings\n", f);
                for (int k = 0; k < n; ++k) std::fprintf(f, "bool \"%s\" = true\n", levels[k]);
                std::fputs("# end\n", f);
                std::fclose(f);
                Run r = run(with({"--replay", replay, "--frames", "640"}));
                const auto& counted = r.figures["asked-to-play-slow-frames"];
                if (!r.ok || counted.size() < 3 || !r.stamps.count("level-asked")) continue;
                slow.push_back(counted[1]);
                worst.push_back(counted[2]);
                slowAll.push_back(counted[1]);
                worstAll.push_back(counted[2]);
                press.push_back(r.stamps["level-asked"].frameMs);
                intro.push_back(r.stamps["intro-worst-frame"].frameMs);
                playing.push_back(r.stamps["playing"].frameMs);
                second.push_back(r.stamps["play-second-worst-frame"].frameMs);
                if (const auto& v = r.figures["splash-frames"]; v.size() >= 3) {
                    splashSlow.push_back(v[1]);
                    splashWorst.push_back(v[2]);
                }
                if (const auto& v = r.figures["warm-up"]; v.size() >= 2) {
                    warmMs.push_back(v[0]);
                    warmFrames.push_back(v[1]);
                }
            }
            const std::string l = std::string("Start into ") + levels[n] + " (" + cache + " shader cache)";
            report((l + ": frames over 16.7 ms, press to 1 s of play").c_str(), slow, "");
            report((l + ": the slowest of them").c_str(), worst, "ms");
            report((l + ":   the press (the level's first frame)").c_str(), press, "ms");
            report((l + ":   the slowest intro frame").c_str(), intro, "ms");
            report((l + ":   the first playing frame").c_str(), playing, "ms");
            report((l + ":   the slowest of the rest of 1 s of play").c_str(), second, "ms");
        }
        const std::string l = std::string("the splash (") + cache + " shader cache)";
        report((l + ": frames over 16.7 ms after its first").c_str(), splashSlow, "");
        report((l + ": its slowest frame after the first").c_str(), splashWorst, "ms");
        report((l + ": the warm-up, in all").c_str(), warmMs, "ms");
        report((l + ": the warm-up's frames").c_str(), warmFrames, "");
        const double total = std::accumulate(slowAll.begin(), slowAll.end(), 0.0);
        std::printf(
            "%s shader cache: frames over 16.7 ms from the press of Start to 1 s of play: %.0f in %zu runs, "
            "the slowest %.1f ms\n",
            cache, total, slowAll.size(), worstAll.empty() ? 0.0 : *std::max_element(worstAll.begin(), worstAll.end()));
        std::fflush(stdout);
    }
    setenv("TUMBLEKIN_DATA_DIR", tmpl, 1);

    // A start without the splash: straight into each level (--level), the warm-up done in the
    // level's intro.
    for (const char* cache : {"warm", "cold"}) {
        setenv("MESA_SHADER_CACHE_DISABLE", std::string(cache) == "cold" ? "true" : "false", 1);
        std::vector<double> slowAll;
        for (const char* level : levels) {
            std::vector<double> load, rss, anon, file, intro, slow, worst;
            for (int i = 0; i < std::max(3, runs / 2); ++i) {
                Run r = run(with({"--level", level, "--frames", "320"}));
                if (!r.ok || !r.stamps.count("level-start") || !r.stamps.count("scene-GameLayer") ||
                    !r.stamps.count("playing"))
                    continue;
                // Start to the level scene's first frame, plus the frame that builds the play.
                load.push_back(ms(r.stamps["level-start"].at, r.stamps["scene-GameLayer"].at) +
                               r.stamps["playing"].frameMs);
                rss.push_back(double(r.rssKb) / 1024);
                anon.push_back(double(r.anonKb) / 1024);
                file.push_back(double(r.fileKb) / 1024);
                intro.push_back(r.stamps["intro-worst-frame"].frameMs);
                if (r.slowFrames >= 0) {
                    slow.push_back(r.slowFrames);
                    slowAll.push_back(r.slowFrames);
                    worst.push_back(r.worstToPlay);
                }
            }
            const std::string l = std::string("--level ") + level + " (" + cache + " shader cache)";
            report((l + ": load to the first playing frame").c_str(), load, "ms");
            report((l + ": slowest intro frame").c_str(), intro, "ms");
            report((l + ": frames over 16.7 ms, start to 1 s of play").c_str(), slow, "");
            report((l + ": the slowest of them").c_str(), worst, "ms");
            report((l + ": resident memory").c_str(), rss, "MB");
            report((l + ":   of it the process's own").c_str(), anon, "MB");
            report((l + ":   of it mapped code of the program and libraries").c_str(), file, "MB");
        }
        const double total = std::accumulate(slowAll.begin(), slowAll.end(), 0.0);
        std::printf(
            "%s shader cache, --level: frames over 16.7 ms from the start of a level to 1 s of play: %.0f in %zu "
            "runs\n",
            cache, total, slowAll.size());
        std::fflush(stdout);
    }
    unsetenv("MESA_SHADER_CACHE_DISABLE");
    std::filesystem::remove_all(tmpl);
    return 0;
}
