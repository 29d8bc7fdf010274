#pragma once
// Shared by the control, HUD and popup tests: the control messages to record, and a temporary
// asset root made of the HUD's stand-in pictures and fonts (and, when asked, the hero's small world).
#include "FixtureRoot.h"
#include "support/BusRecorder.h"
#include "support/TempDir.h"
#include "engine/core/Files.h"
#include "engine/core/Notifications.h"

namespace hud {

// The eight direction messages and the two buttons.
inline void observeControls(test::BusRecorder& rec) {
    rec.observe({"MSG_PRESS_UP", "MSG_PRESS_DOWN", "MSG_PRESS_LEFT", "MSG_PRESS_RIGHT", "MSG_UNPRESS_UP",
                 "MSG_UNPRESS_DOWN", "MSG_UNPRESS_LEFT", "MSG_UNPRESS_RIGHT", "MSG_PRESS_JUMP", "MSG_PRESS_KICK",
                 "MSG_UNPRESS_JUMP"});
}

// Puts the HUD's stand-ins (and, when asked, the hero's small world) in the root and makes it the asset root.
inline void fillRoot(const test::TempDir& root, bool withHeroWorld) {
    root.copy(fixtures::dir() / "hud", "");
    if (withHeroWorld) {
        fixtures::addHero(root);
        root.copy(fixtures::dir() / "hero/Tiles/45/world.tmx", "Tiles/45/world.tmx");
    }
    eng::Files::instance().setRoot(root.string());
}

}  // namespace hud
