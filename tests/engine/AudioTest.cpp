// Music and effects: behaviour on the null back end, and one real run of the SDL2_mixer back end
// on SDL's dummy audio driver with a small Ogg Vorbis file encoded here.
#include <gtest/gtest.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "support/TempDir.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Checks the audio engine first on the null back end, which records the requests it gets, then on
// SDL2_mixer with a tone encoded in memory. The engine is one shared instance, so end() before and
// after each test brings back full volumes and a null back end. Log lines of level Warn and above
// collect in errors, which is how the tests see that a bad request was reported. Tests that use
// real files also move the shared Files root and put one back when they finish.
struct Audio : ::testing::Test {
    AudioEngine& audio = AudioEngine::instance();
    std::vector<std::string> errors;
    void SetUp() override {
        audio.end();
        setLogSink([this](LogLevel level, const std::string& line) {
            if (level >= LogLevel::Warn) errors.push_back(line);
        });
    }
    void TearDown() override {
        // The engine shuts down while the sink is still in place; then the sink goes, because it
        // points into this fixture.
        audio.end();
        setLogSink({});
    }
    // Dereferences without a check, so call it only while the null back end is the one in use.
    NullAudioBackend& null() { return *audio.nullBackend(); }
};

}  // namespace

TEST_F(Audio, VolumesStartFullStayInsideZeroToOneAndReachTheBackEnd) {
    EXPECT_EQ(audio.getBackgroundMusicVolume(), 1.f);
    EXPECT_EQ(audio.getEffectsVolume(), 1.f);
    // Out-of-range values go to the nearer end. NaN fails every comparison, so an ordinary clamp
    // could let it through; it must come out as 0.
    struct {
        float in, out;
    } table[] = {
        {0.2f, 0.2f}, {0.f, 0.f}, {1.f, 1.f}, {-0.5f, 0.f}, {1.5f, 1.f}, {std::numeric_limits<float>::quiet_NaN(), 0.f},
    };
    for (auto& row : table) {
        // Emptied for each row, so the first request of each kind below belongs to this row.
        null().clearRequests();
        audio.setBackgroundMusicVolume(row.in);
        audio.setEffectsVolume(row.in);
        EXPECT_EQ(audio.getBackgroundMusicVolume(), row.out) << row.in;
        EXPECT_EQ(audio.getEffectsVolume(), row.out) << row.in;
        // One request per setter, with the clamped value rather than the one passed in.
        ASSERT_EQ(null().requests().size(), 2u);
        EXPECT_EQ(null().requests("musicVolume").at(0).value, row.out);
        EXPECT_EQ(null().requests("effectsVolume").at(0).value, row.out);
    }
}

TEST_F(Audio, OneTrackAtATimeAndPausedMusicIsNotPlaying) {
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.pauseBackgroundMusic();  // nothing to pause
    EXPECT_FALSE(null().isMusicPaused());

    audio.playBackgroundMusic("Mfx/game1.ogg");
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    // Started without a stop in between: the new track simply takes the place of the old.
    audio.playBackgroundMusic("Mfx/intro1.ogg", false);
    EXPECT_EQ(null().currentMusic(), "Mfx/intro1.ogg");
    auto plays = null().requests("playMusic");
    ASSERT_EQ(plays.size(), 2u);
    // Music loops unless the caller says otherwise.
    EXPECT_TRUE(plays[0].loop);
    EXPECT_FALSE(plays[1].loop);

    audio.pauseBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.resumeBackgroundMusic();
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    // Paused, then started again: a new start replaces the paused track and plays.
    audio.pauseBackgroundMusic();
    audio.playBackgroundMusic("Mfx/intro1.ogg");
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());

    audio.stopBackgroundMusic();
    audio.resumeBackgroundMusic();  // a stopped track does not come back
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
}

TEST_F(Audio, EffectsOverlapPlayAtTheEffectVolumeAndStopById) {
    audio.setEffectsVolume(0.5f);
    audio.preloadEffect("Mfx/click.ogg");
    EffectId a = audio.playEffect("Mfx/click.ogg");
    EffectId b = audio.playEffect("Mfx/click.ogg");
    EffectId c = audio.playEffect("Mfx/wafall.ogg", true);
    // 0 means that no effect was started, so a real effect may never get it.
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    // The same file twice counts as two effects, each with its own id.
    EXPECT_EQ(null().playingEffects(), 3u);
    auto plays = null().requests("playEffect");
    ASSERT_EQ(plays.size(), 3u);
    // The effect volume travels with the play request itself.
    EXPECT_EQ(plays[0].value, 0.5f);
    EXPECT_TRUE(plays[2].loop);

    audio.stopEffect(b);
    audio.stopEffect(0);  // "no effect" is nothing to stop
    EXPECT_EQ(null().playingEffects(), 2u);
    // Only the stop of b got through; the one for 0 ended in the engine.
    EXPECT_EQ(null().requests("stopEffect").size(), 1u);
    audio.stopAllEffects();
    EXPECT_EQ(null().playingEffects(), 0u);
    (void)c;

    // A request without a file is refused with a log line, not passed on.
    null().clearRequests();
    EXPECT_EQ(audio.playEffect(""), 0u);
    audio.playBackgroundMusic("");
    EXPECT_TRUE(null().requests().empty());
    // One line for each of the two refusals.
    EXPECT_EQ(errors.size(), 2u);

    // An hour of effects keeps only the latest requests: a soak measures the game, not the log.
    null().clearRequests();
    // 216000 is 60 effects a second for 3600 seconds. Each turn plays and stops one, far more than
    // the 4096 requests allowed to remain.
    for (int i = 0; i < 216000; ++i) audio.stopEffect(audio.playEffect(i % 2 ? "Mfx/jump.ogg" : "Mfx/click.ogg"));
    EXPECT_LE(null().requests().size(), 4096u);
    // A running count rather than a position in the list, so the mark still works after old
    // requests have been dropped.
    const uint64_t mark = null().recorded();
    audio.playEffect("Mfx/kick.ogg");
    ASSERT_EQ(null().requestsSince(mark).size(), 1u);
    EXPECT_EQ(null().requestsSince(mark)[0].path, "Mfx/kick.ogg");
    EXPECT_EQ(null().requests().back().path, "Mfx/kick.ogg");
}

TEST_F(Audio, ANewBackEndGetsTheVolumesAndEndStartsAfresh) {
    audio.setBackgroundMusicVolume(0.2f);
    audio.setEffectsVolume(0.5f);
    audio.playBackgroundMusic("Mfx/game1.ogg");
    auto fresh = std::make_unique<NullAudioBackend>();
    // Taken before the move. The engine owns the back end from then on, so this pointer is not
    // used after end() below.
    NullAudioBackend* raw = fresh.get();
    audio.useBackend(std::move(fresh));
    // The volumes were set before this back end arrived, so the engine must have passed them on
    // when it took over.
    EXPECT_EQ(raw->requests("musicVolume").at(0).value, 0.2f);
    EXPECT_EQ(raw->requests("effectsVolume").at(0).value, 0.5f);
    // Unlike the volumes, the playing track is not carried over by useBackend.
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.end();
    EXPECT_EQ(audio.getEffectsVolume(), 1.f);
    // end() leaves a working null back end, not an empty slot.
    ASSERT_NE(audio.nullBackend(), nullptr);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
}

// ---- the SDL2_mixer back end ----

namespace {

// A short stereo tone at 44100 Hz as Ogg Vorbis.
std::vector<uint8_t> encodeTone(double seconds, double hz) {
    std::vector<uint8_t> out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 2, 44100, 0.1f) != 0) return out;
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1);
    ogg_page og;
    ogg_packet op, header, comments, codebook;
    // A page is a header and a body in separate buffers owned by libogg, so both are copied before
    // the next page is asked for.
    auto page = [&] {
        out.insert(out.end(), og.header, og.header + og.header_len);
        out.insert(out.end(), og.body, og.body + og.body_len);
    };
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebook);
    // A decoder needs these three packets first and in this order. The flush after them closes
    // their page, so the sound begins on a new one as the format demands.
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebook);
    while (ogg_stream_flush(&os, &og)) page();
    // Takes out whatever the encoder has ready. It may be nothing, since the encoder holds samples
    // back until a block is full, and pageout likewise waits for a full page.
    auto drain = [&] {
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og)) page();
            }
        }
    };
    const int total = int(seconds * 44100);
    // Half a second is 22050 samples per channel: 21 rounds of 1024 and a last one of 546.
    for (int done = 0; done < total;) {
        int n = std::min(1024, total - done);
        float** buf = vorbis_analysis_buffer(&vd, n);
        // The phase comes from the sample's place in the whole tone, so there is no click where
        // two rounds meet.
        for (int i = 0; i < n; ++i)
            buf[0][i] = buf[1][i] = 0.3f * float(std::sin(2.0 * M_PI * hz * double(done + i) / 44100.0));
        vorbis_analysis_wrote(&vd, n);
        drain();
        done += n;
    }
    // Writing zero samples tells the encoder that the sound is over. It then releases what it held
    // back and marks the last packet as the end of the stream.
    vorbis_analysis_wrote(&vd, 0);
    drain();
    while (ogg_stream_flush(&os, &og)) page();
    // Cleared from the inside out: the block before the encoder state, and the info last because
    // the state refers to it.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

}  // namespace

TEST_F(Audio, TheMixerBackEndPlaysARealOggAndSkipsBrokenFiles) {
    test::TempDir base("audio");
    // The root is a folder below the temporary one, so that outside.ogg is a real, playable file
    // just beyond it. Its refusal is then due to the path and not to a missing file.
    const fs::path root = base / "root";
    std::vector<uint8_t> tone = encodeTone(0.5, 440);
    ASSERT_GT(tone.size(), 100u);
    const std::string_view toneBytes(reinterpret_cast<const char*>(tone.data()), tone.size());
    base.write("root/Mfx/tone.ogg", toneBytes);
    // It starts with the Ogg page mark, so a look at the first four bytes alone would accept it.
    base.write("root/Mfx/broken.ogg", "OggS but not really a sound file");
    base.write("outside.ogg", toneBytes);
    std::string oldRoot = Files::instance().getRoot();
    ASSERT_TRUE(Files::instance().setRoot(root.string()));

    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(audio.openDevice());
    ASSERT_TRUE(audio.openDevice());  // asking again reopens cleanly
    EXPECT_STREQ(audio.backend().name(), "sdl2_mixer");
    audio.setBackgroundMusicVolume(0.2f);

    audio.preloadBackgroundMusic("Mfx/tone.ogg");
    audio.playBackgroundMusic("Mfx/tone.ogg");
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.pauseBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.resumeBackgroundMusic();
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    // A track changes behind the frame: what is asked next still comes after it.
    audio.playBackgroundMusic("Mfx/tone.ogg");
    // Asked right after the start: the pause must hold even if the track is still being changed.
    audio.pauseBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.playBackgroundMusic("Mfx/tone.ogg");
    audio.stopBackgroundMusic();
    // Resuming must not bring back a track that was started and stopped in quick succession.
    audio.resumeBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.playBackgroundMusic("Mfx/tone.ogg");
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());

    audio.preloadEffect("Mfx/tone.ogg");
    EffectId a = audio.playEffect("Mfx/tone.ogg");
    EffectId b = audio.playEffect("Mfx/tone.ogg");
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_NE(a, b);
    audio.stopEffect(a);
    audio.unloadEffect("Mfx/tone.ogg");  // while b still plays: halted first, never freed under the mixer
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();

    // Broken, missing and escaping files: each logged, nothing plays, the music goes on.
    audio.stopBackgroundMusic();
    for (const char* bad : {"Mfx/broken.ogg", "Mfx/missing.ogg", "../outside.ogg"}) {
        // Emptied for each file, so every one of them has to cause its own log line.
        errors.clear();
        audio.playBackgroundMusic(bad);
        EXPECT_FALSE(audio.isBackgroundMusicPlaying()) << bad;
        EXPECT_EQ(audio.playEffect(bad), 0u) << bad;
        EXPECT_FALSE(errors.empty()) << bad;
    }
    audio.playBackgroundMusic("Mfx/tone.ogg");
    audio.playBackgroundMusic("Mfx/broken.ogg");  // skipped: the track that plays goes on
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());

    audio.end();
    // Closing the mixer puts the null back end in its place again.
    EXPECT_NE(audio.nullBackend(), nullptr);
    // If no root was set before, the file system's root stands in for it.
    Files::instance().setRoot(oldRoot.empty() ? "/" : oldRoot);
}

// Start-up opens the device behind the game: what is asked before it is open plays on it after,
// and without a device the game goes on silently with the state it asked for.
TEST_F(Audio, TheDeviceOpenedBehindTheGamePlaysWhatWasAskedMeanwhile) {
    test::TempDir base("audio-soon");
    std::vector<uint8_t> tone = encodeTone(0.5, 440);
    base.write("Mfx/tone.ogg", std::string_view(reinterpret_cast<const char*>(tone.data()), tone.size()));
    std::string oldRoot = Files::instance().getRoot();
    ASSERT_TRUE(Files::instance().setRoot(base.path().string()));

    // The first driver opens without sound hardware; the second name does not exist, so opening
    // has to fail.
    for (const char* driver : {"dummy", "no-such-driver"}) {
        SCOPED_TRACE(driver);
        errors.clear();
        ::setenv("SDL_AUDIODRIVER", driver, 1);
        // The calls that follow are made without waiting, so the device may or may not be open
        // when each arrives.
        audio.openDeviceSoon();
        audio.setBackgroundMusicVolume(0.3f);
        audio.playBackgroundMusic("Mfx/tone.ogg");
        audio.pauseBackgroundMusic();
        audio.resumeBackgroundMusic();
        // The tone lasts only half a second; looping keeps this effect playing until it is stopped
        // by id below.
        EffectId looped = audio.playEffect("Mfx/tone.ogg", true);
        EffectId stopped = audio.playEffect("Mfx/tone.ogg");
        audio.stopEffect(stopped);
        EXPECT_NE(looped, 0u);
        EXPECT_NE(stopped, 0u);

        const bool real = std::string(driver) == "dummy";
        // The wait comes before the back end's name is checked, because until then the answer
        // could depend on timing.
        EXPECT_EQ(audio.waitForDevice(), real);
        EXPECT_STREQ(audio.backend().name(), real ? "sdl2_mixer" : "null");
        // Holds for both drivers: without a device the null back end keeps the state that was
        // asked for.
        EXPECT_TRUE(audio.isBackgroundMusicPlaying());
        EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), 0.3f);
        // Ids handed out before the device took over still reach their effects, and new ones differ.
        EffectId fresh = audio.playEffect("Mfx/tone.ogg");
        EXPECT_NE(fresh, 0u);
        // Numbering goes on across the change of back end; an id used twice would stop the wrong
        // effect.
        EXPECT_NE(fresh, looped);
        audio.stopEffect(looped);
        audio.stopEffect(fresh);
        if (real) EXPECT_TRUE(errors.empty()) << errors.front();
        else {
            EXPECT_FALSE(errors.empty());
            // The looped effect, the early stopped one and the fresh one were all ended by their
            // ids.
            EXPECT_EQ(null().playingEffects(), 0u);
            EXPECT_EQ(null().currentMusic(), "Mfx/tone.ogg");
        }
        // Each round must start from full volumes and a null back end, or the second driver would
        // inherit the first one's device.
        audio.end();
    }
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    Files::instance().setRoot(oldRoot.empty() ? "/" : oldRoot);
}
