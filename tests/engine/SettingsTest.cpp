// The settings store: typed values, exact floats, durability of every flush, damaged files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>

#include "support/TempDir.h"
#include "engine/core/Settings.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {
// Checks the settings store against real files: round trips, saves in the background, damaged or
// odd files and killed writers. The fixture points the one shared store at a file in its own
// temporary directory. close() makes the next read load from disk, so a test puts bytes in place,
// closes and then reads; that read also does any repair. flush() saves before it returns, while
// flushBehind() leaves the save to a writer that waitForWrites() waits for. A file that can't be
// taken as it is gets kept beside the original as ".bad".
struct Settings : ::testing::Test {
    // Must be declared before file, which is built from it: members are initialised in order of
    // declaration.
    test::TempDir dir{"settings"};
    std::string file = (dir / "settings.txt").string();
    SettingsStore& store = SettingsStore::instance();
    void SetUp() override { store.setFilePath(file); }
    void TearDown() override { store.setFilePath(""); }
    void writeFile(const std::string& text) { dir.write("settings.txt", text); }
};
}  // namespace

TEST_F(Settings, TypedValuesRoundTripThroughTheFile) {
    // Nothing has been saved yet, so each getter gives back the default it was passed.
    EXPECT_EQ(store.getInt("coins", 0), 0);
    EXPECT_FLOAT_EQ(store.getFloat("MusicVolume", 0.2f), 0.2f);
    EXPECT_TRUE(store.getBool("isMusic", true));
    EXPECT_EQ(store.getString("name", "x"), "x");

    // Values that a careless text form would change: fractions with no exact binary form, one
    // below the smallest normal float, the largest finite float, and negative zero.
    const float awkward[] = {0.2f, 0.1f + 0.2f, 1.f / 3.f, 1e-38f, 3.4028235e38f, -0.f};
    store.setInt("coins", -12345);
    store.setBool("Lev1.tmx", true);
    // Quotes, equals sign, backslash and line break all mean something in the file's own syntax,
    // so they must be escaped on writing and restored on reading.
    store.setString("odd \"key\" = x", "line\nwith \\ and \"quotes\"");
    for (size_t i = 0; i < std::size(awkward); ++i) store.setFloat("f" + std::to_string(i), awkward[i]);
    ASSERT_TRUE(store.flush());

    store.close();  // read back from disk
    EXPECT_EQ(store.getInt("coins", 0), -12345);
    EXPECT_TRUE(store.getBool("Lev1.tmx", false));
    EXPECT_FALSE(store.getBool("lev1.tmx", false));  // keys are case-sensitive
    EXPECT_EQ(store.getString("odd \"key\" = x"), "line\nwith \\ and \"quotes\"");
    for (size_t i = 0; i < std::size(awkward); ++i) {
        // The default 99 is none of the values, so a lost key can't pass. The bytes are compared
        // because == takes -0 and 0 as equal.
        float back = store.getFloat("f" + std::to_string(i), 99.f);
        EXPECT_EQ(std::memcmp(&back, &awkward[i], sizeof back), 0) << i;  // bit for bit
    }
    // A file the store wrote itself must not be taken for damaged when it is read back.
    EXPECT_FALSE(fs::exists(file + ".bad"));
}

TEST_F(Settings, SavesMadeBehindTheGameReachTheFileInOrder) {
    // Reads the file directly, past the values the store holds in memory. It also demands a file
    // that parses as whole, and gives -1 if coins isn't in it.
    auto onDisk = [&] {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        std::map<std::string, SettingsStore::Value, std::less<>> values;
        EXPECT_TRUE(SettingsStore::parse(text.str(), values)) << text.str();
        return values.count("coins") ? std::get<int>(values.at("coins")) : -1;
    };
    // A coin a frame, faster than the disk: the file ends with the last.
    for (int coins = 1; coins <= 200; ++coins) {
        store.setInt("coins", coins);
        store.flushBehind();
    }
    // Until this returns, the file may still hold an earlier count.
    SettingsStore::waitForWrites();
    EXPECT_EQ(onDisk(), 200);
    // A save made at once is never overtaken by an older one made behind.
    store.setInt("coins", 201);
    // 201 may still be waiting for the writer when 202 is saved directly. The file is checked
    // twice, right after flush() and once the writer is done, so a late 201 would show.
    store.flushBehind();
    store.setInt("coins", 202);
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(onDisk(), 202);
    SettingsStore::waitForWrites();
    EXPECT_EQ(onDisk(), 202);
    // Reopened, the store reads what was saved last, whether or not the writer was done.
    store.setInt("coins", 203);
    store.flushBehind();
    store.close();
    // There is no wait before close(), so the store itself must see to it that the pending 203 is
    // what it reads.
    EXPECT_EQ(store.getInt("coins"), 203);
}

TEST_F(Settings, AProgramEndingStraightAfterASaveMadeBehindLeavesItOnDisk) {
    // The child starts afresh (no writer thread copied half-way from this process), so it runs
    // this test from its start: the file is the parent's, handed down in the environment.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ::setenv("TK_TEST_SETTINGS_FILE", file.c_str(), 0);
    // The child runs this test from the top with a temporary directory of its own. The variable is
    // set without overwriting, so the inherited value wins and both processes use the parent's
    // file.
    const std::string shared = std::getenv("TK_TEST_SETTINGS_FILE");
    // The child leaves through std::exit straight after flushBehind(), with no wait, so the
    // pending save must be finished while the program shuts down.
    EXPECT_EXIT(
        {
            store.setFilePath(shared);
            store.setInt("coins", 204);
            store.flushBehind();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    ::unsetenv("TK_TEST_SETTINGS_FILE");
    // The child wrote the file from another process, so the parent must load it afresh.
    store.close();
    EXPECT_EQ(store.getInt("coins"), 204);
}

TEST_F(Settings, AValueOfAnotherTypeReadsAsTheDefaultAndTheFileIsKeptAside) {
    // Each key has a type other than the one it is asked for below. The end mark is there, so the
    // file itself is whole.
    const std::string text =
        "# settings\nstring \"coins\" = \"many\"\nint \"vol\" = 1\nfloat \"gems\" = 1234\nfloat \"half\" = 2.5\n# "
        "end\n";
    writeFile(text);
    store.close();
    EXPECT_FLOAT_EQ(store.getFloat("vol", 0.5f), 1.f);  // a whole number is still a number
    EXPECT_EQ(store.getInt("gems", 0), 1234);           // either way round
    // Reading through another type is no damage, so no copy is made yet.
    EXPECT_FALSE(fs::exists(file + ".bad"));
    EXPECT_EQ(store.getInt("coins", 7), 7);
    // 2.5 has no exact whole number, so the default comes back instead of a rounded 2 or 3.
    EXPECT_EQ(store.getInt("half", 7), 7);
    EXPECT_TRUE(store.getBool("vol", true));
    // The next write of such a key replaces it: the file as it was is kept beside it first.
    store.setInt("coins", 5);
    ASSERT_TRUE(store.flush());
    std::ifstream bad(file + ".bad", std::ios::binary);
    // The copy must match byte for byte, so the "many" that coins held before can still be found.
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(bad)), {}), text);
}

TEST_F(Settings, ADamagedFileIsMovedAsideAndItsReadableValuesKept) {
    struct Case {
        const char* what;
        std::string text;
        int coins;  // expected after loading
        bool isMusic;
    };
    // clang-format off
    const Case cases[] = {
        {"cut off before the end marker", "# settings\nint \"coins\" = 40\nbool \"isMusic\" = fal", 40, true},
        {"garbage line", "# settings\nint \"coins\" = 41\n\x01\x02garbage\nbool \"isMusic\" = false\n# end\n", 41, false},
        {"bad number", "# settings\nint \"coins\" = 4x2\nbool \"isMusic\" = false\n# end\n", 0, false},
        {"binary noise", std::string("\0\xff\xfe\x80zz", 6), 0, true},
        {"empty file", "", 0, true},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Removes the copy left by the previous case, so the one found below was made by this
        // case.
        fs::remove(file + ".bad");
        writeFile(c.text);
        store.close();
        // This first read loads and repairs the file. An unreadable line costs only its own value:
        // "4x2" gives the default 0, not 4, while isMusic on the line after it still reads as
        // false.
        EXPECT_EQ(store.getInt("coins", 0), c.coins) << c.what;
        // The line cut off at "fal" doesn't count as false; the default true is used.
        EXPECT_EQ(store.getBool("isMusic", true), c.isMusic) << c.what;
        EXPECT_TRUE(fs::exists(file + ".bad")) << c.what;
        std::ifstream bad(file + ".bad", std::ios::binary);
        std::string kept((std::istreambuf_iterator<char>(bad)), {});
        EXPECT_EQ(kept, c.text) << c.what << ": the damaged copy keeps the original bytes";
        // What could be read is on disk again at once, before any write of the game's.
        store.close();
        // Loads once more without any save by the test, so these values come from what the repair
        // wrote.
        EXPECT_EQ(store.getInt("coins", 0), c.coins) << c.what << ": after a restart";
        EXPECT_EQ(store.getBool("isMusic", true), c.isMusic) << c.what << ": after a restart";
        // The next write produces a whole file again.
        store.setInt("coins", 5);
        ASSERT_TRUE(store.flush());
        store.close();
        EXPECT_EQ(store.getInt("coins", 0), 5) << c.what;
    }
}

TEST_F(Settings, AProcessKilledWhileWritingLeavesTheOldOrTheNewFile) {
    // Puts a whole file in place first, so even a child killed before its first save leaves
    // something that parses.
    store.setInt("coins", 0);
    ASSERT_TRUE(store.flush());
    // A fixed seed repeats the same series of delays, from 2 to about 22 ms, so the kills fall at
    // varied points of the child's work.
    std::mt19937 rng(1234);
    for (int round = 0; round < 25; ++round) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            SettingsStore& s = SettingsStore::instance();
            // Drops the values copied by the fork, so the child goes on from the count the last
            // killed writer left on disk.
            s.close();
            int coins = s.getInt("coins", -1);
            for (int i = 0; i < 100000; ++i) {
                s.setInt("coins", ++coins);
                // Twenty strings of 200 characters add some 4000 bytes to each save, which widens
                // the time in which a kill can hit a write.
                for (int k = 0; k < 20; ++k) s.setString("pad" + std::to_string(k), std::string(200, char('a' + k)));
                s.flush();
            }
            ::_exit(0);
        }
        ::usleep(2000 + rng() % 20000);
        ::kill(pid, SIGKILL);
        // The child is waited for before the file is opened, so nobody is writing while it is
        // read.
        int status = 0;
        ::waitpid(pid, &status, 0);

        // Read directly and not through the store, whose repair on loading would hide a broken
        // file.
        std::ifstream in(file, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        std::map<std::string, SettingsStore::Value, std::less<>> values;
        ASSERT_TRUE(SettingsStore::parse(text, values)) << "round " << round << " left a broken file";
    }
    store.close();
    // The parent saved 0, so a higher number proves that at least one child completed a save
    // before it was killed.
    EXPECT_GT(store.getInt("coins", 0), 0);
    EXPECT_FALSE(fs::exists(file + ".bad"));
    // The temporary files of killed writers are gone at the next start.
    for (const auto& e : fs::directory_iterator(dir.path())) EXPECT_EQ(e.path().filename(), "settings.txt");
}

TEST_F(Settings, AMissingFileIsRecoveredFromWhatAKilledRepairOrSaveLeft) {
    // Three kinds of leftover: a whole file with its end mark, a damaged one whose complete lines
    // still count, and a cut one whose 9 might be the start of a longer number.
    const std::string whole = "# settings\nbool \"Lev1.tmx\" = true\nint \"coins\" = 1234\n# end\n";
    const std::string damaged = "# settings\nbool \"Lev1.tmx\" = true\nint \"coins\" = 77\nbool \"isHel";
    const std::string cut = "# settings\nint \"coins\" = 9";
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;  // name beside settings.txt, bytes
        int coins;
        // Also tells whether anything could be recovered, because Lev1.tmx is true in both usable
        // texts.
        bool lev1;
    };
    // clang-format off
    const Case cases[] = {
        {"a complete temporary file", {{".tmp-aaaaaa", whole}}, 1234, true},
        {"the damaged copy alone", {{".bad", damaged}}, 77, true},
        {"both: the repaired file is newer", {{".bad", damaged}, {".tmp-bbbbbb", whole}}, 1234, true},
        {"a cut-off temporary file is no settings", {{".tmp-cccccc", cut}}, 0, false},
        {"a cut-off temporary file beside the copy", {{".tmp-dddddd", cut}, {".bad", damaged}}, 77, true},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Empties the directory, so settings.txt itself is missing and only this case's leftovers
        // are there to load from.
        for (const auto& e : fs::directory_iterator(dir.path())) fs::remove(e.path());
        for (const auto& [suffix, bytes] : c.files) dir.write("settings.txt" + suffix, bytes);
        store.close();
        // A complete temporary file beats the damaged copy, 1234 over 77. A cut-off one is ignored
        // even when it is alone, so its 9 never appears and the default 0 does.
        EXPECT_EQ(store.getInt("coins", 0), c.coins) << c.what;
        EXPECT_EQ(store.getBool("Lev1.tmx", false), c.lev1) << c.what;
        // Recovered for good: on disk again, the temporary files gone, the damaged copy kept.
        for (const auto& e : fs::directory_iterator(dir.path()))
            EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << c.what;
        // Where nothing was recovered, loading must not create a settings file either.
        EXPECT_EQ(fs::exists(file), c.lev1) << c.what;
        store.close();
        // This load finds the recovered settings.txt, or still nothing, and must give the same
        // answer as the first.
        EXPECT_EQ(store.getInt("coins", 0), c.coins) << c.what << ": after a restart";
        for (const auto& [suffix, bytes] : c.files)
            if (suffix == ".bad") EXPECT_TRUE(fs::exists(file + ".bad")) << c.what;
    }
}

TEST_F(Settings, OnlyAPlainFileOfSensibleSizeIsRead) {
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    // Reading the device to its end would never finish, and opening a pipe to read normally waits
    // for a writer. The large file is well formed and says 5, so the default 3 shows that its size
    // alone rules it out.
    const Case cases[] = {
        {"a link to an endless device", [&] { fs::create_symlink("/dev/zero", file); }},
        {"a pipe nobody writes", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
        {"a file of 2 MiB",
         [&] { writeFile("# settings\nint \"coins\" = 5\n" + std::string(2 << 20, '#') + "\n# end\n"); }},
    };
    for (const Case& c : cases) {
        for (const auto& e : fs::directory_iterator(dir.path())) fs::remove(e.path());
        c.make();
        store.close();
        EXPECT_EQ(store.getInt("coins", 3), 3) << c.what;
        // Kept aside as it is, and a plain file written in its place.
        EXPECT_TRUE(fs::is_symlink(file + ".bad") || fs::exists(file + ".bad")) << c.what;
        // symlink_status looks at the entry itself, so a link left in place fails here even if it
        // pointed at a plain file.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file))) << c.what;
    }
}

TEST_F(Settings, DefaultDirectoryFollowsTheOverrideThenXdg) {
    ::setenv("TK_TEST_DATA", "/tmp/over", 1);
    // A directory given by the override variable is used as it stands, without the application's
    // name added.
    EXPECT_EQ(SettingsStore::defaultDirectory("tumblekin", "TK_TEST_DATA"), "/tmp/over");
    ::unsetenv("TK_TEST_DATA");
    // The variable belongs to the whole process, so its old value is kept and put back for later
    // tests.
    std::string old = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    ::setenv("XDG_DATA_HOME", "/tmp/xdg", 1);
    // With the override gone, the XDG directory is used, and here the application's name is added
    // as a subdirectory.
    EXPECT_EQ(SettingsStore::defaultDirectory("tumblekin", "TK_TEST_DATA"), "/tmp/xdg/tumblekin");
    // A variable that wasn't set before is unset again instead of being left behind empty.
    if (old.empty()) ::unsetenv("XDG_DATA_HOME");
    else ::setenv("XDG_DATA_HOME", old.c_str(), 1);
}
