// The web build's sound: the browser's OpenAL (Web Audio underneath) with Ogg Vorbis decoded by
// stb_vorbis. Effects are decoded once into buffers and play on a pool of sources, so they
// overlap; music streams from its file's bytes through a few queued buffers, refilled on a
// timer. Files come through eng::Files, so no path leaves the asset root.

#include <AL/al.h>
#include <AL/alc.h>
#include <emscripten/eventloop.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"

#define STB_VORBIS_NO_STDIO
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-variable"
#pragma GCC diagnostic ignored "-Wunused-value"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb/stb_vorbis.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace eng {

namespace {

constexpr int kSources = 24;  // effects at once; the busiest room plays far fewer
// Four buffers of 8192 frames hold 32768 frames, about 0.74 s at 44.1 kHz, so the 50 ms timer can
// come many ticks late before the queue runs dry.
constexpr int kStreamBuffers = 4;
constexpr int kStreamFrames = 8192;  // per buffer: about 0.19 s at 44.1 kHz
constexpr double kPumpMs = 50;

// Effects and music share one context but work differently. An effect is one whole buffer on one
// of sources_, with ids_ and gains_ kept in step by slot. Music has its own source, which
// playMusic primes with decoded buffers and pump keeps refilling from stream_ until the track ends
// or stopMusic closes it.
class OpenAlBackend : public AudioBackend {
public:
    static std::unique_ptr<AudioBackend> open() {
        ALCdevice* device = alcOpenDevice(nullptr);
        if (!device) {
            ENG_LOGW("audio: the browser gives no sound device");
            return nullptr;
        }
        ALCcontext* context = alcCreateContext(device, nullptr);
        // The context must be current before the constructor runs, because its alGen calls act on
        // the current context.
        if (!context || !alcMakeContextCurrent(context)) {
            ENG_LOGW("audio: the browser's sound context cannot be started");
            if (context) alcDestroyContext(context);
            alcCloseDevice(device);
            return nullptr;
        }
        return std::unique_ptr<AudioBackend>(new OpenAlBackend(device, context));
    }

    ~OpenAlBackend() override { shutdown(); }
    const char* name() const override { return "openal"; }

    void preloadMusic(const std::string& path) override { musicBytes(path); }

    bool playMusic(const std::string& path, bool loop) override {
        // The old track stops before the new one is looked up, so a failed call leaves silence. It
        // also frees all the stream buffers for the fills below.
        stopMusic();
        const std::vector<uint8_t>* bytes = musicBytes(path);
        if (!bytes) return false;
        int error = 0;
        stb_vorbis* v = stb_vorbis_open_memory(bytes->data(), int(bytes->size()), &error, nullptr);
        if (!v) {
            ENG_LOGE("audio: cannot play music '%s': not Ogg Vorbis (error %d)", path.c_str(), error);
            return false;
        }
        stream_ = v;
        info_ = stb_vorbis_get_info(v);
        loop_ = loop;
        paused_ = false;
        ended_ = false;
        alSourcef(music_, AL_GAIN, musicVolume_);
        // Looping is done in fill, by rewinding the decoder. A looping source would repeat its
        // queue and never hand buffers back as processed.
        alSourcei(music_, AL_LOOPING, AL_FALSE);
        // A short track may not need every buffer: 20000 frames without looping fill three (8192,
        // 8192 and 3616), and the fourth stays out of the queue.
        for (ALuint b : streamBuffers_)
            if (fill(b)) alSourceQueueBuffers(music_, 1, &b);
        alSourcePlay(music_);
        return true;
    }

    void stopMusic() override {
        alSourceStop(music_);
        // The source has to be stopped first, as OpenAL refuses to change the buffer of a playing
        // or paused one.
        alSourcei(music_, AL_BUFFER, 0);  // unqueues everything
        if (stream_) stb_vorbis_close(stream_);
        stream_ = nullptr;
        paused_ = false;
        ended_ = false;
    }
    void pauseMusic() override {
        if (!stream_ || paused_) return;
        paused_ = true;
        alSourcePause(music_);
    }
    void resumeMusic() override {
        if (!stream_ || !paused_) return;
        paused_ = false;
        alSourcePlay(music_);
    }
    // Answers from the flags and not from the source, so a queue that has briefly run dry still
    // counts as playing.
    bool isMusicPlaying() const override { return stream_ && !paused_ && !ended_; }
    void setMusicVolume(float v) override {
        musicVolume_ = v;
        alSourcef(music_, AL_GAIN, v);
    }

    void preloadEffect(const std::string& path) override { effect(path); }

    // Returns 0 when nothing was started, so 0 is never given out as an id, even after the counter
    // wraps.
    EffectId playEffect(const std::string& path, bool loop, float volume) override {
        ALuint buffer = effect(path);
        if (!buffer) return 0;
        int slot = freeSource();
        if (slot < 0) return 0;  // every source busy: this one is not heard
        ALuint s = sources_[slot];
        alSourcei(s, AL_BUFFER, ALint(buffer));
        alSourcei(s, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
        alSourcef(s, AL_GAIN, volume * effectsVolume_);
        // The effect's own volume is kept unscaled so that setEffectsVolume can work out the gain
        // afresh: 0.5 under an effects volume of 0.8 plays at 0.4, and at 0.5 after a change to 1.
        gains_[slot] = volume;
        alSourcePlay(s);
        EffectId id = nextId_++;
        if (nextId_ == 0) nextId_ = 1;
        ids_[slot] = id;
        return id;
    }

    void stopEffect(EffectId id) override {
        // An idle slot holds 0, so id 0 must match nothing. The id of an effect whose source has
        // since been reused is no longer in the table, and the newer effect plays on.
        for (int i = 0; i < kSources; ++i)
            if (ids_[i] == id && id != 0) {
                alSourceStop(sources_[i]);
                ids_[i] = 0;
            }
    }
    void stopAllEffects() override {
        for (int i = 0; i < kSources; ++i) {
            alSourceStop(sources_[i]);
            ids_[i] = 0;
        }
    }
    void unloadEffect(const std::string& path) override {
        auto it = effects_.find(path);
        if (it == effects_.end()) return;
        // A buffer still attached to a source cannot be deleted, so each source holding it is
        // stopped and detached, including those that have already finished.
        for (int i = 0; i < kSources; ++i) {
            ALint b = 0;
            alGetSourcei(sources_[i], AL_BUFFER, &b);
            if (ALuint(b) == it->second) {
                alSourceStop(sources_[i]);
                alSourcei(sources_[i], AL_BUFFER, 0);
                ids_[i] = 0;
            }
        }
        if (it->second) alDeleteBuffers(1, &it->second);
        // This also forgets a failed load, so the next request for the path reads the file again.
        effects_.erase(it);
    }
    void setEffectsVolume(float v) override {
        effectsVolume_ = v;
        for (int i = 0; i < kSources; ++i) alSourcef(sources_[i], AL_GAIN, gains_[i] * v);
    }

    void shutdown() override {
        // A null context_ marks the work as done, which lets the destructor call this again after
        // an explicit shutdown.
        if (!context_) return;
        // The timer goes first because it holds a bare pointer to this object. Sources are then
        // deleted before the buffers attached to them, and the context goes last since those calls
        // need it.
        if (timer_) emscripten_clear_interval(timer_);
        timer_ = 0;
        stopMusic();
        stopAllEffects();
        alDeleteSources(kSources, sources_);
        alDeleteSources(1, &music_);
        alDeleteBuffers(kStreamBuffers, streamBuffers_.data());
        for (auto& [path, buffer] : effects_)
            if (buffer) alDeleteBuffers(1, &buffer);
        effects_.clear();
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
        context_ = nullptr;
        device_ = nullptr;
    }

private:
    OpenAlBackend(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {
        alGenSources(kSources, sources_);
        alGenSources(1, &music_);
        streamBuffers_.resize(kStreamBuffers);
        alGenBuffers(kStreamBuffers, streamBuffers_.data());
        timer_ = emscripten_set_interval(&OpenAlBackend::pumpThunk, kPumpMs, this);
    }

    static void pumpThunk(void* self) { static_cast<OpenAlBackend*>(self)->pump(); }

    // Decodes the next piece of the track into `buffer`; false at its end (unless it loops).
    bool fill(ALuint buffer) {
        // Also guards the decoder calls below, which need an open stream.
        if (!stream_ || info_.channels < 1) return false;
        const int channels = info_.channels >= 2 ? 2 : 1;
        pcm_.resize(size_t(kStreamFrames) * size_t(channels));
        int frames = 0;
        // One buffer can span the loop point. If 5000 frames remain, the next call gives 0, the
        // track rewinds, and 3192 frames from its start complete the 8192. A looped track of 1000
        // frames uses up its four rewinds at 4000 frames, and that shorter piece is queued.
        for (int tries = 0; frames < kStreamFrames && tries < 4;) {
            int n = stb_vorbis_get_samples_short_interleaved(stream_, channels, pcm_.data() + frames * channels,
                                                             (kStreamFrames - frames) * channels);
            frames += n;
            if (n > 0) continue;
            if (!loop_) break;
            stb_vorbis_seek_start(stream_);
            ++tries;  // a track that gives nothing even from its start is not looped forever
        }
        if (frames == 0) return false;
        // OpenAL copies the samples, so pcm_ can be reused for the next buffer at once.
        alBufferData(buffer, channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm_.data(),
                     ALsizei(size_t(frames) * size_t(channels) * sizeof(short)), ALsizei(info_.sample_rate));
        return true;
    }

    void pump() {
        // Without the paused_ test, the restart at the end would undo a pause.
        if (!stream_ || paused_) return;
        ALint processed = 0;
        alGetSourcei(music_, AL_BUFFERS_PROCESSED, &processed);
        bool queuedAny = false;
        // Played buffers are refilled and go to the back of the queue, which keeps the track in
        // order. At the end of a track that does not loop, fill fails and they stay out, so the
        // queue shrinks to nothing.
        while (processed-- > 0) {
            ALuint b = 0;
            alSourceUnqueueBuffers(music_, 1, &b);
            if (fill(b)) {
                alSourceQueueBuffers(music_, 1, &b);
                queuedAny = true;
            }
        }
        ALint queued = 0, state = 0;
        alGetSourcei(music_, AL_BUFFERS_QUEUED, &queued);
        alGetSourcei(music_, AL_SOURCE_STATE, &state);
        if (queued == 0) {
            ended_ = true;  // a track that does not loop has played out
            return;
        }
        // The page was throttled and the queue ran dry: carry on where the music is.
        if (state != AL_PLAYING && (queuedAny || queued > 0)) alSourcePlay(music_);
    }

    // The decoder reads these bytes in place, and a map entry does not move when others are added,
    // so the pointer stays good. A failed read is not stored and is tried again next time.
    const std::vector<uint8_t>* musicBytes(const std::string& path) {
        auto it = music_bytes_.find(path);
        if (it != music_bytes_.end()) return &it->second;
        auto bytes = Files::instance().readBytes(path);
        if (!bytes) {
            ENG_LOGE("audio: music '%s' cannot be read", path.c_str());
            return nullptr;
        }
        // Every track once read stays: the game has a handful, and a playing stream reads them.
        return &music_bytes_.emplace(path, std::move(*bytes)).first->second;
    }

    // Gives the buffer for a path, decoding the file on first use, or 0 if it cannot be played.
    // The 0 is stored as well, so a failure is logged once until unloadEffect drops the entry.
    ALuint effect(const std::string& path) {
        auto it = effects_.find(path);
        if (it != effects_.end()) return it->second;
        ALuint buffer = 0;
        auto bytes = Files::instance().readBytes(path);
        if (bytes) {
            int channels = 0, rate = 0;
            short* samples = nullptr;
            int frames = stb_vorbis_decode_memory(bytes->data(), int(bytes->size()), &channels, &rate, &samples);
            if (frames > 0 && samples && (channels == 1 || channels == 2) && rate > 0) {
                alGenBuffers(1, &buffer);
                alBufferData(buffer, channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, samples,
                             ALsizei(size_t(frames) * size_t(channels) * sizeof(short)), rate);
            } else {
                ENG_LOGE("audio: effect '%s' is not Ogg Vorbis we can play", path.c_str());
            }
            // The decoder allocated the samples with malloc and OpenAL has its own copy by now.
            // After a failed decode the pointer may be null, which free accepts.
            free(samples);
        } else {
            ENG_LOGE("audio: effect '%s' cannot be read", path.c_str());
        }
        effects_[path] = buffer;  // a broken file is not read again each time it is asked for
        return buffer;
    }

    // Finds a source that was never started or has finished, or gives -1. Nothing reports an
    // effect's end, so its old id is cleared here, when the slot is taken again.
    int freeSource() {
        for (int i = 0; i < kSources; ++i) {
            ALint state = 0;
            alGetSourcei(sources_[i], AL_SOURCE_STATE, &state);
            if (state != AL_PLAYING && state != AL_PAUSED) {
                ids_[i] = 0;
                return i;
            }
        }
        return -1;
    }

    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    ALuint sources_[kSources] = {};
    EffectId ids_[kSources] = {};
    float gains_[kSources] = {};
    ALuint music_ = 0;
    std::vector<ALuint> streamBuffers_;
    std::map<std::string, ALuint> effects_;
    std::map<std::string, std::vector<uint8_t>> music_bytes_;
    std::vector<short> pcm_;
    stb_vorbis* stream_ = nullptr;
    stb_vorbis_info info_{};
    bool loop_ = false, paused_ = false, ended_ = false;
    float musicVolume_ = 1.f, effectsVolume_ = 1.f;
    EffectId nextId_ = 1;
    long timer_ = 0;
};

}  // namespace

std::unique_ptr<AudioBackend> createOpenAlBackend() { return OpenAlBackend::open(); }

}  // namespace eng
