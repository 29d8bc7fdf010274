// The SDL2_mixer back end. Music streams from its file, read as it plays (its bytes kept in memory
// would be a megabyte a track); effects are decoded once into chunks and play on mixer channels,
// so they overlap. Files come through eng::Files, so no path leaves the asset root.
//
// The mixer library is loaded when the device opens, not with the program: it brings a score of
// codec libraries (MIDI, modules, MP3, FLAC, Opus) the game never plays, and loading them before
// main() cost every start-up about 9 ms.

#include <SDL.h>
#include <SDL_mixer.h>

#include <chrono>
#include <cmath>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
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

// The mixer's calls this back end makes, looked up in the library once it is loaded.
struct Mixer {
    // clang-format off
#define TK_MIXER_CALLS(X) \
    X(Init) X(Quit) X(OpenAudio) X(CloseAudio) X(AllocateChannels) \
    X(LoadMUS_RW) X(FreeMusic) X(PlayMusic) X(HaltMusic) X(PauseMusic) X(ResumeMusic) X(PausedMusic) \
    X(PlayingMusic) X(VolumeMusic) \
    X(LoadWAV_RW) X(FreeChunk) X(PlayChannelTimed) X(HaltChannel) X(Playing) X(Volume) X(GetChunk)
    // clang-format on
#define TK_MIXER_MEMBER(name) decltype(&::Mix_##name) name = nullptr;
    TK_MIXER_CALLS(TK_MIXER_MEMBER)
#undef TK_MIXER_MEMBER
    void* library = nullptr;  // kept loaded to the end of the process: its audio callback may still run

    // The library and every call, or false with the reason logged.
    bool load() {
        if (library) return true;
        void* lib = SDL_LoadObject("libSDL2_mixer-2.0.so.0");
        if (!lib) {
            ENG_LOGW("audio: the SDL2_mixer library cannot be loaded: %s", SDL_GetError());
            return false;
        }
#define TK_MIXER_LOOKUP(name)                                                              \
    if (!(name = reinterpret_cast<decltype(name)>(SDL_LoadFunction(lib, "Mix_" #name)))) { \
        ENG_LOGW("audio: the SDL2_mixer library has no Mix_" #name);                       \
        SDL_UnloadObject(lib);                                                             \
        return false;                                                                      \
    }
        TK_MIXER_CALLS(TK_MIXER_LOOKUP)
#undef TK_MIXER_LOOKUP
        library = lib;
        return true;
    }
#undef TK_MIXER_CALLS
};

Mixer mix;

class SdlMixerBackend : public AudioBackend {
public:
    static std::unique_ptr<AudioBackend> open();
    ~SdlMixerBackend() override { shutdown(); }

    const char* name() const override { return "sdl2_mixer"; }

    void preloadMusic(const std::string& path) override { track(path); }

    // A change of track waits for the mixer's lock, which its audio thread holds while it mixes
    // a buffer: on two busy cores that was half a millisecond of the frame that starts a level.
    // The change is made on a worker; every other music call waits for it first, so the calls
    // keep their order.
    bool playMusic(const std::string& path, bool loop) override {
        Track* t = track(path);
        if (!t) return false;
        settleMusic();
        musicChange_ = std::async(std::launch::async, [music = t->music, path, loop, volume = musicVolume_] {
            mix.HaltMusic();
            mix.VolumeMusic(mixerVolume(volume));
            if (mix.PlayMusic(music, loop ? -1 : 1) != 0)
                ENG_LOGE("audio: cannot play music '%s': %s", path.c_str(), SDL_GetError());
        });
        return true;
    }

    void stopMusic() override {
        settleMusic();
        mix.HaltMusic();
    }
    void pauseMusic() override {
        settleMusic();
        if (mix.PlayingMusic()) mix.PauseMusic();
    }
    void resumeMusic() override {
        settleMusic();
        mix.ResumeMusic();
    }
    bool isMusicPlaying() const override {
        settleMusic();
        return mix.PlayingMusic() && !mix.PausedMusic();
    }

    void setMusicVolume(float v) override {
        settleMusic();
        musicVolume_ = v;
        mix.VolumeMusic(mixerVolume(v));
    }

    // Decoded when first played, so start-up does not wait for every effect of the game; a
    // missing one is still named now.
    void preloadEffect(const std::string& path) override {
        if (chunks_.count(path) || failed_.count(path) || Files::instance().exists(path)) return;
        ENG_LOGE("audio: effect '%s' cannot be read; it stays silent", path.c_str());
        failed_.insert(path);
    }

    EffectId playEffect(const std::string& path, bool loop, float volume) override {
        if (auto it = chunks_.find(path); it != chunks_.end()) {
            EffectId id = newId();
            return start(it->second, path, loop, volume, id) ? id : 0;
        }
        // The longest effect takes milliseconds to decode, more than the frame asking for it can
        // spare: it is decoded on a worker and starts a frame or two later, which no ear hears.
        if (!decode(path)) return 0;
        EffectId id = newId();
        decoding_[path].waiting.push_back({id, loop, volume});
        return id;
    }

    void update() override {
        for (auto it = decoding_.begin(); it != decoding_.end();) {
            if (it->second.done.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
                ++it;
                continue;
            }
            Decoded d = it->second.done.get();
            std::vector<Waiting> waiting = std::move(it->second.waiting);
            const std::string path = it->first;
            it = decoding_.erase(it);
            if (!d.chunk) {
                ENG_LOGE("audio: effect '%s' is not playable: %s", path.c_str(), d.error.c_str());
                failed_.insert(path);
                continue;
            }
            chunks_.emplace(path, d.chunk);
            for (const Waiting& w : waiting) start(d.chunk, path, w.loop, w.volume, w.id);
        }
    }

    void stopEffect(EffectId id) override {
        for (auto& [path, d] : decoding_) std::erase_if(d.waiting, [id](const Waiting& w) { return w.id == id; });
        for (int ch = 0; ch < kChannels; ++ch)
            if (channelIds_[size_t(ch)] == id) {
                // A channel that finished may already play a newer effect under another id.
                mix.HaltChannel(ch);
                channelIds_[size_t(ch)] = 0;
            }
    }

    void stopAllEffects() override {
        for (auto& [path, d] : decoding_) d.waiting.clear();
        mix.HaltChannel(-1);
        channelIds_.assign(kChannels, 0);
    }

    void unloadEffect(const std::string& path) override {
        failed_.erase(path);
        if (auto d = decoding_.find(path); d != decoding_.end()) {
            if (Mix_Chunk* c = d->second.done.get().chunk) mix.FreeChunk(c);
            decoding_.erase(d);
        }
        auto it = chunks_.find(path);
        if (it == chunks_.end()) return;
        haltChunk(it->second);
        mix.FreeChunk(it->second);
        chunks_.erase(it);
    }

    void setEffectsVolume(float v) override { mix.Volume(-1, mixerVolume(v)); }

    void shutdown() override {
        if (!open_) return;
        open_ = false;
        mix.HaltChannel(-1);
        settleMusic();
        mix.HaltMusic();
        for (auto& [path, d] : decoding_)
            if (Mix_Chunk* c = d.done.get().chunk) mix.FreeChunk(c);
        decoding_.clear();
        for (auto& [path, c] : chunks_) mix.FreeChunk(c);
        chunks_.clear();
        tracks_.clear();
        mix.CloseAudio();
        mix.Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

private:
    struct Track {
        Mix_Music* music = nullptr;
        ~Track() {
            if (music) mix.FreeMusic(music);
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
        t->music = mix.LoadMUS_RW(rw, 1);
        if (!t->music) {
            ENG_LOGE("audio: music '%s' is not playable: %s", path.c_str(), SDL_GetError());
            failed_.insert(path);
            return nullptr;
        }
        return tracks_.emplace(path, std::move(t)).first->second.get();
    }

    struct Decoded {
        Mix_Chunk* chunk = nullptr;
        std::string error;  // SDL's errors are the worker thread's own
    };
    struct Waiting {
        EffectId id;
        bool loop;
        float volume;
    };
    struct Decoding {
        std::future<Decoded> done;
        std::vector<Waiting> waiting;  // asked to play, to start once decoded
    };

    // Starts decoding the effect on a worker unless it is under way; false when it cannot be read.
    bool decode(const std::string& path) {
        if (decoding_.count(path)) return true;
        if (failed_.count(path)) return false;
        auto bytes = read(path, "effect");
        if (!bytes) return false;
        decoding_[path].done = std::async(std::launch::async, [bytes = std::move(*bytes)] {
            Decoded d;
            SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
            d.chunk = rw ? mix.LoadWAV_RW(rw, 1) : nullptr;  // decodes it all; the bytes may go
            if (!d.chunk) d.error = SDL_GetError();
            return d;
        });
        return true;
    }

    EffectId newId() {
        EffectId id = nextId_++;
        if (nextId_ == 0) nextId_ = 1;
        return id;
    }

    bool start(Mix_Chunk* c, const std::string& path, bool loop, float volume, EffectId id) {
        // Pick the channel ourselves so its volume is right from the first sample.
        int ch = 0;
        while (ch < kChannels && mix.Playing(ch)) ++ch;
        if (ch == kChannels) {
            ENG_LOGD("audio: every channel is busy; '%s' skipped", path.c_str());
            return false;
        }
        mix.Volume(ch, mixerVolume(volume));
        if (mix.PlayChannelTimed(ch, c, loop ? -1 : 0, -1) != ch) {
            ENG_LOGE("audio: cannot play effect '%s': %s", path.c_str(), SDL_GetError());
            return false;
        }
        channelIds_[size_t(ch)] = id;
        return true;
    }

    void haltChunk(Mix_Chunk* c) {
        for (int ch = 0; ch < kChannels; ++ch)
            if (mix.GetChunk(ch) == c) {
                mix.HaltChannel(ch);
                channelIds_[size_t(ch)] = 0;
            }
    }

    // The track change under way on its worker, if any, done before any other music call.
    void settleMusic() const {
        if (musicChange_.valid()) musicChange_.wait();
    }

    bool open_ = true;
    float musicVolume_ = 1.f;
    std::future<void> musicChange_;
    std::map<std::string, std::unique_ptr<Track>> tracks_;
    std::map<std::string, Mix_Chunk*> chunks_;
    std::map<std::string, Decoding> decoding_;
    std::set<std::string> failed_;
    std::vector<EffectId> channelIds_ = std::vector<EffectId>(kChannels, 0);
    EffectId nextId_ = 1;
};

std::unique_ptr<AudioBackend> SdlMixerBackend::open() {
    if (!mix.load()) return nullptr;
    if ((mix.Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0) {
        ENG_LOGW("audio: Ogg Vorbis support missing: %s", SDL_GetError());
        mix.Quit();
        return nullptr;
    }
    if (mix.OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, 2, kChunkBytes) != 0) {
        ENG_LOGW("audio: cannot open the sound device: %s", SDL_GetError());
        mix.Quit();
        return nullptr;
    }
    mix.AllocateChannels(kChannels);
    ENG_LOGI("audio: %s at %d Hz, %d effect channels", SDL_GetCurrentAudioDriver(), kFrequency, kChannels);
    return std::unique_ptr<AudioBackend>(new SdlMixerBackend());
}

}  // namespace

bool startSdlAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) return true;
    ENG_LOGW("audio: SDL audio unavailable: %s", SDL_GetError());
    return false;
}

void stopSdlAudio() { SDL_QuitSubSystem(SDL_INIT_AUDIO); }

std::unique_ptr<AudioBackend> openSdlMixerBackend() { return SdlMixerBackend::open(); }

std::unique_ptr<AudioBackend> createSdlMixerBackend() {
    if (!startSdlAudio()) return nullptr;
    auto backend = openSdlMixerBackend();
    if (!backend) stopSdlAudio();
    return backend;
}

}  // namespace eng
