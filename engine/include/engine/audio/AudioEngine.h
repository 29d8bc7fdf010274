#pragma once
// Music and sound effects. One background track at a time (starting one replaces the current
// one, also when it is the same track, which then starts from its beginning) and short effects
// that may overlap. Two volumes from 0.0 to 1.0, for music and for effects; values outside are
// clamped. Paths are relative to the asset root and read through eng::Files.
//
// The sound goes through a back end: SDL2_mixer on real devices, or the null back end, which
// plays nothing and records every request (tests, headless runs, machines without a sound
// device). A missing or broken sound file is logged and skipped; nothing about sound is fatal.

#include <atomic>
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace eng {

class NullAudioBackend;

using EffectId = uint32_t;  // 0: no effect was started

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual const char* name() const = 0;

    virtual void preloadMusic(const std::string& path) = 0;
    // False when the track could not be started (logged).
    virtual bool playMusic(const std::string& path, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    // Paused music is not playing.
    virtual bool isMusicPlaying() const = 0;
    virtual void setMusicVolume(float v) = 0;

    virtual void preloadEffect(const std::string& path) = 0;
    virtual EffectId playEffect(const std::string& path, bool loop, float volume) = 0;
    virtual void stopEffect(EffectId id) = 0;
    virtual void stopAllEffects() = 0;
    virtual void unloadEffect(const std::string& path) = 0;
    // Applies to the effects that are playing now as well.
    virtual void setEffectsVolume(float v) = 0;

    // Stops everything and lets go of the device.
    virtual void shutdown() = 0;

    // Once a frame: what the back end finished behind the game (an effect decoded on a worker
    // starts playing).
    virtual void update() {}
};

// The SDL2_mixer back end (44100 Hz stereo, Ogg Vorbis), or nothing when the device cannot
// be opened (the reason is logged).
std::unique_ptr<AudioBackend> createSdlMixerBackend();
// The same in two halves: SDL's audio subsystem, started and stopped on the main thread, and the
// mixer, loaded and opened on any thread once the subsystem runs (nothing when it cannot be).
bool startSdlAudio();
void stopSdlAudio();
std::unique_ptr<AudioBackend> openSdlMixerBackend();
// The web build's back end: the browser's OpenAL with Ogg Vorbis decoded by stb_vorbis.
std::unique_ptr<AudioBackend> createOpenAlBackend();

class AudioEngine {
public:
    static AudioEngine& instance();

    // Opens the sound device through SDL2_mixer; without one, keeps the null back end (logged).
    // True when real sound is on.
    bool openDevice();
    // The same without waiting for it: the mixer is loaded and the device opened on a worker
    // thread while the game goes on. Until it is open the null back end takes the requests, and
    // what it was asked since start-up is played on the device when it takes over (preloads,
    // the track, pauses, effects, whose ids keep working), at the next call here or at `poll()`.
    void openDeviceSoon();
    // Takes the device opened by openDeviceSoon() over once it is ready, and lets the back end
    // finish what it did behind the game; costs next to nothing otherwise. The frame loop calls it.
    void poll() {
        if (opened_.load(std::memory_order_acquire)) takeOverOpenedDevice();
        if (backend_) backend_->update();
    }
    // Waits for the device openDeviceSoon() opens and takes it over. True when real sound is on.
    bool waitForDevice();
    // Installs a back end (tests install a NullAudioBackend); the volumes carry over.
    void useBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend& backend() { return *backend_; }
    // The null back end when it is the one in use, else nullptr.
    NullAudioBackend* nullBackend();

    void preloadBackgroundMusic(std::string_view path);
    void playBackgroundMusic(std::string_view path, bool loop = true);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    bool isBackgroundMusicPlaying() const;
    void setBackgroundMusicVolume(float v);
    float getBackgroundMusicVolume() const { return musicVolume_; }

    void preloadEffect(std::string_view path);
    EffectId playEffect(std::string_view path, bool loop = false);
    void stopEffect(EffectId id);
    void stopAllEffects();
    void unloadEffect(std::string_view path);
    void setEffectsVolume(float v);
    float getEffectsVolume() const { return effectsVolume_; }

    // Stops all sound, closes the device and goes back to a fresh null back end at full volumes.
    void end();

private:
    AudioEngine();
    static float clampVolume(float v);
    static bool usable(std::string_view path, const char* what);
    void takeOverOpenedDevice();
    // A device still opening is waited for and let go of (end(), another back end).
    void dropOpeningDevice();

    std::unique_ptr<AudioBackend> backend_;
    std::future<std::unique_ptr<AudioBackend>> opening_;
    std::atomic<bool> opened_{false};
    std::map<EffectId, EffectId> carried_;  // ids handed out while opening -> the device's ids
    float musicVolume_ = 1.f;
    float effectsVolume_ = 1.f;
};

}  // namespace eng
