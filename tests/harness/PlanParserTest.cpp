// Plan lines as the parser reads them: every kind of step with what it becomes (its own frame
// limit included), and the bad lines with the file, the line and the reason the error names.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "PlanParser.h"
#include "support/TempDir.h"
#include "engine/input/Replay.h"

namespace {

namespace fs = std::filesystem;

// Turns each parsed plan step back into one line of text and compares it with the text a table
// expects, so a wrong field shows up as a readable difference. The step's text is built from its
// op name, then its target, then its condition if it has one, then its frame limit. Lines given as
// a string go through the parser's parse, while plans that include others are written to a
// temporary folder and go through load. For bad lines the whole error text is compared, with
// place, reason and offending line.
const char* opName(PlanOp op) {
    switch (op) {
        case PlanOp::Tap: return "tap";
        case PlanOp::TapAt: return "tap-at";
        case PlanOp::Press: return "press";
        case PlanOp::Release: return "release";
        case PlanOp::Walk: return "walk";
        case PlanOp::Climb: return "climb";
        case PlanOp::Jump: return "jump";
        case PlanOp::Kick: return "kick";
        case PlanOp::WaitFrames: return "wait-frames";
        case PlanOp::WaitUntil: return "wait-until";
        case PlanOp::Expect: return "expect";
        case PlanOp::Goto: return "goto";
        case PlanOp::Enter: return "enter";
        case PlanOp::Checkpoint: return "checkpoint";
    }
    // Reached only by a value outside the listed ops. With no default in the switch, a compiler
    // that warns about unhandled enum values can point at an op added later.
    return "?";
}

// The "not " goes in front of whatever follows, so a negated condition differs from the plain one
// in the text for every kind handled here.
std::string condText(const PlanCond& c) {
    std::string s = c.negate ? "not " : "";
    switch (c.kind) {
        case PlanCond::Standing: return s + "standing";
        case PlanCond::HasKey: return s + "key";
        case PlanCond::Frozen: return s + "frozen";
        case PlanCond::Playing: return s + "playing";
        case PlanCond::Scene: return s + "scene " + c.what;
        case PlanCond::Level: return s + "level " + c.what;
        case PlanCond::Compare: {
            char v[32];
            // %g leaves out trailing zeros, so 12 prints as "12" and 45.5 as "45.5", the way the
            // plan lines write them.
            std::snprintf(v, sizeof v, "%g", c.value);
            return s + c.what + " " + c.op + " " + v;
        }
    }
    return "?";
}

// One step in a line: what it does, what it goes for or waits on, and its frame limit.
std::string describe(const PlanStep& s) {
    // Each case below adds only what its op uses; the condition and the limit are added once at
    // the end for all ops.
    std::string out = opName(s.op);
    char buf[64];
    switch (s.op) {
        case PlanOp::Tap: out += " \"" + s.label + "\""; break;
        case PlanOp::TapAt:
            // Both coordinates go through %g: the line "tap 568 363.5" must come back as
            // "568,363.5", with the half pixel kept.
            std::snprintf(buf, sizeof buf, " %g,%g", s.point.x, s.point.y);
            out += buf;
            break;
        case PlanOp::Press:
        // The key is turned back into its name by the replay code, so the test checks names and
        // not key numbers.
        case PlanOp::Release: out += std::string(" ") + eng::Replay::keyName(s.key); break;
        case PlanOp::Walk:
        case PlanOp::Climb:
        // Only the sign of dir is shown. Left and up are -1, right and down are +1, and a jump
        // straight up is 0.
        case PlanOp::Jump: out += s.dir < 0 ? " -1" : s.dir > 0 ? " +1" : " 0"; break;
        case PlanOp::WaitFrames:
        // A checkpoint keeps its number of tries in the same field as a wait keeps its frames:
        // "checkpoint" alone gives 3, "checkpoint 0" gives 0.
        case PlanOp::Checkpoint: out += " " + std::to_string(s.frames); break;
        case PlanOp::Goto:
            switch (s.target) {
                // Column first, then row, so "goto col 9 row 15" must give 9,15 and swapped fields
                // would show.
                case PlanTarget::Cell: out += " cell " + std::to_string(s.col) + "," + std::to_string(s.row); break;
                case PlanTarget::Brother: out += " brother"; break;
                case PlanTarget::Brothers: out += " brothers"; break;
                case PlanTarget::Key: out += " key"; break;
                // The item is shown as the number the parser found for its word: "armor" must give
                // 8 and "klever" 7.
                case PlanTarget::Item: out += " item " + std::to_string(s.item); break;
                case PlanTarget::Locks: out += " locks"; break;
                case PlanTarget::Door: out += " door"; break;
                case PlanTarget::SkullDoor: out += " skull-door"; break;
            }
            break;
        // Kick and enter need no more than their name; wait-until and expect are told apart by the
        // condition added below.
        default: break;
    }
    // A climb may come with or without a condition, so "climb up" reads "climb -1 | 900" with no
    // middle part.
    if (s.hasCond) out += " | " + condText(s.cond);
    // The limit is printed even when the line has no "within", which is how the default of each op
    // gets checked: 240 for a jump, 900 for a climb, 5400 for a goto.
    return out + " | " + std::to_string(s.limit);
}

// Used only by the tests that need plan files on disk. GoogleTest builds a new fixture for each
// test, so the folder object is not shared between them.
struct Plans : ::testing::Test {
    test::TempDir dir{"plans"};
    void write(const std::string& name, const std::string& text) { dir.write(name, text); }
};

}  // namespace

// The table also holds second spellings that must give the same step: "throw" is a kick, "lock" is
// "locks", and "guardian at x" is "guardian". Spaces around a line must not matter.
TEST(PlanParser, EachKindOfStepReadsAsItsOpTargetConditionAndFrameLimit) {
    // clang-format off
    const std::pair<const char*, const char*> cases[] = {
        {R"(tap "Start")", R"(tap "Start" | 900)"},
        {R"(tap "Start" within 50)", R"(tap "Start" | 50)"},
        {"tap 568 363.5", "tap-at 568,363.5 | 600"},
        {"press Space", "press Space | 600"},
        {"release Left", "release Left | 600"},
        {"walk right until col > 12", "walk +1 | col > 12 | 1800"},
        {"  walk left until not standing within 40  ", "walk -1 | not standing | 40"},
        {"climb up", "climb -1 | 900"},
        {"climb down until row = 11", "climb +1 | row = 11 | 900"},
        {"jump", "jump 0 | 240"},
        {"jump left", "jump -1 | 240"},
        {"kick", "kick | 600"},
        {"throw", "kick | 600"},
        {"enter", "enter | 600"},
        {"wait frames 30", "wait-frames 30 | 600"},
        {"wait until scene Finish", "wait-until | scene Finish | 3600"},
        {"wait until level Lev2.tmx", "wait-until | level Lev2.tmx | 3600"},
        {"wait until not frozen within 10", "wait-until | not frozen | 10"},
        {"expect key", "expect | key | 600"},
        {"expect playing", "expect | playing | 600"},
        {"expect brothers >= 7", "expect | brothers >= 7 | 600"},
        {"expect life <= 45.5", "expect | life <= 45.5 | 600"},
        {"expect guardian at x < 300", "expect | guardian < 300 | 600"},
        {"expect guardian > 300", "expect | guardian > 300 | 600"},
        {"goto col 9 row 15", "goto cell 9,15 | 5400"},
        {"goto brother", "goto brother | 5400"},
        {"goto brothers within 9000", "goto brothers | 9000"},
        {"goto key", "goto key | 5400"},
        {"goto item armor", "goto item 8 | 5400"},
        {"goto item klever", "goto item 7 | 5400"},
        {"goto locks", "goto locks | 5400"},
        {"goto lock", "goto locks | 5400"},
        {"goto door", "goto door | 5400"},
        {"goto skull door", "goto skull-door | 5400"},
        {"checkpoint", "checkpoint 3 | 600"},
        {"checkpoint 0", "checkpoint 0 | 600"},
    };
    // clang-format on
    for (const auto& [line, want] : cases) {
        std::string error;
        auto steps = PlanParser::parse(line, "t.plan", &error);
        // Stops here if parsing failed, since the result is dereferenced below; the parser's own
        // error is printed with the line.
        ASSERT_TRUE(steps) << line << ": " << error;
        // Exactly one step per line, checked before front() is used, which needs a non-empty list.
        ASSERT_EQ(steps->size(), 1u) << line;
        EXPECT_EQ(describe(steps->front()), want) << line;
        // The place is the name handed to parse plus a line number that counts from 1.
        EXPECT_EQ(steps->front().where, "t.plan:1");
    }
}

TEST(PlanParser, ABadLineIsNamedWithItsFileLineAndWhy) {
    // clang-format off
    const std::pair<const char*, const char*> cases[] = {
        {"fly", "unknown step 'fly'"},
        {"tap Start", "tap takes \"Label\" or x y"},
        {"tap 10", "tap takes \"Label\" or x y"},
        {"press Nokey", "press takes a key name"},
        {"release", "release takes a key name"},
        {"walk up until x > 1", "expected 'walk left|right until CONDITION'"},
        {"walk right", "expected 'walk left|right until CONDITION'"},
        {"walk right until x 5", "expected 'x < N', '> N', '= N', '<= N' or '>= N'"},
        {"climb down until row 11", "expected 'row < N', '> N', '= N', '<= N' or '>= N'"},
        {"walk right until col > 3 and more", "unexpected words after the condition"},
        {"walk right until standing still", "unexpected words after the condition"},
        {"wait until weather", "unknown condition 'weather'"},
        {"wait until scene", "scene needs a name"},
        {"wait until not", "a condition is missing"},
        {"climb up until", "a condition is missing"},
        {"climb up while x > 3", "expected 'until'"},
        {"climb sideways", "expected 'climb up|down [until CONDITION]'"},
        {"jump high", "expected 'jump', 'jump left' or 'jump right'"},
        {"kick hard", "kick takes nothing"},
        {"enter now", "enter takes nothing"},
        {"checkpoint 21", "checkpoint takes the number of tries again after a game over (3 if none)"},
        {"wait frames -1", "expected 'wait frames N' or 'wait until CONDITION'"},
        {"wait 30", "expected 'wait frames N' or 'wait until CONDITION'"},
        {"walk right until x > 1 within 0", "within takes a number of frames"},
        {"goto item sword", "goto takes brother, brothers, key, item KIND, locks, door, skull door or col C row R"},
        {"goto col 0 row 3", "goto takes brother, brothers, key, item KIND, locks, door, skull door or col C row R"},
        {"include ../up.plan", "include takes the plain file name of a plan beside this one"},
        {"include missing.plan", "the plan missing.plan cannot be read"},
    };
    // clang-format on
    for (const auto& [line, why] : cases) {
        // After a comment and a blank line, and a good step: the bad line is the fourth.
        const std::string text = std::string("# a plan\n\nwait frames 1\r\n") + line + "\r\nfly too\n";
        std::string error;
        // The fifth line, "fly too", is bad as well. Getting the fourth line's error shows that
        // the first bad line is the one reported.
        EXPECT_FALSE(PlanParser::parse(text, "t.plan", &error)) << line;
        // The text uses \r\n here, but the line quoted in parentheses must end without the \r. The
        // comment and the blank line still count, which makes the number 4.
        EXPECT_EQ(error, std::string("t.plan:4: ") + why + " (" + line + ")");
    }
}

TEST_F(Plans, IncludedPlansAreReadFromBesideTheFileAndTheirErrorsNameTheirOwnLines) {
    write("part.plan", "# the part\nwait frames 2\n");
    write("main.plan", "wait frames 1\ninclude part.plan\nkick\n");
    std::string error;
    auto steps = PlanParser::load((dir / "main.plan").string(), &error);
    ASSERT_TRUE(steps) << error;
    // The include line adds no step of its own: the included plan's single wait takes its place
    // between the wait and the kick.
    ASSERT_EQ(steps->size(), 3u);
    // The file was opened by its full path, but the step's place carries only the file name.
    EXPECT_EQ((*steps)[0].where, "main.plan:1");
    EXPECT_EQ((*steps)[1].where, "part.plan:2");
    EXPECT_EQ((*steps)[1].frames, 2u);
    EXPECT_EQ((*steps)[2].where, "main.plan:3");

    write("part.plan", "wait frames 2\nfly\n");
    EXPECT_FALSE(PlanParser::load((dir / "main.plan").string(), &error));
    // The error names only the included file and its line; nothing about main.plan is put in
    // front.
    EXPECT_EQ(error, "part.plan:2: unknown step 'fly' (fly)");

    // A plan that includes itself stops at the depth limit, at its own line.
    write("loop.plan", "include loop.plan\n");
    EXPECT_FALSE(PlanParser::load((dir / "loop.plan").string(), &error));
    // However deep the nesting was when it stopped, the message appears once and is not wrapped
    // again by each outer level.
    EXPECT_EQ(error, "loop.plan:1: plans include each other too deeply (include loop.plan)");

    // For the first file there is no plan line to blame, so the error starts with the path as
    // given and has no line number.
    const std::string missing = (dir / "none.plan").string();
    EXPECT_FALSE(PlanParser::load(missing, &error));
    EXPECT_EQ(error, missing + ": cannot be read");
}
