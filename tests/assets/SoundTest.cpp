// The generated sounds: every file the game plays exists, decodes, and sounds like what it marks.
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Holds one decoded file. A frame is one sample for each channel, so 88200 stereo samples at 44100
// are 44100 frames and last 1 second. With no channels set, seconds() gives 0 instead of dividing
// by zero.
struct Decoded {
    int channels = 0;
    long rate = 0;
    std::vector<float> samples;  // interleaved
    double seconds() const { return channels ? double(samples.size()) / channels / double(rate) : 0.0; }
    float peak() const {
        float p = 0;
        for (float s : samples) p = std::max(p, std::fabs(s));
        return p;
    }
};

::testing::AssertionResult decode(const std::string& name, Decoded& out) {
    const std::string path = std::string(TUMBLEKIN_ASSET_DIR) + "/Mfx/" + name + ".ogg";
    OggVorbis_File vf;
    if (ov_fopen(path.c_str(), &vf) != 0)
        return ::testing::AssertionFailure() << path << " is missing or not Ogg Vorbis";
    // The info belongs to vf and goes away with ov_clear, so its values are copied out here. The
    // -1 asks for the current logical bitstream.
    vorbis_info* info = ov_info(&vf, -1);
    out.channels = info->channels;
    out.rate = info->rate;
    for (;;) {
        float** pcm = nullptr;
        int section = 0;
        // Returns frames per channel, at most 4096 and often fewer; 0 is the end and a negative
        // value an error. pcm points into the decoder's own buffers, one array per channel, valid
        // only until the next read, hence the interleaving copy below.
        long n = ov_read_float(&vf, &pcm, 4096, &section);
        if (n < 0) {
            ov_clear(&vf);
            return ::testing::AssertionFailure() << path << ": broken stream";
        }
        if (n == 0) break;
        for (long i = 0; i < n; ++i)
            for (int c = 0; c < out.channels; ++c) out.samples.push_back(pcm[c][i]);
    }
    ov_clear(&vf);
    return ::testing::AssertionSuccess();
}

// Zero crossings a second on the first channel: a rough brightness.
double crossingsPerSecond(const Decoded& d) {
    // Counts sign changes between a sample and the one a frame earlier, with zero taken as
    // positive. A pure 440 Hz tone crosses twice a cycle and so scores about 880. Dividing by the
    // length lets sounds of different duration be compared.
    long crossings = 0;
    for (size_t i = size_t(d.channels); i < d.samples.size(); i += size_t(d.channels))
        if ((d.samples[i] >= 0) != (d.samples[i - size_t(d.channels)] >= 0)) ++crossings;
    return double(crossings) / d.seconds();
}

// Root mean square over all channels together, for the given run of frames. Frames past the end
// are left out of the mean, and a range holding no samples gives 0.
double rmsOf(const Decoded& d, size_t firstFrame, size_t frames) {
    double sum = 0;
    size_t n = 0;
    for (size_t f = firstFrame; f < firstFrame + frames && f * size_t(d.channels) < d.samples.size(); ++f)
        for (int c = 0; c < d.channels; ++c, ++n)
            sum +=
                double(d.samples[f * size_t(d.channels) + size_t(c)]) * d.samples[f * size_t(d.channels) + size_t(c)];
    return n ? std::sqrt(sum / double(n)) : 0.0;
}

// Below full scale with a margin for the codec, and loud enough to hear.
constexpr float kMaxPeak = 0.95f;
// A silent or empty file has a peak of 0 and fails this bound.
constexpr float kMinPeak = 0.3f;

}  // namespace

TEST(Sounds, EveryEffectIsShortTrimmedAndBelowFullScale) {
    // clang-format off
    const struct { const char* name; double maxSeconds; } effects[] = {
        {"click", 0.1}, {"jump", 0.4}, {"oops", 0.8}, {"kick", 0.4}, {"coin1", 0.6}, {"coin2", 0.6},
        {"diamond", 2.0}, {"coin_echo", 2.0}, {"lock", 0.6}, {"door", 1.2}, {"godoor", 1.2}, {"hit", 0.5},
        {"sfall", 0.8}, {"sprinkle", 0.5}, {"wafall", 1.6}, {"brick", 0.8}, {"boom", 2.5}};
    // clang-format on
    for (const auto& e : effects) {
        SCOPED_TRACE(e.name);
        Decoded d;
        // A failed ASSERT leaves the whole test, so the effects after an undecodable one are not
        // checked in that run.
        ASSERT_TRUE(decode(e.name, d));
        EXPECT_EQ(d.rate, 44100);
        EXPECT_EQ(d.channels, 1);
        EXPECT_GT(d.seconds(), 0.01);
        EXPECT_LE(d.seconds(), e.maxSeconds);
        EXPECT_LT(d.peak(), kMaxPeak);
        EXPECT_GT(d.peak(), kMinPeak);
        // Trimmed: sound within the first 20 ms (a swell may start softly), and a fade at the end
        // rather than a cut.
        float head = 0, tail = 0;
        // 882 samples are 20 ms at 44100 Hz in mono; the min keeps a shorter sound from being read
        // past its end.
        for (size_t i = 0; i < std::min<size_t>(882, d.samples.size()); ++i)
            head = std::max(head, std::fabs(d.samples[i]));
        // The last 55 samples are about 1.25 ms, short enough that a fade has nearly reached zero
        // by then.
        for (size_t i = d.samples.size() - 55; i < d.samples.size(); ++i)
            tail = std::max(tail, std::fabs(d.samples[i]));
        EXPECT_GT(head, 0.005f);
        EXPECT_LT(tail, 0.03f);
    }
}

TEST(Sounds, BrightEffectsAreBrighterThanDullOnes) {
    // A coin rings, a stone thuds: swapped or broken recipes show up here.
    const struct {
        const char* bright;
        const char* dull;
    } pairs[] = {{"coin1", "sfall"}, {"coin2", "brick"}, {"diamond", "kick"}, {"click", "door"}};
    for (const auto& p : pairs) {
        Decoded bright, dull;
        ASSERT_TRUE(decode(p.bright, bright));
        ASSERT_TRUE(decode(p.dull, dull));
        // The factor of two asks for a clear gap, so that small changes to a recipe do not upset
        // the order.
        EXPECT_GT(crossingsPerSecond(bright), 2.0 * crossingsPerSecond(dull)) << p.bright << " vs " << p.dull;
    }
}

TEST(Sounds, MusicIsLongStereoAndLoopsWithoutAClickOrGap) {
    for (const char* name : {"game1", "intro1"}) {
        SCOPED_TRACE(name);
        Decoded d;
        ASSERT_TRUE(decode(name, d));
        EXPECT_EQ(d.rate, 44100);
        // Has to stop the test on failure: the code below indexes the samples as pairs.
        ASSERT_EQ(d.channels, 2);
        EXPECT_GE(d.seconds(), 45.0);
        EXPECT_LT(d.peak(), kMaxPeak);
        EXPECT_GT(d.peak(), kMinPeak);

        // Across the seam (last frame -> first frame) the wave moves no more than it does from one
        // sample to the next around it.
        const size_t frames = d.samples.size() / 2;
        for (size_t c = 0; c < 2; ++c) {
            // The frame number wraps, so at(frames) is the first frame and the loop below can run
            // straight across the seam.
            auto at = [&](size_t frame) { return d.samples[(frame % frames) * 2 + c]; };
            float steadyStep = 0;
            // Looks at 2048 frames on either side of the seam. The step from the last frame to the
            // first is skipped, as otherwise the seam would be measured against itself and could
            // never fail.
            for (size_t f = frames - 2048; f < frames + 2048; ++f)
                if (f + 1 != frames) steadyStep = std::max(steadyStep, std::fabs(at(f + 1) - at(f)));
            const float seamStep = std::fabs(at(frames) - at(frames - 1));
            // The floor of 0.01 keeps a very quiet passage, where the neighbouring steps are tiny,
            // from failing on an inaudible difference.
            EXPECT_LE(seamStep, std::max(0.01f, steadyStep)) << "channel " << c;
        }
        // Music plays right up to the seam and right after it: no silent gap when it comes round.
        const size_t halfSecond = 22050;
        EXPECT_GT(rmsOf(d, 0, halfSecond), 0.01);
        EXPECT_GT(rmsOf(d, frames - halfSecond, halfSecond), 0.01);
    }
}

// --- The synthesiser itself, on small sources ---------------------------------------------------

#include "RunTool.h"

using namespace assettest;

TEST(Synth, RefusesABrokenSourceSayingWhereAndKeepsTheOldFile) {
    const std::string bar = "tempo 120\nbeats 4\ninstrument x sine\npattern p\n";
    // At tempo 30 a beat lasts 2 s and the bar of four 8 s, so the 80 repeats below make 640 s,
    // over the limit of 600.
    std::string tooLong = "tempo 30\nbeats 4\ninstrument x sine\npattern p\n x | a4/1 |\nend\nsong";
    for (int i = 0; i < 80; ++i) tooLong += " p";
    // clang-format off
    const struct { const char* kind; std::string source; const char* says; } cases[] = {
        {"effect", "layer sine freq q9\n", ".sfx:1: bad pitch 'q9'"},
        {"effect", "# nothing\npeak 2\nlayer sine\n", ".sfx:2: 'peak'"},
        {"effect", "layer sine wobble 3\n", "unknown setting 'wobble'"},
        {"effect", "layer sine a\n", "'a' needs a number"},
        {"effect", "\n", "no 'layer' lines"},
        {"effect", "layer sine gain 0\n", "make no sound"},
        {"effect", std::string("\x01\xff\xfe garbage\n", 13), "unknown line"},
        {"music", bar + " x | a4/4 a4 a4 |\nend\nsong p\n", ".score:5: x: a bar lasts 3 beats, not 4"},
        {"music", bar + " y | a4/1 |\nend\nsong p\n", "unknown instrument 'y'"},
        {"music", bar + " x | a4/1 |\nend\nsong p q\n", "unknown pattern 'q'"},
        {"music", bar + " x | ( a4/4 a4 a4 a4 |\nend\nsong p\n", "unbalanced"},
        {"music", bar + " x | a4/4~ b4 a4 a4 |\nend\nsong p\n", "ties notes of different pitch"},
        {"music", bar + " x | a4/4 a4 a4 a4 |\nend\nsong p\ninstrument z sine\npattern o\n x | a4/1 | a4/1 |\n z | a4/1 |\nend\n",
         ":11: part 'z' lasts 4 beats, the pattern 8"},
        {"music", bar + " x | a4/1 |\n", "has no 'end'"},
        {"music", bar + " x | a4/1 |\nend\npattern q\n x | a4/1 | a4/1 |\nend\nsong p+q\n", "equally long: 'p' and 'q'"},
        {"music", "tempo 0\n", "'tempo'"},
        {"music", "instrument x sine\n", "no 'song' line"},
        {"music", tooLong, "more than 600"},
    };
    // clang-format on
    test::TempDir dir("assets");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        // The extension matters to the expected messages, some of which quote the end of the file
        // name before the line number.
        const std::string name = std::string("broken.") + (std::string(c.kind) == "music" ? "score" : "sfx");
        const auto source = dir.write(name, c.source);
        // Puts known contents where the result would go, so that a refused build can be shown to
        // leave the earlier file as it was and no partial one beside it.
        const auto out = dir.write("out.ogg", "the previous build");
        ToolRun run = runTool(std::string(TUMBLEKIN_SYNTH) + " " + c.kind + " " + quoted(source) + " " + quoted(out));
        // Exactly 1, not just non-zero: a tool killed by a signal does not give 1, so a crash
        // cannot pass for a refusal.
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
        EXPECT_EQ(readFile(out), "the previous build");
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "out.ogg.part"));
    }
    // A source that does not exist at all has to be refused in the same way.
    ToolRun missing = runTool(std::string(TUMBLEKIN_SYNTH) + " effect " + quoted(dir.path() / "none.sfx") + " " +
                              quoted(dir.path() / "x.ogg"));
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.output.find("cannot open"), std::string::npos);
}

// At tempo 60 with one beat to a bar, each bar is 1 s. The note fills 3 s to 4 s, and its 1.5 s
// release wraps round to 0 s to 1.5 s of the file.
TEST(Synth, WhatRingsOnPastTheEndIsHeardAtTheStartOfTheLoop) {
    // Three bars of rest, then a note whose release runs 1.5 s past the end of the song.
    test::TempDir dir("assets");
    dir.write("ring.score",
              "tempo 60\nbeats 1\ninstrument bell sine a 0.001 d 0.1 s 1 r 1.5 gate 1\n"
              "pattern p\n bell | r/4 | r | r | a4 |\nend\nsong p\n");
    ToolRun run = runTool(std::string(TUMBLEKIN_SYNTH) + " music " + quoted(dir.path() / "ring.score") + " " +
                          quoted(dir.path() / "ring.ogg"));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    OggVorbis_File vf;
    ASSERT_EQ(ov_fopen((dir.path() / "ring.ogg").c_str(), &vf), 0);
    std::vector<float> left;
    for (;;) {
        float** pcm = nullptr;
        int section = 0;
        long n = ov_read_float(&vf, &pcm, 4096, &section);
        // An error ends the loop just as the end does; the length check below then catches a
        // stream cut short.
        if (n <= 0) break;
        // The first channel is enough here, and it makes an index in left a frame number.
        left.insert(left.end(), pcm[0], pcm[0] + n);
    }
    ov_clear(&vf);
    ASSERT_EQ(left.size(), 4u * 44100u);  // exactly the song: the tail is folded in, not appended
    // Takes seconds and looks at the half-open range between them. The length asserted above keeps
    // ranges within 4 s inside the vector.
    auto peakIn = [&](double from, double to) {
        float p = 0;
        for (size_t i = size_t(from * 44100); i < size_t(to * 44100); ++i) p = std::max(p, std::fabs(left[i]));
        return p;
    };
    EXPECT_GT(peakIn(0.0, 0.5), 0.1f);    // the tail, heard as the loop comes round
    // Starts 0.1 s after the tail is over and stops 0.1 s before the note at 3 s, leaving room for
    // the codec to smear either one.
    EXPECT_LT(peakIn(1.6, 2.9), 0.002f);  // the rests stay silent
    // The wave goes on across the seam: no bigger step there than the note makes by itself.
    float step = 0;
    // 1000 samples hold about ten cycles of a 440 Hz a4, roughly 100 samples each, so the steepest
    // part of the wave is among them.
    for (size_t i = left.size() - 1000; i + 1 < left.size(); ++i)
        step = std::max(step, std::fabs(left[i + 1] - left[i]));
    EXPECT_LT(std::fabs(left.back() - left.front()), 1.5f * step);
}

// The noise layer makes this a real check, since its random numbers must repeat from run to run.
// So must the serial number an Ogg stream carries in its pages.
TEST(Synth, TheSameSourceGivesTheSameBytes) {
    test::TempDir dir("assets");
    dir.write("fizz.sfx", "layer noise freq 0 lp 3000>200 d 0.2 s 0\nlayer square freq a5 d 0.1 s 0\n");
    std::string first;
    // Both runs write to the same path, so the file name cannot be a source of difference; the
    // first result is kept in memory before it is overwritten.
    for (int i = 0; i < 2; ++i) {
        ToolRun run = runTool(std::string(TUMBLEKIN_SYNTH) + " effect " + quoted(dir.path() / "fizz.sfx") + " " +
                              quoted(dir.path() / "fizz.ogg"));
        ASSERT_EQ(run.exitCode, 0) << run.output;
        if (i == 0) first = readFile(dir.path() / "fizz.ogg");
    }
    // readFile gives an empty string for a file it cannot open, and two of those would compare
    // equal.
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(readFile(dir.path() / "fizz.ogg"), first);
}
