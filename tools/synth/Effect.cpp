/*
 * Turns a text description of a sound effect into finished mono samples. renderEffect reads the
 * lines, splits each into words, and renders every `layer` line as it meets it, adding the voice
 * into one shared mix. The `peak` and `echo` settings are only stored, so they apply to the whole
 * mix wherever they stand, and a later line replaces an earlier one. After the last line the order
 * is fixed: echo, then level, then trimming, whose threshold counts on the level being set.
 */
#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <sstream>

#include "Dsp.h"
#include "Sound.h"

namespace synth {

std::vector<std::string> splitWords(const std::string& line) {
    // '#' starts a comment at the start of a line or after a space; inside a word it is a sharp (c#5).
    size_t hash = line.find('#');
    // "freq c#5 # bell" passes over the sharp and cuts at the second '#', leaving two words.
    // Without a comment `hash` is npos and the whole line is kept.
    while (hash != std::string::npos && hash > 0 && !std::isspace(static_cast<unsigned char>(line[hash - 1])))
        hash = line.find('#', hash + 1);
    std::istringstream in(line.substr(0, hash));
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

bool readLines(const std::string& path, std::vector<std::string>& lines, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot open";
        return false;
    }
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        if (lines.size() > 100000) {
            error = path + ": too many lines";
            return false;
        }
    }
    return true;
}

// Returns the peak found before scaling, so 0 tells the caller that the samples are silent; those
// are left as they are. A top of 1.4 with `peak` 0.7 halves everything.
float normalise(std::vector<float>& samples, float peak) {
    float top = 0.0f;
    for (float s : samples) top = std::max(top, std::fabs(s));
    if (top > 0.0f)
        for (float& s : samples) s *= peak / top;
    return top;
}

namespace {

constexpr double kMaxEffectSeconds = 10.0;

// Cuts the silence before the first sound and after the last, with short fades so the cut never clicks.
void trim(std::vector<float>& s) {
    const float quiet = 0.001f;  // -60 dBFS
    // An all-quiet buffer drives `first` to the end and comes out empty.
    size_t first = 0, last = s.size();
    while (first < s.size() && std::fabs(s[first]) < quiet) ++first;
    while (last > first && std::fabs(s[last - 1]) < quiet) --last;
    s = std::vector<float>(s.begin() + long(first), s.begin() + long(last));
    // These are at most 22 and 220 samples. The cap of a quarter of the length keeps the two fades
    // from meeting in a very short sound.
    const size_t fadeIn = std::min<size_t>(s.size() / 4, kSampleRate / 2000);  // 0.5 ms
    const size_t fadeOut = std::min<size_t>(s.size() / 4, kSampleRate / 200);  // 5 ms
    for (size_t i = 0; i < fadeIn; ++i) s[i] *= float(i) / float(fadeIn);
    for (size_t i = 0; i < fadeOut; ++i) s[s.size() - 1 - i] *= float(i) / float(fadeOut);
}

}  // namespace

bool renderEffect(const std::string& path, Rendered& out, std::string& error) {
    out = {};
    std::vector<std::string> lines;
    if (!readLines(path, lines, error)) return false;
    std::vector<float> mix;
    double peak = 0.7, echoTime = 0, echoFeedback = 0, echoMix = 0;
    int layers = 0;
    for (size_t ln = 0; ln < lines.size(); ++ln) {
        const auto words = splitWords(lines[ln]);
        if (words.empty()) continue;
        auto fail = [&](const std::string& what) {
            error = path + ":" + std::to_string(ln + 1) + ": " + what;
            return false;
        };
        // Demands exactly as many values as targets, all within one shared range, which is why
        // echo feedback needs its own tighter test.
        auto numbers = [&](std::initializer_list<double*> dest, double lo, double hi) {
            if (words.size() != dest.size() + 1) return false;
            size_t i = 1;
            for (double* d : dest)
                if (!parseNumber(words[i++], *d) || *d < lo || *d > hi) return false;
            return true;
        };
        if (words[0] == "peak") {
            if (!numbers({&peak}, 0.05, 0.95)) return fail("'peak' needs a level from 0.05 to 0.95");
        } else if (words[0] == "echo") {
            if (!numbers({&echoTime, &echoFeedback, &echoMix}, 0.0, 2.0) || echoFeedback >= 0.95)
                return fail("'echo' needs a delay in s, a feedback below 0.95 and a mix");
        } else if (words[0] == "layer") {
            Patch patch;
            // Numbering the seeds gives each noise layer its own sequence unless the line sets
            // `seed`.
            patch.seed = uint32_t(layers + 1);
            Glide freq{440, 440};
            double at = 0.0, len = -1.0;  // held for attack + decay unless given
            for (size_t i = 1; i < words.size();) {
                const std::string key = words[i++];
                std::string bad;
                // Patch settings are tried first, and the call moves `i` past the values it used.
                // A true result can still carry a message in `bad`; false leaves `i` at the value
                // for the keys below.
                if (parsePatchKey(patch, key, words, i, bad)) {
                    if (!bad.empty()) return fail(bad);
                    continue;
                }
                if (i >= words.size()) return fail("'" + key + "' needs a value");
                const std::string& value = words[i++];
                double v = 0;
                if (key == "freq") {
                    if (!parseGlide(value, freq, true)) return fail("bad pitch '" + value + "'");
                } else if (key == "at" || key == "len") {
                    if (!parseNumber(value, v) || v < 0 || v > kMaxEffectSeconds)
                        return fail("'" + key + "' needs seconds from 0 to 10");
                    (key == "at" ? at : len) = v;
                } else {
                    return fail("unknown setting '" + key + "'");
                }
            }
            if (len < 0) len = patch.attack + patch.decay;
            std::vector<float> voice = renderVoice(patch, freq, len, 1.0);
            const size_t start = size_t(std::llround(at * kSampleRate));
            // The mix only grows, so a short layer never cuts off a longer one before it.
            if (mix.size() < start + voice.size()) mix.resize(start + voice.size(), 0.0f);
            for (size_t i = 0; i < voice.size(); ++i) mix[start + i] += voice[i];
            ++layers;
        } else {
            return fail("unknown line '" + words[0] + "'");
        }
    }
    if (layers == 0) {
        error = path + ": no 'layer' lines";
        return false;
    }
    if (echoMix > 0) {
        // applyEcho does not lengthen the buffer, so eight delays of silence are added first: 0.25
        // s gives 2 s, or 88200 samples. At feedback 0.5 the eighth repeat is under 1% of the
        // first.
        mix.resize(mix.size() + size_t((echoTime * 8) * kSampleRate), 0.0f);
        applyEcho(mix, 1, echoTime, echoFeedback, echoMix);
    }
    if (normalise(mix, float(peak)) == 0.0f) {
        error = path + ": the layers make no sound";
        return false;
    }
    trim(mix);
    out.samples = std::move(mix);
    out.channels = 1;
    return true;
}

}  // namespace synth
