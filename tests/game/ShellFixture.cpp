/*
 * Prepares the whole test run once: it sends the settings to a temporary folder, installs the null
 * audio back end and only then creates Utils, so that the requests Utils makes on creation land
 * there and can be copied. The accessors read these globals and work only after SetUp has run.
 */
#include "ShellFixture.h"

#include <gtest/gtest.h>

#include <memory>

#include "shell/Utils.h"
#include "support/TempDir.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Settings.h"

namespace {
// Not owned: the audio engine is handed the back end, so this pointer is taken before the move.
eng::NullAudioBackend* g_audio = nullptr;
std::unique_ptr<test::TempDir> g_dir;
std::vector<eng::NullAudioBackend::Request> g_startup;

struct ShellEnvironment : ::testing::Environment {
    void SetUp() override {
        g_dir = std::make_unique<test::TempDir>("game");
        eng::SettingsStore::instance().setFilePath((*g_dir / "settings.txt").string());
        auto backend = std::make_unique<eng::NullAudioBackend>();
        g_audio = backend.get();
        eng::AudioEngine::instance().useBackend(std::move(backend));
        Utils::sharedUtils();
        g_startup = g_audio->requests();  // other tests may clear the live record
    }
    void TearDown() override { g_dir.reset(); }
};
const auto* g_env = ::testing::AddGlobalTestEnvironment(new ShellEnvironment);
}  // namespace

namespace shell {
eng::NullAudioBackend& audio() { return *g_audio; }
const std::filesystem::path& dataDir() { return g_dir->path(); }
const std::vector<eng::NullAudioBackend::Request>& startupRequests() { return g_startup; }
}  // namespace shell
