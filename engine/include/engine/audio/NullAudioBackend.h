#pragma once
// The silent back end: keeps the state a real one would have (the track, paused or not, the
// effects started and not stopped) and a log of the latest requests, for tests to read. The log
// is bounded, so an hour of headless play costs no more memory than a minute. It never touches
// files, so it answers the same whatever the asset root holds.

#include <cstdint>
#include <deque>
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

    // The log keeps the latest kLogLimit requests.
    static constexpr size_t kLogLimit = 2048;
    // The kept requests in order, all of them or those with this op.
    std::vector<Request> requests() const { return {log_.begin(), log_.end()}; }
    std::vector<Request> requests(const std::string& op) const;
    void clearRequests() { log_.clear(); }
    // How many requests were ever made: a mark to read the later ones from.
    uint64_t recorded() const { return recorded_; }
    // The kept requests made since `recorded()` said `mark`, all or those with this op.
    std::vector<Request> requestsSince(uint64_t mark, const std::string& op = {}) const;
    const std::string& currentMusic() const { return music_; }
    bool isMusicPaused() const { return paused_; }
    size_t playingEffects() const { return effects_.size(); }

private:
    void record(std::string op, std::string path = {}, bool loop = false, float value = 0.f, EffectId id = 0) {
        if (log_.size() == kLogLimit) log_.pop_front();
        log_.push_back(Request{std::move(op), std::move(path), loop, value, id});
        ++recorded_;
    }

    std::deque<Request> log_;
    uint64_t recorded_ = 0;
    std::string music_;
    bool paused_ = false;
    std::set<EffectId> effects_;
    // Far above a device's own ids: effects asked for while the device opens keep theirs once it
    // has taken over, and never meet one it hands out.
    EffectId nextEffect_ = EffectId(1) << 31;
};

}  // namespace eng
