/*
 * Forwards music and effect calls to one back end at a time, starting with a silent one that also
 * records what it is asked. A real device is opened either on the calling thread or on a worker;
 * in the second case the silent back end keeps taking requests until the device is ready, and
 * these are then replayed on it in order. Volumes are kept here, so each back end put in place by
 * useBackend() gets the current ones.
 */
#include "engine/audio/AudioEngine.h"

#include <cmath>

#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Log.h"

namespace eng {

namespace {
// SDL's audio subsystem, started by openDeviceSoon(), stopped when no device came of it.
void stopDeviceSubsystem() {
#ifndef __EMSCRIPTEN__
    stopSdlAudio();
#endif
}
}  // namespace

AudioEngine& AudioEngine::instance() {
    // Held by a pointer that is never deleted, so no destructor runs during static destruction.
    static AudioEngine* engine = new AudioEngine();  // the device is closed by end(), not at exit
    return *engine;
}

AudioEngine::AudioEngine() : backend_(std::make_unique<NullAudioBackend>()) {}

// NaN needs its own test: both comparisons below are false for it, so it would pass through
// unchanged. 1.5 gives 1, -0.2 gives 0.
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
    dropOpeningDevice();
    // Let go of a device already open before asking for it again.
    backend_->shutdown();
    // With a silent back end in the slot, the shutdown() inside useBackend() reaches this one and
    // not the old device a second time.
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

void AudioEngine::openDeviceSoon() {
#ifdef __EMSCRIPTEN__
    openDevice();
#else
    dropOpeningDevice();
    // The null back end that took the requests since start-up goes on taking them until then.
    if (!nullBackend()) useBackend(std::make_unique<NullAudioBackend>());
    // SDL's subsystems start and stop on this thread only; the worker loads and opens the mixer.
    if (!startSdlAudio()) {
        ENG_LOGW("audio: no sound device; playing silently");
        return;
    }
    // The tracks preloaded so far are read and opened there too, so that taking over costs the
    // frame that does it next to nothing.
    std::vector<std::string> tracks;
    // Paths are copied out here and moved into the worker, which therefore never reads the silent
    // back end while this thread is still adding requests to it.
    for (const NullAudioBackend::Request& r : nullBackend()->requests("preloadMusic")) tracks.push_back(r.path);
    opening_ = std::async(std::launch::async, [this, tracks = std::move(tracks)] {
        auto real = openSdlMixerBackend();
        if (real)
            for (const std::string& path : tracks) real->preloadMusic(path);
        // Set only after the preloads, and also when no device came, so the flag means the
        // worker's result is ready, not that it succeeded.
        opened_.store(true, std::memory_order_release);
        return real;
    });
#endif
}

// With no opening under way this only reports whether a real back end is in use; otherwise it
// blocks until the worker is done.
bool AudioEngine::waitForDevice() {
    if (!opening_.valid()) return !nullBackend();
    opening_.wait();
    takeOverOpenedDevice();
    return !nullBackend();
}

void AudioEngine::takeOverOpenedDevice() {
    if (!opening_.valid()) return;
    // get() leaves the future invalid, so the dropOpeningDevice() call inside useBackend() below
    // finds no worker result to discard.
    std::unique_ptr<AudioBackend> real = opening_.get();
    opened_.store(false, std::memory_order_relaxed);
    // On failure the silent back end stays in place with its recorded requests.
    if (!real) {
        stopDeviceSubsystem();
        ENG_LOGW("audio: no sound device; playing silently");
        return;
    }
    // Copied before useBackend(), which destroys the silent back end and its list.
    std::vector<NullAudioBackend::Request> asked;
    if (NullAudioBackend* held = nullBackend()) asked = held->requests();
    useBackend(std::move(real));  // with the volumes as they are now
    // What was asked before the device opened, in order, a moment late.
    for (const NullAudioBackend::Request& r : asked) {
        if (r.op == "preloadMusic") backend_->preloadMusic(r.path);
        else if (r.op == "playMusic") backend_->playMusic(r.path, r.loop);
        else if (r.op == "stopMusic") backend_->stopMusic();
        else if (r.op == "pauseMusic") backend_->pauseMusic();
        else if (r.op == "resumeMusic") backend_->resumeMusic();
        else if (r.op == "preloadEffect") backend_->preloadEffect(r.path);
        else if (r.op == "playEffect") carried_[r.id] = backend_->playEffect(r.path, r.loop, r.value);
        else if (r.op == "stopEffect") {
            // An effect asked for and stopped before the device opened is started and stopped
            // again here, leaving no entry behind.
            if (auto it = carried_.find(r.id); it != carried_.end()) {
                backend_->stopEffect(it->second);
                carried_.erase(it);
            }
        } else if (r.op == "stopAllEffects") {
            backend_->stopAllEffects();
            carried_.clear();
        } else if (r.op == "unloadEffect") backend_->unloadEffect(r.path);
    }
}

void AudioEngine::dropOpeningDevice() {
    // Ids handed out by an earlier back end mean nothing to the next one.
    carried_.clear();
    if (!opening_.valid()) return;
    // Blocks until the worker has finished, since an opening cannot be cancelled midway.
    std::unique_ptr<AudioBackend> real = opening_.get();
    opened_.store(false, std::memory_order_relaxed);
    if (real) real->shutdown();  // stops SDL's audio too
    else stopDeviceSubsystem();
}

void AudioEngine::useBackend(std::unique_ptr<AudioBackend> backend) {
    if (!backend) return;
    dropOpeningDevice();
    if (backend_) backend_->shutdown();
    backend_ = std::move(backend);
    backend_->setMusicVolume(musicVolume_);
    backend_->setEffectsVolume(effectsVolume_);
}

NullAudioBackend* AudioEngine::nullBackend() { return dynamic_cast<NullAudioBackend*>(backend_.get()); }

void AudioEngine::preloadBackgroundMusic(std::string_view path) {
    poll();
    if (usable(path, "music preload")) backend_->preloadMusic(std::string(path));
}

void AudioEngine::playBackgroundMusic(std::string_view path, bool loop) {
    poll();
    if (usable(path, "music")) backend_->playMusic(std::string(path), loop);
}

void AudioEngine::stopBackgroundMusic() {
    poll();
    backend_->stopMusic();
}
void AudioEngine::pauseBackgroundMusic() {
    poll();
    backend_->pauseMusic();
}
void AudioEngine::resumeBackgroundMusic() {
    poll();
    backend_->resumeMusic();
}
bool AudioEngine::isBackgroundMusicPlaying() const { return backend_->isMusicPlaying(); }

void AudioEngine::setBackgroundMusicVolume(float v) {
    musicVolume_ = clampVolume(v);
    backend_->setMusicVolume(musicVolume_);
}

void AudioEngine::preloadEffect(std::string_view path) {
    poll();
    if (usable(path, "effect preload")) backend_->preloadEffect(std::string(path));
}

EffectId AudioEngine::playEffect(std::string_view path, bool loop) {
    if (!usable(path, "effect")) return 0;
    poll();
    return backend_->playEffect(std::string(path), loop, effectsVolume_);
}

void AudioEngine::stopEffect(EffectId id) {
    poll();
    // A caller may still hold an id from the silent back end. If it was given 3 and the replay got
    // 7 from the device, stopping 3 stops 7 and forgets the pair.
    if (auto it = carried_.find(id); it != carried_.end()) {
        id = it->second;
        carried_.erase(it);
    }
    if (id) backend_->stopEffect(id);
}

void AudioEngine::stopAllEffects() {
    poll();
    carried_.clear();
    backend_->stopAllEffects();
}

void AudioEngine::unloadEffect(std::string_view path) {
    poll();
    if (usable(path, "effect unload")) backend_->unloadEffect(std::string(path));
}

void AudioEngine::setEffectsVolume(float v) {
    effectsVolume_ = clampVolume(v);
    backend_->setEffectsVolume(effectsVolume_);
}

void AudioEngine::end() {
    dropOpeningDevice();
    backend_->shutdown();
    musicVolume_ = effectsVolume_ = 1.f;
    // Keeps backend_ non-null, so calls made after end() still have a target and a device can be
    // opened again.
    backend_ = std::make_unique<NullAudioBackend>();
}

}  // namespace eng
