#pragma once
// What every game test stands on: a temporary settings file, the null audio back end, and Utils
// created once for the whole run (as the game does at start-up).
#include <filesystem>
#include <vector>

#include "engine/audio/NullAudioBackend.h"

namespace shell {
// The null back end Utils was created with; its requests since start-up.
eng::NullAudioBackend& audio();
// What Utils asked of the audio engine while it was created.
const std::vector<eng::NullAudioBackend::Request>& startupRequests();
// The folder holding the settings file of this run.
const std::filesystem::path& dataDir();
}  // namespace shell
