// The generated sounds: every file the game plays exists, decodes, and sounds like what it marks.
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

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
    if (ov_fopen(path.c_str(), &vf) != 0) return ::testing::AssertionFailure() << path << " is missing or not Ogg Vorbis";
    vorbis_info* info = ov_info(&vf, -1);
    out.channels = info->channels;
    out.rate = info->rate;
    for (;;) {
        float** pcm = nullptr;
        int section = 0;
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
    long crossings = 0;
    for (size_t i = size_t(d.channels); i < d.samples.size(); i += size_t(d.channels))
        if ((d.samples[i] >= 0) != (d.samples[i - size_t(d.channels)] >= 0)) ++crossings;
    return double(crossings) / d.seconds();
}

double rmsOf(const Decoded& d, size_t firstFrame, size_t frames) {
    double sum = 0;
    size_t n = 0;
    for (size_t f = firstFrame; f < firstFrame + frames && f * size_t(d.channels) < d.samples.size(); ++f)
        for (int c = 0; c < d.channels; ++c, ++n) sum += double(d.samples[f * size_t(d.channels) + size_t(c)]) * d.samples[f * size_t(d.channels) + size_t(c)];
    return n ? std::sqrt(sum / double(n)) : 0.0;
}

// Below full scale with a margin for the codec, and loud enough to hear.
constexpr float kMaxPeak = 0.95f;
constexpr float kMinPeak = 0.3f;

}  // namespace

TEST(Sounds, EveryEffectIsShortTrimmedAndBelowFullScale) {
    const struct { const char* name; double maxSeconds; } effects[] = {
        {"click", 0.1}, {"jump", 0.4}, {"oops", 0.8}, {"kick", 0.4}, {"coin1", 0.6}, {"coin2", 0.6},
        {"diamond", 2.0}, {"coin_echo", 2.0}, {"lock", 0.6}, {"door", 1.2}, {"godoor", 1.2}, {"hit", 0.5},
        {"sfall", 0.8}, {"sprinkle", 0.5}, {"wafall", 1.6}, {"brick", 0.8}, {"boom", 2.5}};
    for (const auto& e : effects) {
        SCOPED_TRACE(e.name);
        Decoded d;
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
        for (size_t i = 0; i < std::min<size_t>(882, d.samples.size()); ++i) head = std::max(head, std::fabs(d.samples[i]));
        for (size_t i = d.samples.size() - 55; i < d.samples.size(); ++i) tail = std::max(tail, std::fabs(d.samples[i]));
        EXPECT_GT(head, 0.005f);
        EXPECT_LT(tail, 0.03f);
    }
}

TEST(Sounds, BrightEffectsAreBrighterThanDullOnes) {
    // A coin rings, a stone thuds: swapped or broken recipes show up here.
    const struct { const char* bright; const char* dull; } pairs[] = {
        {"coin1", "sfall"}, {"coin2", "brick"}, {"diamond", "kick"}, {"click", "door"}};
    for (const auto& p : pairs) {
        Decoded bright, dull;
        ASSERT_TRUE(decode(p.bright, bright));
        ASSERT_TRUE(decode(p.dull, dull));
        EXPECT_GT(crossingsPerSecond(bright), 2.0 * crossingsPerSecond(dull)) << p.bright << " vs " << p.dull;
    }
}

TEST(Sounds, MusicIsLongStereoAndLoopsWithoutAClickOrGap) {
    for (const char* name : {"game1", "intro1"}) {
        SCOPED_TRACE(name);
        Decoded d;
        ASSERT_TRUE(decode(name, d));
        EXPECT_EQ(d.rate, 44100);
        ASSERT_EQ(d.channels, 2);
        EXPECT_GE(d.seconds(), 45.0);
        EXPECT_LT(d.peak(), kMaxPeak);
        EXPECT_GT(d.peak(), kMinPeak);

        // Across the seam (last frame -> first frame) the wave moves no more than it does from one
        // sample to the next around it.
        const size_t frames = d.samples.size() / 2;
        for (size_t c = 0; c < 2; ++c) {
            auto at = [&](size_t frame) { return d.samples[(frame % frames) * 2 + c]; };
            float steadyStep = 0;
            for (size_t f = frames - 2048; f < frames + 2048; ++f)
                if (f + 1 != frames) steadyStep = std::max(steadyStep, std::fabs(at(f + 1) - at(f)));
            const float seamStep = std::fabs(at(frames) - at(frames - 1));
            EXPECT_LE(seamStep, std::max(0.01f, steadyStep)) << "channel " << c;
        }
        // Music plays right up to the seam and right after it: no silent gap when it comes round.
        const size_t halfSecond = 22050;
        EXPECT_GT(rmsOf(d, 0, halfSecond), 0.01);
        EXPECT_GT(rmsOf(d, frames - halfSecond, halfSecond), 0.01);
    }
}
