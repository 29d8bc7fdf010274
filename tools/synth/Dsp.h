#pragma once
// The synthesiser's building blocks: one voice is an oscillator (or noise) with a pitch sweep and
// vibrato, shaped by an ADSR envelope and up to three state-variable filters. Effects and score
// instruments are both described by a Patch, so a sound tried as an effect plays the same in a tune.
#include <cstdint>
#include <string>
#include <vector>

namespace synth {

constexpr int kSampleRate = 44100;

enum class Wave { Sine, Square, Saw, Triangle, Noise, Crackle };

// A value that may glide from `from` to `to` over the voice ("988>1319" in the text files).
struct Glide {
    double from = 0.0;
    double to = 0.0;
    bool gliding() const { return to != from; }
};

struct Patch {
    Wave wave = Wave::Sine;
    double duty = 0.5;                                                  // square: share of the period spent high
    double attack = 0.002, decay = 0.1, sustain = 0.7, release = 0.05;  // seconds, sustain level 0..1
    double gain = 0.5;
    Glide lowpass, highpass, bandpass;                                 // Hz; 0 = off
    double resonance = 0.707;                                          // filter Q
    double sweepTime = -1.0;                                           // pitch glide time in s; < 0: the whole gate
    bool sweepLinear = false;                                          // pitch glides exponentially unless set
    double vibratoRate = 0.0, vibratoDepth = 0.0, vibratoDelay = 0.0;  // Hz, semitones, s
    int unison = 1;                                                    // detuned copies of the oscillator
    double detune = 0.0;                                               // cents between the outermost copies
    double fmRatio = 0.0, fmIndex = 0.0;  // sine modulator at ratio x pitch; index follows the envelope
    double drive = 0.0;                   // soft saturation, 0 = clean
    double pan = 0.0;                     // -1 left .. 1 right (music only)
    uint32_t seed = 1;                    // noise and crackle are repeatable per seed
};

// Mono voice: `gate` seconds held, then the release. Returns (gate + release) seconds of samples.
// `freq` is the pitch in Hz (for noise: the sample-and-hold rate, 0 = white; for crackle: pops/s).
std::vector<float> renderVoice(const Patch& patch, Glide freq, double gate, double velocity);

// Feedback echo in place: `time` s delay, `feedback` per repeat, `mix` of the wet signal.
void applyEcho(std::vector<float>& samples, int channels, double time, double feedback, double mix);

// Turns a stereo send into its room sound in place: parallel damped combs into all-passes, tuned a
// little apart for left and right. `decay` is the time to fall by 60 dB.
void applyReverb(std::vector<float>& stereo, double decay);

// Reads one patch setting ("a 0.01", "lp 800>200", ...) from the words at `pos`, advancing `pos`.
// Returns false if `key` is not a patch setting; sets `error` when the value is bad.
bool parsePatchKey(Patch& patch, const std::string& key, const std::vector<std::string>& words, size_t& pos,
                   std::string& error);

// "440", "a4", "c#5", "eb3" -> Hz. False for anything else.
bool parsePitch(const std::string& text, double& hz);
bool parseNumber(const std::string& text, double& value);
bool parseGlide(const std::string& text, Glide& glide, bool pitch);

}  // namespace synth
