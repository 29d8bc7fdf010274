/*
 * Renders a Patch and a pitch into mono samples, adds echo or room sound to finished buffers, and
 * reads patch settings from words of text. renderVoice makes each sample in a fixed order: pitch,
 * oscillator or noise, filters, saturation, then envelope and level. Its phases, noise state and
 * filter memories are local, so equal arguments give equal samples. The effects work in place and
 * keep the buffer's length. parsePatchKey builds on parseGlide and parseNumber and reports bad
 * values through its error text.
 */
#include "Dsp.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace synth {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Repeatable noise: the same seed always gives the same sound.
struct Noise {
    uint32_t state;
    // Xorshift never leaves zero, so the state must not start there. The multiplier is odd, which
    // keeps a non-zero seed non-zero in 32 bits.
    explicit Noise(uint32_t seed) : state(seed ? seed * 2654435761u : 0x9e3779b9u) {}
    double next() {  // -1 .. 1
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return double(state) / 2147483648.0 - 1.0;
    }
};

// Smooths the steps of square and saw waves so high notes do not alias into hiss.
double polyBlep(double t, double dt) {
    // `t` is the phase in 0..1 and `dt` its step per sample. The correction climbs from 0 to 1
    // just before a wrap and from -1 to 0 just after it. A `dt` of 0 takes neither branch, so
    // nothing divides by zero.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// Zero-delay state-variable filter: stable while its cutoff glides.
struct Svf {
    double ic1 = 0.0, ic2 = 0.0, g = 0.0, k = 1.414;
    void tune(double hz, double q) {
        // tan() shoots up towards half the sample rate, so the cutoff stops at 19845 Hz. The
        // memories are left alone here, which lets a cutoff move mid-voice.
        hz = std::clamp(hz, 10.0, kSampleRate * 0.45);
        g = std::tan(kPi * hz / kSampleRate);
        k = 1.0 / std::max(q, 0.1);
    }
    void run(double v0, double& lp, double& bp, double& hp) {
        double a1 = 1.0 / (1.0 + g * (g + k));
        double a2 = g * a1;
        double a3 = g * a2;
        double v3 = v0 - ic2;
        double v1 = a1 * ic1 + a2 * v3;
        double v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2.0 * v1 - ic1;
        ic2 = 2.0 * v2 - ic2;
        lp = v2;
        bp = v1;
        hp = v0 - k * v1 - v2;
    }
};

double glideAt(const Glide& g, double x, bool linear) {
    if (!g.gliding()) return g.from;
    x = std::clamp(x, 0.0, 1.0);
    // Equal ratios take equal time: 400>1600 is at 800 halfway, where linear gives 1000. A zero
    // end has no usable ratio, so it is taken linearly.
    if (linear || g.from <= 0.0 || g.to <= 0.0) return g.from + (g.to - g.from) * x;
    return g.from * std::pow(g.to / g.from, x);
}

// Attack, decay to the sustain level, hold while the gate is open, then release to exactly zero.
double envelopeHeld(const Patch& p, double t) {
    // With no attack this test is false for `t` from 0 up, so the division is never reached. A
    // zero decay is skipped likewise.
    if (t < p.attack) return t / p.attack;
    t -= p.attack;
    if (t < p.decay) {
        double x = 1.0 - t / p.decay;
        return p.sustain + (1.0 - p.sustain) * x * x;
    }
    return p.sustain;
}

double envelope(const Patch& p, double t, double gate) {
    if (t < gate) return envelopeHeld(p, t);
    if (p.release <= 0.0) return 0.0;
    double x = 1.0 - (t - gate) / p.release;
    // The release falls from the level at the end of the gate, so a note cut short does not jump:
    // attack 0.1 s and gate 0.05 s start it at 0.5, and halfway through it is at 0.125.
    return x <= 0.0 ? 0.0 : envelopeHeld(p, gate) * x * x;
}

}  // namespace

std::vector<float> renderVoice(const Patch& p, Glide freq, double gate, double velocity) {
    gate = std::max(gate, 0.0);
    size_t n = size_t(std::ceil((gate + std::max(p.release, 0.0)) * kSampleRate));
    std::vector<float> out(n);
    Noise noise(p.seed);
    const int copies = std::clamp(p.unison, 1, 8);
    std::vector<double> phase(copies), spread(copies, 1.0);
    for (int c = 0; c < copies; ++c) {
        phase[c] = double(c) / copies;
        // Three copies with detune 20 sit at -10, 0 and +10 cents. A single copy keeps ratio 1.0,
        // since `copies - 1` would divide by zero.
        if (copies > 1) spread[c] = std::pow(2.0, (p.detune * (double(c) / (copies - 1) - 0.5)) / 1200.0);
    }
    // `holdPhase` starts full so that held noise draws its first value on the first sample.
    double fmPhase = 0.0, held = 0.0, holdPhase = 1.0, pop = 0.0;
    const double popDecay = std::exp(-1.0 / (0.0015 * kSampleRate));
    const double sweep = p.sweepTime > 0.0 ? p.sweepTime : std::max(gate, 1e-3);
    const double total = std::max(double(n) / kSampleRate, 1e-3);
    Svf lp, hp, bp;
    const double drive = 1.0 + 4.0 * p.drive;

    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / kSampleRate;
        // Retuning needs a tan() and often a pow(), so it runs on every 16th sample, starting with
        // sample 0 because an untuned filter has `g` 0. This glide spans gate and release, while
        // the pitch sweep defaults to the gate alone. `from` by itself switches a filter on.
        if (i % 16 == 0) {  // filter cutoffs glide over the whole voice
            const double x = t / total;
            if (p.lowpass.from > 0) lp.tune(glideAt(p.lowpass, x, false), p.resonance);
            if (p.highpass.from > 0) hp.tune(glideAt(p.highpass, x, false), p.resonance);
            if (p.bandpass.from > 0) bp.tune(glideAt(p.bandpass, x, false), p.resonance);
        }
        double f = glideAt(freq, t / sweep, p.sweepLinear);
        if (p.vibratoDepth > 0.0 && t > p.vibratoDelay) {
            double fadeIn = std::min(1.0, (t - p.vibratoDelay) / 0.1);
            f *= std::pow(2.0, fadeIn * p.vibratoDepth * std::sin(2 * kPi * p.vibratoRate * t) / 12.0);
        }
        const double env = envelope(p, t, gate);
        double v = 0.0;
        switch (p.wave) {
            case Wave::Noise:
                if (f <= 0.0) {
                    v = noise.next();
                } else {
                    // At 4410 Hz each value is held for about 10 samples. Keeping the fraction of
                    // the phase keeps the average rate right.
                    holdPhase += f / kSampleRate;
                    if (holdPhase >= 1.0) {
                        holdPhase -= std::floor(holdPhase);
                        held = noise.next();
                    }
                    v = held;
                }
                break;
            case Wave::Crackle:
                // The draw is mapped to 0..1 and compared with the chance per sample, so 441 pops
                // a second means 1 in 100. A new pop replaces the fading one instead of adding to
                // it.
                if ((noise.next() + 1.0) * 0.5 < f / kSampleRate) pop = noise.next() >= 0 ? 1.0 : -1.0;
                v = pop;
                pop *= popDecay;
                break;
            default:
                for (int c = 0; c < copies; ++c) {
                    // Half a period per sample is the highest pitch the rate can carry, and the
                    // cap keeps polyBlep's two zones from overlapping.
                    const double dt = std::min(f * spread[c] / kSampleRate, 0.5);
                    double& ph = phase[c];
                    double s = 0.0;
                    switch (p.wave) {
                        case Wave::Sine: {
                            double mod = 0.0;
                            // The copies share one modulator, so its phase moves on once per
                            // sample, after the loop.
                            if (p.fmRatio > 0.0) mod = p.fmIndex * env * std::sin(2 * kPi * fmPhase);
                            s = std::sin(2 * kPi * ph + mod);
                            break;
                        }
                        case Wave::Square: {
                            double duty = std::clamp(p.duty, 0.05, 0.95);
                            // The wave rises at phase 0 and falls at `duty`, so the second
                            // correction gets a phase that starts at the fall. With duty and phase
                            // both 0.25 it returns -1, and the sample is -1 + 1 = 0, midway
                            // through the jump.
                            s = (ph < duty ? 1.0 : -1.0) + polyBlep(ph, dt) -
                                polyBlep(std::fmod(ph + 1.0 - duty, 1.0), dt);
                            break;
                        }
                        case Wave::Saw: s = 2.0 * ph - 1.0 - polyBlep(ph, dt); break;
                        case Wave::Triangle: s = 1.0 - 4.0 * std::fabs(ph - 0.5); break;
                        default: break;
                    }
                    v += s;
                    ph += dt;
                    ph -= std::floor(ph);
                }
                // Detuned copies drift apart and add in power, not in height, so four copies are
                // divided by 2.
                v /= std::sqrt(double(copies));
                fmPhase += f * p.fmRatio / kSampleRate;
                fmPhase -= std::floor(fmPhase);
                break;
        }
        double l, b, h;
        if (p.highpass.from > 0) {
            hp.run(v, l, b, h);
            v = h;
        }
        if (p.bandpass.from > 0) {
            bp.run(v, l, b, h);
            v = b;
        }
        if (p.lowpass.from > 0) {
            lp.run(v, l, b, h);
            v = l;
        }
        // Dividing by tanh(drive) keeps an input of 1 at 1. Running before the envelope keeps the
        // distortion equally strong as the note fades.
        if (p.drive > 0.0) v = std::tanh(v * drive) / std::tanh(drive);
        out[i] = float(v * env * p.gain * velocity);
    }
    return out;
}

void applyEcho(std::vector<float>& s, int channels, double time, double feedback, double mix) {
    // Whole frames keep each echo on its own channel: 0.25 s in stereo is 11025 * 2 samples. With
    // no delay, wet[i] would read itself.
    const size_t delay = size_t(std::max(1.0, time * kSampleRate)) * size_t(channels);
    if (mix <= 0.0 || delay >= s.size()) return;
    std::vector<float> wet(s.size(), 0.0f);
    // Each repeat gains another factor of `feedback`, and the division below removes one: feedback
    // 0.5 and mix 0.4 give repeats at 0.4, 0.2 and 0.1. Repeats past the end are lost, so the
    // caller adds room for them first.
    for (size_t i = delay; i < s.size(); ++i) wet[i] = float((s[i - delay] + wet[i - delay]) * feedback);
    // The first repeat is at full `feedback`; `mix` sets how loud the repeats are under the dry sound.
    for (size_t i = 0; i < s.size(); ++i) s[i] += float(wet[i] * mix / std::max(feedback, 1e-6));
}

void applyReverb(std::vector<float>& s, double decay) {
    const size_t frames = s.size() / 2;
    const int combs[] = {1557, 1617, 1491, 1422};  // samples: mutually prime-ish, about 35 ms
    const int allpasses[] = {556, 441};
    for (int c = 0; c < 2; ++c) {
        const int spread = c * 23;
        std::vector<double> dry(frames), wet(frames, 0.0);
        for (size_t i = 0; i < frames; ++i) dry[i] = s[i * 2 + size_t(c)];
        for (int len0 : combs) {
            const size_t len = size_t(len0 + spread);
            // One trip round the line lasts `len` samples, and trips adding up to `decay` seconds
            // must lose 60 dB. For 2 s and 1557 samples the gain is about 0.885.
            const double feedback = std::pow(10.0, -3.0 * double(len) / kSampleRate / std::max(decay, 0.1));
            std::vector<double> line(len, 0.0);
            double damped = 0.0;
            for (size_t i = 0, at = 0; i < frames; ++i, at = (at + 1) % len) {
                const double out = line[at];
                damped = out * 0.6 + damped * 0.4;  // highs die first, as in a real room
                line[at] = dry[i] + damped * feedback;
                wet[i] += out * 0.25;
            }
        }
        for (int len0 : allpasses) {
            const size_t len = size_t(len0 + spread);
            std::vector<double> line(len, 0.0);
            for (size_t i = 0, at = 0; i < frames; ++i, at = (at + 1) % len) {
                const double delayed = line[at];
                line[at] = wet[i] + delayed * 0.5;
                // The line must be filled before this step, which overwrites the input it stores.
                wet[i] = delayed - wet[i] * 0.5;
            }
        }
        for (size_t i = 0; i < frames; ++i) s[i * 2 + size_t(c)] = float(wet[i]);
    }
}

bool parseNumber(const std::string& text, double& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    // The whole text must be a number, so "12x" fails, as do "inf" and "1e999".
    return end == text.c_str() + text.size() && std::isfinite(value);
}

bool parsePitch(const std::string& text, double& hz) {
    if (parseNumber(text, hz)) return hz >= 0.0 && hz < 30000.0;
    if (text.size() < 2) return false;
    static const int steps[] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g from c
    char letter = char(std::tolower(text[0]));
    if (letter < 'a' || letter > 'g') return false;
    int semis = steps[letter - 'a'];
    size_t i = 1;
    if (text[i] == '#') {
        ++semis;
        ++i;
    } else if (text[i] == 'b' && i + 1 < text.size()) {
        --semis;
        ++i;
    }
    if (i >= text.size()) return false;
    bool negative = text[i] == '-';
    if (negative) ++i;
    if (i + 1 != text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    int octave = (text[i] - '0') * (negative ? -1 : 1);
    // a4 gives 12 * 5 + 9 = 69 and so 440 Hz; c#5 gives 73, about 554.4 Hz; cb4 gives 59, the same
    // as b3.
    int midi = 12 * (octave + 1) + semis;
    hz = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
    return true;
}

bool parseGlide(const std::string& text, Glide& glide, bool pitch) {
    size_t arrow = text.find('>');
    std::string a = text.substr(0, arrow);
    std::string b = arrow == std::string::npos ? a : text.substr(arrow + 1);
    auto one = [pitch](const std::string& s, double& v) {
        return pitch ? parsePitch(s, v) : parseNumber(s, v) && v >= 0;
    };
    return one(a, glide.from) && one(b, glide.to);
}

bool parsePatchKey(Patch& p, const std::string& key, const std::vector<std::string>& words, size_t& pos,
                   std::string& error) {
    // True only says that the key is known. A bad value shows in `error`, which must come in empty
    // and be tested afterwards; `out` may be overwritten even then.
    auto number = [&](double& out, double lo, double hi) {
        if (pos >= words.size() || !parseNumber(words[pos], out) || out < lo || out > hi) {
            char range[64];
            std::snprintf(range, sizeof range, "%g to %g", lo, hi);
            error = "'" + key + "' needs a number from " + range;
            return true;
        }
        ++pos;
        return true;
    };
    auto glide = [&](Glide& out) {
        if (pos >= words.size() || !parseGlide(words[pos], out, false)) {
            error = "'" + key + "' needs a frequency in Hz, or two joined by '>'";
            return true;
        }
        ++pos;
        return true;
    };
    static const struct {
        const char* name;
        Wave wave;
    } waves[] = {{"sine", Wave::Sine},         {"square", Wave::Square}, {"saw", Wave::Saw},
                 {"triangle", Wave::Triangle}, {"noise", Wave::Noise},   {"crackle", Wave::Crackle}};
    for (const auto& w : waves) {
        if (key == w.name) {
            p.wave = w.wave;
            return true;
        }
    }
    double v = 0.0;
    if (key == "duty") return number(p.duty, 0.05, 0.95);
    if (key == "a") return number(p.attack, 0.0, 10.0);
    if (key == "d") return number(p.decay, 0.0, 10.0);
    if (key == "s") return number(p.sustain, 0.0, 1.0);
    if (key == "r") return number(p.release, 0.0, 10.0);
    if (key == "gain") return number(p.gain, 0.0, 4.0);
    if (key == "lp") return glide(p.lowpass);
    if (key == "hp") return glide(p.highpass);
    if (key == "bp") return glide(p.bandpass);
    if (key == "q") return number(p.resonance, 0.1, 20.0);
    if (key == "sweep") return number(p.sweepTime, 0.0, 10.0);
    if (key == "linear") {
        p.sweepLinear = true;
        return true;
    }
    if (key == "vib") {
        number(p.vibratoRate, 0.0, 40.0);
        // The second number is read only after a good first one, so the first message stands.
        if (error.empty()) number(p.vibratoDepth, 0.0, 12.0);
        return true;
    }
    if (key == "vibdelay") return number(p.vibratoDelay, 0.0, 10.0);
    if (key == "unison") {
        number(v, 1, 8);
        p.unison = int(v);
        return true;
    }
    if (key == "detune") return number(p.detune, 0.0, 100.0);
    if (key == "fm") {
        number(p.fmRatio, 0.0, 32.0);
        if (error.empty()) number(p.fmIndex, 0.0, 32.0);
        return true;
    }
    if (key == "drive") return number(p.drive, 0.0, 4.0);
    if (key == "pan") return number(p.pan, -1.0, 1.0);
    if (key == "seed") {
        number(v, 0, 1e9);
        p.seed = uint32_t(v);
        return true;
    }
    return false;
}

}  // namespace synth
