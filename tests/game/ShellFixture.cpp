#include "ShellFixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "Utils.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Settings.h"

namespace {
eng::NullAudioBackend* g_audio = nullptr;
std::filesystem::path g_dir;

struct ShellEnvironment : ::testing::Environment {
    void SetUp() override {
        char tmpl[] = "/tmp/tk-game-XXXXXX";
        g_dir = ::mkdtemp(tmpl);
        eng::SettingsStore::instance().setFilePath((g_dir / "settings.txt").string());
        auto backend = std::make_unique<eng::NullAudioBackend>();
        g_audio = backend.get();
        eng::AudioEngine::instance().useBackend(std::move(backend));
        Utils::sharedUtils();
    }
    void TearDown() override { std::filesystem::remove_all(g_dir); }
};
const auto* g_env = ::testing::AddGlobalTestEnvironment(new ShellEnvironment);
}  // namespace

namespace shell {
eng::NullAudioBackend& audio() { return *g_audio; }
const std::filesystem::path& dataDir() { return g_dir; }
}  // namespace shell
