#pragma once
// The small resource roots the game tests make from tests/fixtures: the pieces several share.
#include <filesystem>

#include "support/TempDir.h"

namespace fixtures {

inline std::filesystem::path dir() { return TUMBLEKIN_FIXTURES; }

// What every level with a hero needs: the meta tileset (Tiles/45), the hero's atlas (batch) and
// the four pictures of his gauges (at the top).
inline void addHero(const test::TempDir& root) {
    root.copyFiles(dir() / "maps", {"meta.tsx", "meta.png"}, "Tiles/45");
    root.copyFiles(dir() / "hero/batch", {"hero.png", "hero.plist"}, "batch");
    root.copyFiles(dir() / "hero", {"life.png", "exp.png", "liframe.png", "exframe.png"});
}

}  // namespace fixtures
