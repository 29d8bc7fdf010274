#pragma once
// The silent back end: keeps the state a real one would have (the track, paused or not, the
// effects started and not stopped) and a list of every request, for tests to read. It never
// touches files, so it answers the same whatever the asset root holds.

#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"

namespace eng {

class NullAudioBackend : public AudioBackend {
public:
    struct Request {
        std::string op;    // "preloadMusic", "playMusic", "stopMusic", "pauseMusic", "resumeMusic",
                           // "musicVolume", "preloadEffect", "playEffect", "stopEffect",
                           // "stopAllEffects", "unloadEffect", "effectsVolume", "shutdown"
        std::string path;  // where one is named
        bool loop = false;
        float value = 0.f;  // volumes
        EffectId id = 0;    // playEffect's answer, stopEffect's argument
    };

    const char* name() const override { return "null"; }
    void preloadMusic(const std::string& path) override;
    bool playMusic(const std::string& path, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    bool isMusicPlaying() const override { return !music_.empty() && !paused_; }
    void setMusicVolume(float v) override;
    void preloadEffect(const std::string& path) override;
    EffectId playEffect(const std::string& path, bool loop, float volume) override;
    void stopEffect(EffectId id) override;
    void stopAllEffects() override;
    void unloadEffect(const std::string& path) override;
    void setEffectsVolume(float v) override;
    void shutdown() override;

    const std::vector<Request>& requests() const { return requests_; }
    void clearRequests() { requests_.clear(); }
    // Requests with this op, in order.
    std::vector<Request> requests(const std::string& op) const;
    const std::string& currentMusic() const { return music_; }
    bool isMusicPaused() const { return paused_; }
    size_t playingEffects() const { return effects_.size(); }

private:
    void record(std::string op, std::string path = {}, bool loop = false, float value = 0.f, EffectId id = 0) {
        requests_.push_back(Request{std::move(op), std::move(path), loop, value, id});
    }

    std::vector<Request> requests_;
    std::string music_;
    bool paused_ = false;
    std::set<EffectId> effects_;
    EffectId nextEffect_ = 1;
};

}  // namespace eng
