// The SDL2_mixer back end. Music streams from its file, read as it plays (its bytes kept in memory
// would be a megabyte a track); effects are decoded once into chunks and play on mixer channels,
// so they overlap. Files come through eng::Files, so no path leaves the asset root.

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"

namespace eng {

namespace {

constexpr int kFrequency = 44100;
constexpr int kChannels = 32;  // effects at once; the busiest room plays far fewer
constexpr int kChunkBytes = 1024;

int mixerVolume(float v) { return int(std::lround(v * MIX_MAX_VOLUME)); }

class SdlMixerBackend : public AudioBackend {
public:
    static std::unique_ptr<AudioBackend> open();
    ~SdlMixerBackend() override { shutdown(); }

    const char* name() const override { return "sdl2_mixer"; }

    void preloadMusic(const std::string& path) override { track(path); }

    bool playMusic(const std::string& path, bool loop) override {
        Track* t = track(path);
        if (!t) return false;
        Mix_HaltMusic();
        Mix_VolumeMusic(mixerVolume(musicVolume_));
        if (Mix_PlayMusic(t->music, loop ? -1 : 1) != 0) {
            ENG_LOGE("audio: cannot play music '%s': %s", path.c_str(), Mix_GetError());
            return false;
        }
        return true;
    }

    void stopMusic() override { Mix_HaltMusic(); }
    void pauseMusic() override {
        if (Mix_PlayingMusic()) Mix_PauseMusic();
    }
    void resumeMusic() override { Mix_ResumeMusic(); }
    bool isMusicPlaying() const override { return Mix_PlayingMusic() && !Mix_PausedMusic(); }

    void setMusicVolume(float v) override {
        musicVolume_ = v;
        Mix_VolumeMusic(mixerVolume(v));
    }

    // Decoded when first played (a short effect takes a fraction of a millisecond), so start-up
    // does not wait for every effect of the game; a missing one is still named now.
    void preloadEffect(const std::string& path) override {
        if (chunks_.count(path) || failed_.count(path) || Files::instance().exists(path)) return;
        ENG_LOGE("audio: effect '%s' cannot be read; it stays silent", path.c_str());
        failed_.insert(path);
    }

    EffectId playEffect(const std::string& path, bool loop, float volume) override {
        Mix_Chunk* c = chunk(path);
        if (!c) return 0;
        // Pick the channel ourselves so its volume is right from the first sample.
        int ch = 0;
        while (ch < kChannels && Mix_Playing(ch)) ++ch;
        if (ch == kChannels) {
            ENG_LOGD("audio: every channel is busy; '%s' skipped", path.c_str());
            return 0;
        }
        Mix_Volume(ch, mixerVolume(volume));
        if (Mix_PlayChannel(ch, c, loop ? -1 : 0) != ch) {
            ENG_LOGE("audio: cannot play effect '%s': %s", path.c_str(), Mix_GetError());
            return 0;
        }
        EffectId id = nextId_++;
        if (nextId_ == 0) nextId_ = 1;
        channelIds_[size_t(ch)] = id;
        return id;
    }

    void stopEffect(EffectId id) override {
        for (int ch = 0; ch < kChannels; ++ch)
            if (channelIds_[size_t(ch)] == id) {
                // A channel that finished may already play a newer effect under another id.
                Mix_HaltChannel(ch);
                channelIds_[size_t(ch)] = 0;
            }
    }

    void stopAllEffects() override {
        Mix_HaltChannel(-1);
        channelIds_.assign(kChannels, 0);
    }

    void unloadEffect(const std::string& path) override {
        failed_.erase(path);
        auto it = chunks_.find(path);
        if (it == chunks_.end()) return;
        haltChunk(it->second);
        Mix_FreeChunk(it->second);
        chunks_.erase(it);
    }

    void setEffectsVolume(float v) override { Mix_Volume(-1, mixerVolume(v)); }

    void shutdown() override {
        if (!open_) return;
        open_ = false;
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        for (auto& [path, c] : chunks_) Mix_FreeChunk(c);
        chunks_.clear();
        tracks_.clear();
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

private:
    struct Track {
        Mix_Music* music = nullptr;
        ~Track() {
            if (music) Mix_FreeMusic(music);
        }
    };

    std::optional<std::vector<uint8_t>> read(const std::string& path, const char* what) {
        if (failed_.count(path)) return std::nullopt;  // said so once already
        auto bytes = Files::instance().readBytes(path);
        if (!bytes || bytes->empty()) {
            ENG_LOGE("audio: %s '%s' cannot be read; it stays silent", what, path.c_str());
            failed_.insert(path);
            return std::nullopt;
        }
        return bytes;
    }

    Track* track(const std::string& path) {
        auto it = tracks_.find(path);
        if (it != tracks_.end()) return it->second.get();
        if (failed_.count(path)) return nullptr;  // said so once already
        // Only a plain file inside the asset root: the mixer reads it from its own thread.
        std::optional<std::string> file =
            Files::instance().exists(path) ? Files::instance().resolve(path) : std::nullopt;
        SDL_RWops* rw = file ? SDL_RWFromFile(file->c_str(), "rb") : nullptr;
        if (!rw) {
            ENG_LOGE("audio: music '%s' cannot be read; it stays silent", path.c_str());
            failed_.insert(path);
            return nullptr;
        }
        auto t = std::make_unique<Track>();
        t->music = Mix_LoadMUS_RW(rw, 1);
        if (!t->music) {
            ENG_LOGE("audio: music '%s' is not playable: %s", path.c_str(), Mix_GetError());
            failed_.insert(path);
            return nullptr;
        }
        return tracks_.emplace(path, std::move(t)).first->second.get();
    }

    Mix_Chunk* chunk(const std::string& path) {
        auto it = chunks_.find(path);
        if (it != chunks_.end()) return it->second;
        auto bytes = read(path, "effect");
        if (!bytes) return nullptr;
        SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), int(bytes->size()));
        Mix_Chunk* c = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;  // decodes it all; the bytes may go
        if (!c) {
            ENG_LOGE("audio: effect '%s' is not playable: %s", path.c_str(), Mix_GetError());
            failed_.insert(path);
            return nullptr;
        }
        chunks_.emplace(path, c);
        return c;
    }

    void haltChunk(Mix_Chunk* c) {
        for (int ch = 0; ch < kChannels; ++ch)
            if (Mix_GetChunk(ch) == c) {
                Mix_HaltChannel(ch);
                channelIds_[size_t(ch)] = 0;
            }
    }

    bool open_ = true;
    float musicVolume_ = 1.f;
    std::map<std::string, std::unique_ptr<Track>> tracks_;
    std::map<std::string, Mix_Chunk*> chunks_;
    std::set<std::string> failed_;
    std::vector<EffectId> channelIds_ = std::vector<EffectId>(kChannels, 0);
    EffectId nextId_ = 1;
};

std::unique_ptr<AudioBackend> SdlMixerBackend::open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        ENG_LOGW("audio: SDL audio unavailable: %s", SDL_GetError());
        return nullptr;
    }
    if ((Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0) {
        ENG_LOGW("audio: Ogg Vorbis support missing: %s", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, 2, kChunkBytes) != 0) {
        ENG_LOGW("audio: cannot open the sound device: %s", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(kChannels);
    ENG_LOGI("audio: %s at %d Hz, %d effect channels", SDL_GetCurrentAudioDriver(), kFrequency, kChannels);
    return std::unique_ptr<AudioBackend>(new SdlMixerBackend());
}

}  // namespace

std::unique_ptr<AudioBackend> createSdlMixerBackend() { return SdlMixerBackend::open(); }

}  // namespace eng
