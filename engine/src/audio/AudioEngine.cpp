#include "engine/audio/AudioEngine.h"

#include <cmath>

#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Log.h"

namespace eng {

AudioEngine& AudioEngine::instance() {
    static AudioEngine* engine = new AudioEngine();  // the device is closed by end(), not at exit
    return *engine;
}

AudioEngine::AudioEngine() : backend_(std::make_unique<NullAudioBackend>()) {}

float AudioEngine::clampVolume(float v) {
    if (std::isnan(v)) return 0.f;
    return v < 0.f ? 0.f : v > 1.f ? 1.f : v;
}

bool AudioEngine::usable(std::string_view path, const char* what) {
    if (!path.empty()) return true;
    ENG_LOGE("audio: %s without a file name; skipped", what);
    return false;
}

bool AudioEngine::openDevice() {
    // Let go of a device already open before asking for it again.
    backend_->shutdown();
    backend_ = std::make_unique<NullAudioBackend>();
#ifdef __EMSCRIPTEN__
    auto real = createOpenAlBackend();
#else
    auto real = createSdlMixerBackend();
#endif
    if (!real) {
        ENG_LOGW("audio: no sound device; playing silently");
        useBackend(std::make_unique<NullAudioBackend>());
        return false;
    }
    useBackend(std::move(real));
    return true;
}

void AudioEngine::useBackend(std::unique_ptr<AudioBackend> backend) {
    if (!backend) return;
    if (backend_) backend_->shutdown();
    backend_ = std::move(backend);
    backend_->setMusicVolume(musicVolume_);
    backend_->setEffectsVolume(effectsVolume_);
}

NullAudioBackend* AudioEngine::nullBackend() { return dynamic_cast<NullAudioBackend*>(backend_.get()); }

void AudioEngine::preloadBackgroundMusic(std::string_view path) {
    if (usable(path, "music preload")) backend_->preloadMusic(std::string(path));
}

void AudioEngine::playBackgroundMusic(std::string_view path, bool loop) {
    if (usable(path, "music")) backend_->playMusic(std::string(path), loop);
}

void AudioEngine::stopBackgroundMusic() { backend_->stopMusic(); }
void AudioEngine::pauseBackgroundMusic() { backend_->pauseMusic(); }
void AudioEngine::resumeBackgroundMusic() { backend_->resumeMusic(); }
bool AudioEngine::isBackgroundMusicPlaying() const { return backend_->isMusicPlaying(); }

void AudioEngine::setBackgroundMusicVolume(float v) {
    musicVolume_ = clampVolume(v);
    backend_->setMusicVolume(musicVolume_);
}

void AudioEngine::preloadEffect(std::string_view path) {
    if (usable(path, "effect preload")) backend_->preloadEffect(std::string(path));
}

EffectId AudioEngine::playEffect(std::string_view path, bool loop) {
    if (!usable(path, "effect")) return 0;
    return backend_->playEffect(std::string(path), loop, effectsVolume_);
}

void AudioEngine::stopEffect(EffectId id) {
    if (id) backend_->stopEffect(id);
}

void AudioEngine::stopAllEffects() { backend_->stopAllEffects(); }

void AudioEngine::unloadEffect(std::string_view path) {
    if (usable(path, "effect unload")) backend_->unloadEffect(std::string(path));
}

void AudioEngine::setEffectsVolume(float v) {
    effectsVolume_ = clampVolume(v);
    backend_->setEffectsVolume(effectsVolume_);
}

void AudioEngine::end() {
    backend_->shutdown();
    musicVolume_ = effectsVolume_ = 1.f;
    backend_ = std::make_unique<NullAudioBackend>();
}

}  // namespace eng
