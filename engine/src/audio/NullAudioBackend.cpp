/*
 * Answers audio calls without a sound device. Calls go to record with their arguments, and those
 * that start, stop or pause something also update a small playback state: music_ (empty when no
 * track is set), paused_ and the effect ids in effects_. An id stays in effects_ until stopEffect,
 * stopAllEffects or shutdown takes it out, since nothing here plays to an end. requests and
 * requestsSince read the log back, oldest first.
 */
#include "engine/audio/NullAudioBackend.h"

#include <algorithm>

namespace eng {

void NullAudioBackend::preloadMusic(const std::string& path) { record("preloadMusic", path); }

bool NullAudioBackend::playMusic(const std::string& path, bool loop) {
    record("playMusic", path, loop);
    music_ = path;
    paused_ = false;
    return true;
}

void NullAudioBackend::stopMusic() {
    record("stopMusic");
    music_.clear();
    paused_ = false;
}

void NullAudioBackend::pauseMusic() {
    record("pauseMusic");
    if (!music_.empty()) paused_ = true;
}

void NullAudioBackend::resumeMusic() {
    record("resumeMusic");
    paused_ = false;
}

void NullAudioBackend::setMusicVolume(float v) { record("musicVolume", "", false, v); }

void NullAudioBackend::preloadEffect(const std::string& path) { record("preloadEffect", path); }

EffectId NullAudioBackend::playEffect(const std::string& path, bool loop, float volume) {
    EffectId id = nextEffect_++;
    record("playEffect", path, loop, volume, id);
    effects_.insert(id);
    return id;
}

void NullAudioBackend::stopEffect(EffectId id) {
    record("stopEffect", "", false, 0.f, id);
    effects_.erase(id);
}

void NullAudioBackend::stopAllEffects() {
    record("stopAllEffects");
    effects_.clear();
}

void NullAudioBackend::unloadEffect(const std::string& path) { record("unloadEffect", path); }

void NullAudioBackend::setEffectsVolume(float v) { record("effectsVolume", "", false, v); }

void NullAudioBackend::shutdown() {
    record("shutdown");
    music_.clear();
    paused_ = false;
    effects_.clear();
}

std::vector<NullAudioBackend::Request> NullAudioBackend::requests(const std::string& op) const {
    std::vector<Request> out;
    for (const Request& r : log_)
        if (r.op == op) out.push_back(r);
    return out;
}

std::vector<NullAudioBackend::Request> NullAudioBackend::requestsSince(uint64_t mark, const std::string& op) const {
    // Marks count from the first request ever recorded, log_ from the oldest still held. With
    // recorded_ 120 and 100 entries held, first is 20: mark 50 starts at index 30, and mark 5 is
    // raised to 20 so the unsigned subtraction cannot wrap.
    const uint64_t first = recorded_ - log_.size();
    std::vector<Request> out;
    for (size_t i = size_t(std::max(mark, first) - first); i < log_.size(); ++i)
        if (op.empty() || log_[i].op == op) out.push_back(log_[i]);
    return out;
}

}  // namespace eng
