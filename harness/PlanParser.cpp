/*
 * Turns plan text into a flat list of PlanStep, one for each line that is not blank, a comment or
 * an include. load() and parse() differ in where the text comes from; both hand it to
 * parseLines(), which cuts each line into words(), takes off a trailing frame limit and then
 * matches the first word. An included plan is read by the same method one level deeper and its
 * steps land in the same list, at the place of the include. Conditions go through parseCond(),
 * which must use up the line. The first line that does not fit ends the whole reading, and the
 * steps gathered so far are dropped.
 */
#include "PlanParser.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>

#include "items/Item.h"
#include "engine/input/Replay.h"

using namespace eng;

namespace {

// The outermost plan is at depth 0, so includes may nest eight deep. This is also what ends a plan
// that includes itself.
constexpr int kMaxIncludeDepth = 8;

// Splits at spaces and tabs, but a word that starts with a quote runs to the closing quote and
// keeps both marks. The line tap "New game" gives two words, tap and "New game", and the marks
// tell the tap step a label from a coordinate.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        if (line[i] == '"') {
            size_t end = line.find('"', i + 1);
            // A label left open takes the rest of the line. The index then ends one past the size,
            // which the loop's condition still handles.
            if (end == std::string::npos) end = line.size();
            out.push_back(line.substr(i, end - i + (end < line.size() ? 1 : 0)));
            i = end + 1;
        } else {
            size_t end = line.find_first_of(" \t", i);
            if (end == std::string::npos) end = line.size();
            out.push_back(line.substr(i, end - i));
            i = end;
        }
    }
    return out;
}

// The whole word must be a finite number: "12px", "inf" and a value too large for a double are
// refused. The out value may be overwritten even when the answer is false.
bool number(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end && *end == 0 && std::isfinite(out);
}

// A plan names the plans it includes by plain file name, beside itself.
bool plainName(const std::string& s) {
    // Slashes fall out by the character test below, and two dots in a row are refused anywhere, so
    // "a..b" fails too. The cast to unsigned char is needed because isalnum is undefined for
    // negative values.
    if (s.empty() || s.find("..") != std::string::npos) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) return false;
    return true;
}

// Reads the condition that starts at word `at` and must reach the end of the line. In "walk right
// until not col > 12" it starts at word 3, steps over "not" to word 4, and finds the operator at 5
// and the number at 6. On failure `why` holds the reason, without file or line.
bool parseCond(const std::vector<std::string>& w, size_t at, PlanCond& c, std::string& why) {
    c = {};
    if (at < w.size() && w[at] == "not") {
        c.negate = true;
        ++at;
    }
    if (at >= w.size()) {
        why = "a condition is missing";
        return false;
    }
    const std::string& a = w[at];
    // Checks that exactly n words remain, counted from `at` after any "not" has been stepped over.
    auto last = [&](size_t n) {
        if (w.size() != at + n) {
            why = "unexpected words after the condition";
            return false;
        }
        return true;
    };
    if (a == "standing") {
        c.kind = PlanCond::Standing;
        return last(1);
    }
    if (a == "key") {
        c.kind = PlanCond::HasKey;
        return last(1);
    }
    if (a == "frozen") {
        c.kind = PlanCond::Frozen;
        return last(1);
    }
    if (a == "playing") {
        c.kind = PlanCond::Playing;
        return last(1);
    }
    if (a == "scene" || a == "level") {
        if (at + 1 >= w.size()) {
            why = a + " needs a name";
            return false;
        }
        c.kind = a == "scene" ? PlanCond::Scene : PlanCond::Level;
        c.what = w[at + 1];
        return last(2);
    }
    static const std::set<std::string> quantities = {"x", "y", "col", "row", "brothers", "life", "guardian"};
    static const std::set<std::string> ops = {"<", ">", "=", "<=", ">="};
    if (quantities.count(a)) {
        // "guardian at x < 300" reads as well as "guardian < 300".
        size_t k = at + 1;
        // Skips the two optional words, so k stands on the operator in both spellings.
        if (a == "guardian" && k + 1 < w.size() && w[k] == "at" && w[k + 1] == "x") k += 2;
        if (k + 1 >= w.size() || !ops.count(w[k]) || !number(w[k + 1], c.value)) {
            why = "expected '" + a + " < N', '> N', '= N', '<= N' or '>= N'";
            return false;
        }
        c.kind = PlanCond::Compare;
        c.what = a;
        c.op = w[k];
        // The length is counted from k, so it covers the longer spelling: "expect guardian at x <
        // 300" has at 1 and k 4, which asks for five words out of the six.
        return last(k + 2 - at);
    }
    why = "unknown condition '" + a + "'";
    return false;
}

// The pick-ups a plan may go for by name.
int itemType(const std::string& name) {
    static const std::pair<const char*, int> kinds[] = {
        {"key", IT_KEY},         {"boots", IT_BOOTS}, {"helmet", IT_HELMET}, {"poison", IT_POISON},
        {"brother", IT_BROTHER}, {"knife", IT_KNIFE}, {"klever", IT_KLEVER}, {"armor", IT_ARMOR}};
    for (const auto& [n, t] : kinds)
        if (name == n) return t;
    // Callers take a negative answer as an unknown name.
    return -1;
}

// Takes off one pair of marks; a word without both comes back as it is.
std::string unquote(const std::string& s) {
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
    return s;
}

}  // namespace

// Appends to `out` as it goes, so after a false return the list may hold the steps before the bad
// line. `folder` stays the same through nested includes, while `name` changes to the included file
// so that errors point into it.
bool PlanParser::parseLines(const std::string& text, const std::string& name, const std::filesystem::path& folder,
                            int depth, std::vector<PlanStep>& out, std::string* error) {
    using Step = PlanStep;
    using Op = PlanOp;
    std::istringstream in(text);
    std::string line;
    int no = 0;
    while (std::getline(in, line)) {
        ++no;
        // The files are opened as binary, so a Windows line end leaves a carriage return here, and
        // it would stick to the last word and spoil a number or a keyword.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> w = words(line);
        // A # opens a comment at the start of a line only; after a step it is an ordinary word and
        // makes the step fail.
        if (w.empty() || w[0][0] == '#') continue;
        const std::string where = name + ":" + std::to_string(no);
        // Returns false in every case, so a caller can report and leave in one statement.
        auto bad = [&](const std::string& why) {
            if (error) *error = where + ": " + why + " (" + line + ")";
            return false;
        };
        Step s;
        s.where = where;
        s.text = line.substr(line.find_first_not_of(" \t"));
        // "... within N" gives the step its own frame limit.
        if (w.size() >= 3 && w[w.size() - 2] == "within") {
            double n = 0;
            // Zero is refused because a limit of 0 means that none was given, and the defaults
            // below would replace it.
            if (!number(w.back(), n) || n < 1) return bad("within takes a number of frames");
            s.limit = uint64_t(n);
            // The two words are cut off before the step is matched, so the counts below need not
            // know of them: "goto key within 900" goes on as "goto key" with a limit of 900.
            w.resize(w.size() - 2);
        }
        const std::string& op = w[0];
        std::string why;
        if (op == "include") {
            if (w.size() != 2 || !plainName(w[1]))
                return bad("include takes the plain file name of a plan beside this one");
            if (depth >= kMaxIncludeDepth) return bad("plans include each other too deeply");
            std::ifstream f(folder / w[1], std::ios::binary);
            if (!f) return bad("the plan " + w[1] + " cannot be read");
            std::stringstream ss;
            ss << f.rdbuf();
            // The inner call has already written the error with its own file and line, so it is
            // passed up unchanged.
            if (!parseLines(ss.str(), w[1], folder, depth + 1, out, error)) return false;
            // An include adds no step of its own.
            continue;
        } else if (op == "tap") {
            double x = 0, y = 0;
            if (w.size() == 2 && w[1].size() >= 2 && w[1].front() == '"') {
                s.op = Op::Tap;
                s.label = unquote(w[1]);
                // A label may take a while to appear, so this tap has a longer default than one at
                // a point, which gets the 600 at the end of the loop.
                s.limit = s.limit ? s.limit : 900;
            } else if (w.size() == 3 && number(w[1], x) && number(w[2], y)) {
                s.op = Op::TapAt;
                s.point = Vec2(float(x), float(y));
            } else {
                return bad("tap takes \"Label\" or x y");
            }
        } else if (op == "press" || op == "release") {
            if (w.size() != 2 || Replay::keyFromName(w[1]) == Key::Unknown) return bad(op + " takes a key name");
            s.op = op == "press" ? Op::Press : Op::Release;
            s.key = Replay::keyFromName(w[1]);
        } else if (op == "walk") {
            if (w.size() < 4 || (w[1] != "left" && w[1] != "right") || w[2] != "until")
                return bad("expected 'walk left|right until CONDITION'");
            s.op = Op::Walk;
            s.dir = w[1] == "left" ? -1 : 1;
            if (!parseCond(w, 3, s.cond, why)) return bad(why);
            s.hasCond = true;
            s.limit = s.limit ? s.limit : 1800;
        } else if (op == "climb") {
            if (w.size() < 2 || (w[1] != "up" && w[1] != "down"))
                return bad("expected 'climb up|down [until CONDITION]'");
            s.op = Op::Climb;
            s.dir = w[1] == "up" ? -1 : 1;
            if (w.size() > 2) {
                // If "until" is missing, parseCond() is not called and `why` stays empty, which
                // picks the message below.
                if (w[2] != "until" || !parseCond(w, 3, s.cond, why))
                    return bad(why.empty() ? "expected 'until'" : why);
                s.hasCond = true;
            }
            s.limit = s.limit ? s.limit : 900;
        } else if (op == "jump") {
            if (w.size() > 2 || (w.size() == 2 && w[1] != "left" && w[1] != "right"))
                return bad("expected 'jump', 'jump left' or 'jump right'");
            s.op = Op::Jump;
            s.dir = w.size() == 1 ? 0 : w[1] == "left" ? -1 : 1;
            s.limit = s.limit ? s.limit : 240;
        } else if (op == "kick" || op == "throw") {
            if (w.size() != 1) return bad(op + " takes nothing");
            s.op = Op::Kick;  // a knife in hand flies with the kick
        } else if (op == "checkpoint") {
            // The default stands when no number follows. The count travels in `frames`, and 0 is
            // allowed: then the first game over ends the plan.
            double n = 3;
            if (w.size() > 2 || (w.size() == 2 && (!number(w[1], n) || n < 0 || n > 20)))
                return bad("checkpoint takes the number of tries again after a game over (3 if none)");
            s.op = Op::Checkpoint;
            s.frames = uint64_t(n);
        } else if (op == "enter") {
            if (w.size() != 1) return bad("enter takes nothing");
            s.op = Op::Enter;
            s.limit = s.limit ? s.limit : 600;
        } else if (op == "wait") {
            double n = 0;
            if (w.size() == 3 && w[1] == "frames" && number(w[2], n) && n >= 0) {
                s.op = Op::WaitFrames;
                s.frames = uint64_t(n);
            } else if (w.size() >= 3 && w[1] == "until") {
                s.op = Op::WaitUntil;
                if (!parseCond(w, 2, s.cond, why)) return bad(why);
                s.hasCond = true;
                s.limit = s.limit ? s.limit : 3600;
            } else {
                return bad("expected 'wait frames N' or 'wait until CONDITION'");
            }
        } else if (op == "expect") {
            s.op = Op::Expect;
            if (!parseCond(w, 1, s.cond, why)) return bad(why);
            s.hasCond = true;
        } else if (op == "goto") {
            s.op = Op::Goto;
            s.limit = s.limit ? s.limit : 5400;
            double c = 0, r = 0;
            using T = PlanTarget;
            // "brother" ends with one found, while "brothers" makes the runner choose again after
            // each.
            if (w.size() == 2 && w[1] == "brother") s.target = T::Brother;
            else if (w.size() == 2 && w[1] == "brothers") s.target = T::Brothers;
            else if (w.size() == 3 && w[1] == "item" && itemType(w[2]) >= 0) {
                s.target = T::Item;
                s.item = itemType(w[2]);
            } else if (w.size() == 2 && w[1] == "key") s.target = T::Key;
            else if (w.size() == 2 && (w[1] == "locks" || w[1] == "lock")) s.target = T::Locks;
            else if (w.size() == 2 && w[1] == "door") s.target = T::Door;
            else if (w.size() == 3 && w[1] == "skull" && w[2] == "door") s.target = T::SkullDoor;
            else if (w.size() == 5 && w[1] == "col" && w[3] == "row" && number(w[2], c) && number(w[4], r) && c >= 1 &&
                     r >= 1) {
                // Only the lower bound can be checked here; the runner compares the cell with the
                // size of the map once a level is up.
                s.target = T::Cell;
                s.col = int(c);
                s.row = int(r);
            } else {
                return bad("goto takes brother, brothers, key, item KIND, locks, door, skull door or col C row R");
            }
        } else {
            return bad("unknown step '" + op + "'");
        }
        // Steps that set no default of their own get 600, though the runner does not apply it to
        // press, release, checkpoint, expect and wait frames.
        if (!s.limit) s.limit = 600;
        out.push_back(std::move(s));
    }
    return true;
}

// The folder comes from `name`, so "plans/a.txt" reads its includes from "plans" and keeps that
// full name in errors; load() uses the bare file name there.
std::optional<std::vector<PlanStep>> PlanParser::parse(const std::string& text, const std::string& name,
                                                       std::string* error) {
    std::vector<PlanStep> steps;
    if (!parseLines(text, name, std::filesystem::path(name).parent_path(), 0, steps, error)) return std::nullopt;
    return steps;
}

// An unreadable file is reported without a line number, since no line was reached.
std::optional<std::vector<PlanStep>> PlanParser::load(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = path + ": cannot be read";
        return std::nullopt;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    const std::filesystem::path p(path);
    std::vector<PlanStep> steps;
    if (!parseLines(ss.str(), p.filename().string(), p.parent_path(), 0, steps, error)) return std::nullopt;
    return steps;
}
