/*
 * Reports the running game as JSON text, read at the moment of the call from the Director, the
 * Utils singleton, the running scene's children and the settings store. Two lists add history:
 * noteGameState appends finished levels and sampleMemory appends memory figures, and both grow for
 * as long as the process lives. noteGameState sees a change only by comparing with the name of its
 * previous call, so it has to run regularly; gameStateJson also calls it once before writing.
 */
#include "GameState.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>
#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();  // the sanitizer runtime's own count
#endif

#include "hero/Hero.h"
#include "menus/Finish.h"
#include "menus/Intro.h"
#include "menus/LevMap.h"
#include "menus/PreIntro.h"
#include "menus/Shop.h"
#include "menus/TAOptions.h"
#include "scene/GameLayer.h"
#include "shell/Utils.h"
#include "engine/core/Director.h"
#include "engine/core/Settings.h"

using namespace eng;

namespace {
std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            // The escape is six characters and a terminator, seven bytes in all.
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

}  // namespace

// Looks at the scene's direct children only, and the first GameLayer among them wins.
GameLayer* gameLayer() {
    Scene* scene = Director::instance().getRunningScene();
    if (!scene) return nullptr;
    for (Node* n : scene->getChildren())
        if (auto* g = dynamic_cast<GameLayer*>(n)) return g;
    return nullptr;
}

// Goes child by child, so the earliest child of a listed class names the scene, wherever that
// class stands among the tests. "none" means that no scene is running, "unknown" that no direct
// child matched.
std::string sceneName() {
    Scene* scene = Director::instance().getRunningScene();
    if (!scene) return "none";
    for (Node* n : scene->getChildren()) {
        if (dynamic_cast<PreIntro*>(n)) return "PreIntro";
        if (dynamic_cast<Intro*>(n)) return "Intro";
        if (dynamic_cast<LevMap*>(n)) return "LevMap";
        if (dynamic_cast<TAOptions*>(n)) return "TAOptions";
        if (dynamic_cast<Shop*>(n)) return "Shop";
        if (dynamic_cast<Finish*>(n)) return "Finish";
        if (dynamic_cast<GameLayer*>(n)) return "GameLayer";
    }
    return "unknown";
}

namespace {
struct MemorySample {
    uint64_t frame, residentKb, heapKb;
};
std::vector<MemorySample>& memorySamples() {
    static std::vector<MemorySample> samples;
    return samples;
}

struct Finished {
    std::string level;
    int brothers;
    uint64_t frame;
};
std::vector<Finished>& finished() {
    static std::vector<Finished> list;
    return list;
}
}  // namespace

bool isPlaying() {
    GameLayer* g = gameLayer();
    return g && g->getPlayer();
}

// Adds an entry when finishedLevelFile changes to a name that isn't empty. A change to empty is
// remembered too, which lets the same level count again: the sequence "", A, A, "", A gives two
// entries, while A, A gives one.
void noteGameState() {
    Utils* u = Utils::sharedUtils();
    static std::string last;
    if (u->finishedLevelFile == last) return;
    last = u->finishedLevelFile;
    // The brothers and the frame are those of this call, not of the moment the name changed, so a
    // late call records later values.
    if (!last.empty()) finished().push_back({last, u->brothersFound, Director::instance().getTotalFrames()});
}

std::string gameStateJson() {
    noteGameState();
    Utils* u = Utils::sharedUtils();
    std::ostringstream j;
    j << "{\n";
    j << "  \"scene\": " << quoted(sceneName()) << ",\n";
    j << "  \"frame\": " << Director::instance().getTotalFrames() << ",\n";
    j << "  \"levelFile\": " << quoted(u->levelFile) << ",\n";
    j << "  \"finishedLevelFile\": " << quoted(u->finishedLevelFile) << ",\n";
    j << "  \"language\": " << u->language << ",\n";
    j << "  \"coins\": " << u->coins << ",\n";
    j << "  \"brothersFound\": " << u->brothersFound << ",\n";
    j << "  \"isFrozen\": " << (u->isFrozen ? "true" : "false") << ",\n";
    j << "  \"paused\": " << (Director::instance().isPaused() ? "true" : "false") << ",\n";
    j << "  \"room\": {\"left\": " << u->roomLeft << ", \"right\": " << u->roomRight
      << ", \"bottom\": " << u->roomBottom << ", \"top\": " << u->roomTop << "},\n";
    const Rect seen = Director::instance().getVisibleRect();
    j << "  \"visible\": {\"x\": " << seen.origin.x << ", \"y\": " << seen.origin.y
      << ", \"width\": " << seen.size.width << ", \"height\": " << seen.size.height << "},\n";
    // These keys exist only while a game layer runs, and "hero" only once it has a player, so a
    // reader must treat them as optional. Each part can end in a comma because "finished" follows
    // in every case.
    if (GameLayer* g = gameLayer()) {
        Vec2 p = g->getPosition();
        j << "  \"score\": " << g->getScore() << ",\n";
        j << "  \"camera\": {\"x\": " << p.x << ", \"y\": " << p.y << "},\n";
        j << "  \"gameOver\": " << (g->getIsGameOver() ? "true" : "false") << ",\n";
        if (Hero* h = g->getPlayer()) {
            auto b = [](bool v) { return v ? "true" : "false"; };
            j << "  \"hero\": {\"x\": " << h->getPositionX() << ", \"y\": " << h->getPositionY()
              << ", \"status\": " << int(h->status) << ", \"life\": " << h->getLife()->getBatteryPower()
              << ", \"exp\": " << h->getExp()->getBatteryPower() << ", \"key\": " << b(h->getIsKey())
              << ", \"helmet\": " << h->getHelmetCount() << ", \"armor\": " << h->getArmorCount()
              << ", \"knife\": " << h->getKnifeCount() << ", \"boots\": " << h->getBootsStepsCount()
              << ", \"isHelmet\": " << b(h->getIsHelmet()) << ", \"isArmor\": " << b(h->getIsArmor())
              << ", \"isKnife\": " << b(h->getIsKnife()) << ", \"isBoots\": " << b(h->getIsBoots())
              << ", \"inDoor\": " << b(h->getInDoor()) << "},\n";
        }
    }
    j << "  \"finished\": [";
    for (size_t k = 0; k < finished().size(); ++k)
        j << (k ? ", " : "") << "{\"level\": " << quoted(finished()[k].level)
          << ", \"brothers\": " << finished()[k].brothers << ", \"frame\": " << finished()[k].frame << "}";
    j << "],\n";
    j << "  \"persisted\": {";
    SettingsStore& s = SettingsStore::instance();
    // Chooses the separator and also the closing brace: with no keys stored the object is a plain
    // {}.
    bool first = true;
    for (const std::string& key : s.keys()) {
        j << (first ? "\n" : ",\n") << "    " << quoted(key) << ": ";
        first = false;
        const SettingsStore::Value* v = s.value(key);
        // Tries int, float and bool in turn; whatever is left is taken as a string, and std::get
        // throws if it isn't one. A new value type needs its own branch before that.
        if (const int* i = std::get_if<int>(v)) j << *i;
        else if (const float* f = std::get_if<float>(v)) j << *f;
        else if (const bool* b = std::get_if<bool>(v)) j << (*b ? "true" : "false");
        else j << quoted(std::get<std::string>(*v));
    }
    j << (first ? "}" : "\n  }");
    // Without samples the "memory" key is left out altogether. Its comma comes first because
    // "persisted" ends without one.
    if (!memorySamples().empty()) {
        j << ",\n  \"memory\": [";
        const char* sep = "";
        for (const MemorySample& m : memorySamples()) {
            j << sep << "[" << m.frame << ", " << m.residentKb << ", " << m.heapKb << "]";
            sep = ", ";
        }
        j << "]";
    }
    j << "\n}\n";
    return j.str();
}

// When the path can't be opened the stream is already in a failed state, so the write does nothing
// and the result is false. The JSON is built even then, with its call to noteGameState.
bool writeGameState(const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    out << gameStateJson();
    return bool(out);
}

uint64_t residentKb() {
    std::ifstream statm("/proc/self/statm");
    uint64_t size = 0, resident = 0;
    // statm counts in pages, the total size first and the resident part second. 2560 resident
    // pages of 4096 bytes give 10240 kB.
    if (!(statm >> size >> resident)) return 0;
    long page = ::sysconf(_SC_PAGESIZE);
    return resident * uint64_t(page > 0 ? page : 4096) / 1024;
}

uint64_t heapKb() {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's own count: what is allocated now, without the freed memory it holds back.
    return __sanitizer_get_current_allocated_bytes() / 1024;
#elif defined(__GLIBC__)
    // uordblks counts the bytes in use within malloc's arenas, and hblkhd the large blocks mapped
    // on their own, which the first figure lacks.
    struct mallinfo2 m = ::mallinfo2();
    return (m.uordblks + m.hblkhd) / 1024;
#else
    return 0;  // no count of the heap here (the browser build)
#endif
}

void sampleMemory(uint64_t frame) { memorySamples().push_back({frame, residentKb(), heapKb()}); }
