/*
 * Reads a text score and renders it to a stereo loop. Parser fills a Score line by line and checks
 * it, so that renderScore can look up patterns and parts without testing them again. Rendering
 * walks the song once per instrument, mixes its voices into a separate bus, adds echo, and sums
 * the buses into a dry mix and a reverb send. Instruments, drums and the bar length must be given
 * before the patterns that use them, while 'song' may stand anywhere outside a pattern.
 */
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>

#include "Dsp.h"
#include "Sound.h"

namespace synth {
namespace {

// Bounds memory: 600 s of stereo floats at 44100 Hz take about 212 MB per buffer, and several are
// held at once. The error text in renderScore spells the number out, so change both together.
constexpr double kMaxSongSeconds = 600.0;
constexpr double kTailSeconds = 8.0;  // release and echo tails rendered past the end, then folded onto the start

std::string num(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// A kit uses only the gain and pan of its patch, laid over those of each drum layer. Echo and
// reverb work as for other instruments, but gate has no effect on drums.
struct Instrument {
    Patch patch;
    double gate = 0.92;  // share of a note's length that the key is held
    double echoTime = 0, echoFeedback = 0, echoMix = 0;
    double reverb = 0;  // share sent to the room
    bool kit = false;
};

// One sound of a drum hit. Repeated 'drum' lines with the same name add layers, and a hit starts
// them all at the same moment.
struct DrumLayer {
    Patch patch;
    Glide freq{100, 100};
    double len = 0.05;
};

// beat counts from the start of the pattern, and several pitches or drums sound together. tie is
// only a parsing state: the next note is merged into this one, so no note of a finished pattern
// still has it set.
struct Note {
    double beat = 0, beats = 0, velocity = 0.8;
    std::vector<double> pitches;  // Hz; for drums unused
    std::vector<std::string> drums;
    bool tie = false;
};

struct Part {
    std::vector<Note> notes;
    double beats = 0;
    double length = 1.0;  // the last written note length, used by notes that give none
    int line = 0;
};

struct Score {
    double tempo = 120;
    int beatsPerBar = 4;
    double peak = 0.7;
    double room = 1.2;  // reverb decay, s
    std::map<std::string, Instrument> instruments;
    std::map<std::string, std::vector<DrumLayer>> drums;
    std::map<std::string, std::map<std::string, Part>> patterns;
    std::vector<std::vector<std::string>> song;  // each step: one pattern, or several played together
};

// Serves for one run over a fresh Score. It keeps references, so the score and the error string
// must outlive it, and after a failure the score may be left half filled.
class Parser {
public:
    Parser(const std::string& path, Score& score, std::string& error) : path_(path), s_(score), error_(error) {}

    bool run() {
        std::vector<std::string> lines;
        if (!readLines(path_, lines, error_)) return false;
        for (size_t i = 0; i < lines.size(); ++i) {
            line_ = int(i) + 1;
            auto words = splitWords(lines[i]);
            if (!words.empty() && !directive(words)) return false;
        }
        if (!pattern_.empty()) return fail("pattern '" + pattern_ + "' has no 'end'");
        if (s_.song.empty()) return fail("no 'song' line");
        // The names are checked only now, so 'song' may stand above the patterns it plays. line_
        // has reached the last line of the file, and errors from here on name that one.
        for (const auto& step : s_.song) {
            for (const auto& name : step)
                if (!s_.patterns.count(name)) return fail("the song names an unknown pattern '" + name + "'");
            // renderScore moves on by the length of step[0], so a longer partner would run into
            // the next step. The names had to be checked first: for an unknown one beatsOf would
            // insert an empty pattern and dereference its missing first part.
            for (const auto& name : step)
                if (std::fabs(beatsOf(name) - beatsOf(step[0])) > 1e-6)
                    return fail("patterns played together must be equally long: '" + step[0] + "' and '" + name + "'");
        }
        return true;
    }

private:
    double beatsOf(const std::string& pattern) { return s_.patterns[pattern].begin()->second.beats; }

    bool fail(const std::string& what) {
        error_ = path_ + ":" + std::to_string(line_) + ": " + what;
        return false;
    }

    bool number(const std::vector<std::string>& w, size_t i, double lo, double hi, double& out) {
        return i < w.size() && parseNumber(w[i], out) && out >= lo && out <= hi;
    }

    bool directive(const std::vector<std::string>& w) {
        const std::string& head = w[0];
        if (!pattern_.empty()) {
            if (head == "end") {
                // Cleared before the check, which therefore finds the pattern through lastName_.
                pattern_.clear();
                return checkPattern();
            }
            return partLine(w);
        }
        double v = 0;
        if (head == "tempo") {
            if (w.size() != 2 || !number(w, 1, 30, 300, s_.tempo))
                return fail("'tempo' needs beats per minute, 30 to 300");
        } else if (head == "beats") {
            if (w.size() != 2 || !number(w, 1, 1, 16, v)) return fail("'beats' needs beats per bar, 1 to 16");
            s_.beatsPerBar = int(v);
        } else if (head == "peak") {
            if (w.size() != 2 || !number(w, 1, 0.05, 0.95, s_.peak))
                return fail("'peak' needs a level from 0.05 to 0.95");
        } else if (head == "room") {
            if (w.size() != 2 || !number(w, 1, 0.1, 5, s_.room)) return fail("'room' needs a decay from 0.1 to 5 s");
        } else if (head == "instrument" || head == "kit") {
            if (w.size() < 2) return fail("'" + head + "' needs a name");
            if (s_.instruments.count(w[1])) return fail("instrument '" + w[1] + "' is defined twice");
            Instrument inst;
            inst.kit = head == "kit";
            // i steps over a key and then its values, so a branch that accepts a key must leave i
            // on the next one.
            for (size_t i = 2; i < w.size();) {
                const std::string key = w[i++];
                std::string bad;
                if (parsePatchKey(inst.patch, key, w, i, bad)) {
                    if (!bad.empty()) return fail(bad);
                } else if (key == "gate") {
                    if (!number(w, i++, 0.05, 1.0, inst.gate)) return fail("'gate' needs a share from 0.05 to 1");
                } else if (key == "reverb") {
                    if (!number(w, i++, 0, 1, inst.reverb)) return fail("'reverb' needs a send from 0 to 1");
                } else if (key == "echo") {
                    if (!number(w, i, 0.01, 2.0, inst.echoTime) || !number(w, i + 1, 0, 0.9, inst.echoFeedback) ||
                        !number(w, i + 2, 0, 1, inst.echoMix))
                        return fail("'echo' needs a delay in s, a feedback up to 0.9 and a mix");
                    i += 3;
                } else {
                    return fail("unknown setting '" + key + "'");
                }
            }
            s_.instruments[w[1]] = inst;
        } else if (head == "drum") {
            // These characters are marks in part lines and 'r' is a rest, so such a name could be
            // misread there.
            if (w.size() < 2 || w[1] == "r" || w[1].find_first_of("+/.~!?()|") != std::string::npos)
                return fail("'drum' needs a hit name without + / . ~ ! ? ( ) |");
            DrumLayer layer;
            layer.len = -1;  // held for attack + decay unless given
            layer.patch.seed = uint32_t(s_.drums[w[1]].size() + 7 * s_.drums.size() + 1);
            for (size_t i = 2; i < w.size();) {
                const std::string key = w[i++];
                std::string bad;
                if (parsePatchKey(layer.patch, key, w, i, bad)) {
                    if (!bad.empty()) return fail(bad);
                } else if (key == "freq") {
                    if (i >= w.size() || !parseGlide(w[i++], layer.freq, true)) return fail("bad pitch for 'freq'");
                } else if (key == "len") {
                    if (!number(w, i++, 0, 5, layer.len)) return fail("'len' needs seconds from 0 to 5");
                } else {
                    return fail("unknown setting '" + key + "'");
                }
            }
            // Filled in after the loop because attack and decay may come late on the line. 'len 0'
            // is kept, as only the negative start value counts as not given.
            if (layer.len < 0) layer.len = layer.patch.attack + layer.patch.decay;
            s_.drums[w[1]].push_back(layer);
        } else if (head == "pattern") {
            if (w.size() != 2) return fail("'pattern' needs one name");
            if (s_.patterns.count(w[1])) return fail("pattern '" + w[1] + "' is defined twice");
            pattern_ = lastName_ = w[1];
            s_.patterns[pattern_];
        } else if (head == "song") {
            // "verse+harmony" plays both patterns at once.
            for (size_t i = 1; i < w.size(); ++i) {
                std::vector<std::string> step;
                // The <= lets a trailing '+' produce an empty name instead of being silently
                // dropped.
                for (size_t start = 0; start <= w[i].size();) {
                    size_t plus = w[i].find('+', start);
                    step.push_back(w[i].substr(start, plus == std::string::npos ? std::string::npos : plus - start));
                    if (plus == std::string::npos) break;
                    start = plus + 1;
                }
                s_.song.push_back(step);
            }
        } else {
            return fail("unknown line '" + head + "'");
        }
        return true;
    }

    // Splits "(a4/8" and "c5)x4" into the group marks and the notes.
    static std::vector<std::string> tokens(const std::vector<std::string>& w) {
        std::vector<std::string> out;
        for (size_t i = 1; i < w.size(); ++i) {
            std::string t = w[i];
            while (!t.empty() && t[0] == '(') {
                out.push_back("(");
                t.erase(0, 1);
            }
            std::string close;
            size_t paren = t.find(')');
            if (paren != std::string::npos) {
                close = t.substr(paren);
                t.erase(paren);
            }
            if (!t.empty()) out.push_back(t);
            if (!close.empty()) out.push_back(close);
        }
        return out;
    }

    // Expands ( ... )xN groups, innermost first.
    bool expand(std::vector<std::string>& t) {
        // Each pass replaces one group. open holds the last '(' before the first ')', which makes
        // that group an innermost one: ( a ( b )x2 )x3 becomes ( a b b )x3 and then nine notes.
        // The limit on passes counts every group of the line, nested or side by side.
        for (int guard = 0; guard < 1000; ++guard) {
            size_t open = std::string::npos, close = std::string::npos;
            for (size_t i = 0; i < t.size(); ++i) {
                if (t[i] == "(") open = i;
                else if (t[i][0] == ')') {
                    close = i;
                    break;
                }
            }
            if (open == std::string::npos && close == std::string::npos) return true;
            if (open == std::string::npos || close == std::string::npos || open > close) return fail("unbalanced ( )");
            double times = 0;
            const std::string n = t[close].substr(1);
            if (n.size() < 2 || (n[0] != 'x' && n[0] != '*') || !parseNumber(n.substr(1), times) || times < 1 ||
                times > 64 || times != std::floor(times))
                return fail("a group must end with )xN, N from 1 to 64");
            std::vector<std::string> body(t.begin() + long(open) + 1, t.begin() + long(close));
            std::vector<std::string> rep;
            for (int k = 0; k < int(times); ++k) rep.insert(rep.end(), body.begin(), body.end());
            t.erase(t.begin() + long(open), t.begin() + long(close) + 1);
            t.insert(t.begin() + long(open), rep.begin(), rep.end());
            // Tested after each pass because nesting multiplies: three groups of 64 around a
            // single note would give 262144 tokens.
            if (t.size() > 100000) return fail("the groups repeat too much");
        }
        return fail("groups nested too deep");
    }

    // "lead,flute | ..." plays the same notes on both instruments.
    bool partLine(const std::vector<std::string>& w) {
        size_t start = 0;
        while (start <= w[0].size()) {
            size_t comma = w[0].find(',', start);
            if (!partLineFor(w[0].substr(start, comma == std::string::npos ? std::string::npos : comma - start), w))
                return false;
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        return true;
    }

    bool partLineFor(const std::string& name, const std::vector<std::string>& w) {
        auto inst = s_.instruments.find(name);
        if (inst == s_.instruments.end()) return fail("unknown instrument '" + name + "'");
        const bool kit = inst->second.kit;
        // Creates the part on first use. Later lines for the same instrument carry on at
        // part.beats and with the last length.
        Part& part = s_.patterns[pattern_][name];
        if (part.line == 0) part.line = line_;
        std::vector<std::string> t = tokens(w);
        if (!expand(t)) return false;
        double barStart = part.beats;
        for (const std::string& tok : t) {
            if (tok == "|") {
                // With 4 beats per bar, 'c4/4 d4 e4 |' is refused at 3. Zero beats pass, so a line
                // can open with '|'. Beats after the last '|' are left to the check of the whole
                // pattern.
                if (std::fabs(part.beats - barStart - s_.beatsPerBar) > 1e-6 && part.beats != barStart)
                    return fail(w[0] + ": a bar lasts " + num(part.beats - barStart) + " beats, not " +
                                num(s_.beatsPerBar));
                barStart = part.beats;
                continue;
            }
            Note note;
            if (!note_(tok, kit, part.length, note)) return false;
            note.beat = part.beats;
            part.beats += note.beats;
            // A tie lengthens the stored note instead of starting a new one: 'c4/2~ c4/4' becomes
            // one note of 3 beats. It reaches across bars and lines, and copying the new note's
            // tie lets a chain go on.
            if (!part.notes.empty() && part.notes.back().tie) {
                Note& prev = part.notes.back();
                if (prev.pitches != note.pitches)
                    return fail(w[0] + ": '~' ties notes of different pitch at '" + tok + "'");
                prev.beats += note.beats;
                prev.tie = note.tie;
                continue;
            }
            if (!note.pitches.empty() || !note.drums.empty() || note.tie) part.notes.push_back(note);
        }
        return true;
    }

    // Marks are taken off from the end, so they must be written in the order length, dot, tie,
    // loudness. 'a4/8.~?' gives velocity 0.45, a tie and 0.5 * 1.5 = 0.75 beats.
    bool note_(std::string tok, bool kit, double& length, Note& note) {
        const std::string original = tok;
        if (tok.back() == '!') {
            note.velocity = 1.0;
            tok.pop_back();
        } else if (tok.back() == '?') {
            note.velocity = 0.45;
            tok.pop_back();
        }
        if (!tok.empty() && tok.back() == '~') {
            note.tie = true;
            tok.pop_back();
        }
        bool dotted = false;
        if (tok.size() > 1 && tok.back() == '.') {
            dotted = true;
            tok.pop_back();
        }
        size_t slash = tok.find('/');
        if (slash != std::string::npos) {
            double den = 0;
            if (!parseNumber(tok.substr(slash + 1), den) || den < 1 || den > 64 || den != std::floor(den))
                return fail("bad length in '" + original + "' (use /1 /2 /4 /8 /16, /3 /6 /12 for triplets)");
            // This writes to the part's own length, so a following note without '/' inherits it,
            // but not the dot. A quarter note is one beat: /8 gives 0.5 and /12 a third.
            length = 4.0 / den;
            tok.erase(slash);
        }
        note.beats = length * (dotted ? 1.5 : 1.0);
        if (tok == "r" || tok == ".") return true;
        size_t start = 0;
        while (start <= tok.size()) {
            size_t plus = tok.find('+', start);
            std::string one = tok.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
            if (kit) {
                if (!s_.drums.count(one)) return fail("unknown drum hit '" + one + "' in '" + original + "'");
                note.drums.push_back(one);
            } else {
                double hz = 0;
                if (!parsePitch(one, hz) || std::isdigit(static_cast<unsigned char>(one[0])))
                    return fail("bad note '" + one + "' in '" + original + "'");
                note.pitches.push_back(hz);
            }
            if (plus == std::string::npos) break;
            start = plus + 1;
        }
        return true;
    }

    // Runs at 'end'. The longest part sets the length and the others must fill theirs with rests.
    // Thirds of a beat do not add up exactly, hence the tolerances. In bars of 4, 8 beats pass,
    // while 9 make 2.25 bars and fail.
    bool checkPattern() {
        auto& parts = s_.patterns[lastName_];
        double beats = 0;
        for (auto& [name, part] : parts) beats = std::max(beats, part.beats);
        if (beats <= 0) return fail("an empty pattern");
        const double bars = beats / s_.beatsPerBar;
        if (std::fabs(bars - std::round(bars)) > 1e-6)
            return fail("the pattern lasts " + num(beats) + " beats, not whole bars");
        for (auto& [name, part] : parts) {
            if (std::fabs(part.beats - beats) > 1e-6) {
                line_ = part.line;
                return fail("part '" + name + "' lasts " + num(part.beats) + " beats, the pattern " + num(beats));
            }
            if (!part.notes.empty() && part.notes.back().tie) return fail("part '" + name + "' ends on a tie");
        }
        return true;
    }

    std::string path_;
    Score& s_;
    std::string& error_;
    std::string pattern_, lastName_;
    int line_ = 0;
};

// Constant-power panning: pan -1 to 1 becomes an angle of 0 to 90 degrees, so the squares of both
// gains add up to 2. The centre gets 1.0 on each side, hard left about 1.41 and 0. frame counts
// stereo pairs, and samples past the end of the buffer are dropped.
void addPanned(std::vector<float>& stereo, size_t frame, const std::vector<float>& mono, double pan) {
    const double angle = (pan + 1.0) * 0.25 * 3.14159265358979323846;
    const float l = float(std::cos(angle) * std::sqrt(2.0)), r = float(std::sin(angle) * std::sqrt(2.0));
    for (size_t i = 0; i < mono.size(); ++i) {
        size_t at = (frame + i) * 2;
        if (at + 1 >= stereo.size()) break;
        stereo[at] += mono[i] * l;
        stereo[at + 1] += mono[i] * r;
    }
}

}  // namespace

bool renderScore(const std::string& path, Rendered& out, std::string& error) {
    out = {};
    Score score;
    Parser parser(path, score, error);
    if (!parser.run()) return false;

    const double secondsPerBeat = 60.0 / score.tempo;
    double songBeats = 0;
    auto stepBeats = [&](const std::vector<std::string>& step) {
        return score.patterns[step[0]].begin()->second.beats;
    };
    for (const auto& step : score.song) songBeats += stepBeats(step);
    const double songSeconds = songBeats * secondsPerBeat;
    if (songSeconds > kMaxSongSeconds) {
        error = path + ": the song lasts " + num(songSeconds) + " s, more than 600";
        return false;
    }
    const size_t frames = size_t(std::llround(songSeconds * kSampleRate));
    const size_t tail = size_t(kTailSeconds * kSampleRate);
    std::vector<float> master((frames + tail) * 2, 0.0f), room(master.size(), 0.0f);
    // Rounds from the absolute beat, so errors do not add up. At tempo 130 and 44100 Hz a beat is
    // 20353.85 frames: beat 100 lands on 2035385, where adding a rounded 20354 each time would
    // reach 2035400.
    auto frameAt = [&](double beat) { return size_t(std::llround(beat * secondsPerBeat * kSampleRate)); };

    for (const auto& [instName, inst] : score.instruments) {
        // Echo and reverb send differ between instruments, so each gets its own bus. The tail is
        // included to leave room for late releases and echoes.
        std::vector<float> bus((frames + tail) * 2, 0.0f);
        uint32_t hit = 0;
        auto play = [&](const Part& part, double startBeat) {
            for (const Note& note : part.notes) {
                const size_t at = frameAt(startBeat + note.beat);
                const double seconds = note.beats * secondsPerBeat;
                for (double hz : note.pitches) {
                    // The key is released before the note's time is up: one beat at tempo 120
                    // lasts 0.5 s and is held for 0.46 s with the default gate.
                    auto voice = renderVoice(inst.patch, Glide{hz, hz}, seconds * inst.gate, note.velocity);
                    addPanned(bus, at, voice, inst.patch.pan);
                }
                for (const std::string& drum : note.drums) {
                    // Taken by value, since seed and gain are changed for this hit and must not
                    // build up in the score.
                    for (DrumLayer layer : score.drums[drum]) {
                        layer.patch.seed += 977u * ++hit;  // each hit a little different, the same on every build
                        layer.patch.gain *= inst.patch.gain;
                        auto voice = renderVoice(layer.patch, layer.freq, layer.len, note.velocity);
                        addPanned(bus, at, voice, inst.patch.pan + layer.patch.pan);
                    }
                }
            }
        };
        double songBeat = 0;
        for (const auto& step : score.song) {
            for (const auto& name : step) {
                const auto& pattern = score.patterns[name];
                auto part = pattern.find(instName);
                if (part != pattern.end()) play(part->second, songBeat);
            }
            songBeat += stepBeats(step);
        }
        // Applied before the sums below, so the echoes reach the reverb too.
        if (inst.echoMix > 0) applyEcho(bus, 2, inst.echoTime, inst.echoFeedback, inst.echoMix);
        for (size_t i = 0; i < master.size(); ++i) {
            master[i] += bus[i];
            room[i] += bus[i] * float(inst.reverb);
        }
    }
    applyReverb(room, score.room);
    for (size_t i = 0; i < master.size(); ++i) master[i] += room[i];

    // What rings on past the end is what the loop's start hears on every pass after the first.
    std::vector<float> loop(master.begin(), master.begin() + long(frames * 2));
    // The modulo lets a tail longer than the song wrap repeatedly: over a 2 s loop, 8 s go round
    // four times. frames * 2 is even, so left stays left. It cannot be zero, because a song has at
    // least one bar of at least one beat, which is 0.2 s at tempo 300.
    for (size_t i = frames * 2; i < master.size(); ++i) loop[i % (frames * 2)] += master[i];
    // Comes after the folding, which can raise the level. A song of nothing but rests is turned
    // away here.
    if (normalise(loop, float(score.peak)) == 0.0f) {
        error = path + ": the song makes no sound";
        return false;
    }
    out.samples = std::move(loop);
    out.channels = 2;
    return true;
}

}  // namespace synth
