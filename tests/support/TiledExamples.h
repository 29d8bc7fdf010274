#pragma once
// The map editor's own example maps, as Debian's `tiled` package installs them, copied into a
// folder of the test's own with the files the package keeps gzip-compressed unpacked under their
// real names (a map names "objs.tsx", the package holds "objs.tsx.gz").
#include <filesystem>
#include <string>

#include "support/TempDir.h"

namespace test {

// The folder the build found at configure time; empty when the package is not installed (then or now).
std::string tiledExamplesFolder();

// Copies the examples to `into`; false when there are none.
bool copyTiledExamples(const TempDir& into);

}  // namespace test
