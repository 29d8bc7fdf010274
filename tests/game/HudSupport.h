#pragma once
// Shared by the control, HUD and popup tests: a recorder of bus messages and a temporary asset
// root made of the HUD's stand-in pictures and fonts (and, when asked, the hero's small world).
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "engine/core/Notifications.h"

namespace hud {

struct Recorder : eng::Ref {
    std::vector<std::string> heard;
    std::vector<eng::Ref*> senders;
    ~Recorder() override { eng::NotificationCenter::instance().removeAllObservers(this); }
    void listen(std::initializer_list<const char*> names) {
        for (const char* name : names)
            eng::NotificationCenter::instance().addObserver(this, eng::NotificationCenter::Handler([this, name](eng::Ref* o) {
                heard.push_back(name);
                senders.push_back(o);
            }),
                                                            name);
    }
    // The eight direction messages and the two buttons.
    void listenToControls() {
        listen({"MSG_PRESS_UP", "MSG_PRESS_DOWN", "MSG_PRESS_LEFT", "MSG_PRESS_RIGHT", "MSG_UNPRESS_UP",
                "MSG_UNPRESS_DOWN", "MSG_UNPRESS_LEFT", "MSG_UNPRESS_RIGHT", "MSG_PRESS_JUMP", "MSG_PRESS_KICK",
                "MSG_UNPRESS_JUMP"});
    }
    int count(const std::string& name) const { return int(std::count(heard.begin(), heard.end(), name)); }
    void clear() {
        heard.clear();
        senders.clear();
    }
};

inline std::filesystem::path makeRoot(const char* tag, bool withHeroWorld) {
    namespace fs = std::filesystem;
    std::string tmpl = std::string("/tmp/tk-") + tag + "-XXXXXX";
    fs::path root = ::mkdtemp(tmpl.data());
    const fs::path fx(TUMBLEKIN_FIXTURES);
    fs::copy(fx / "hud", root, fs::copy_options::recursive);
    if (withHeroWorld) {
        fs::create_directories(root / "Tiles/45");
        fs::create_directories(root / "batch");
        for (const char* f : {"meta.tsx", "meta.png"}) fs::copy_file(fx / "maps" / f, root / "Tiles/45" / f);
        fs::copy_file(fx / "hero/Tiles/45/world.tmx", root / "Tiles/45/world.tmx");
        for (const char* f : {"hero.png", "hero.plist"}) fs::copy_file(fx / "hero/batch" / f, root / "batch" / f);
        for (const char* f : {"life.png", "exp.png", "liframe.png", "exframe.png"})
            fs::copy_file(fx / "hero" / f, root / f);
    }
    eng::Files::instance().setRoot(root.string());
    return root;
}

}  // namespace hud
