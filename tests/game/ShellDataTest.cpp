// Persisted data, the text tables and the host bridge.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "ShellFixture.h"
#include "shell/TAGameData.h"
#include "shell/TAViewBridge.h"
#include "shell/Texts.h"
#include "shell/Tuning.h"
#include "support/TempDir.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"

namespace fs = std::filesystem;

namespace {
// The settings store is shared by the whole process, so each test points it at a file in its own
// folder and hands back the run's file afterwards. TearDown runs before dir is destroyed, so the
// store has left the folder by then.
struct Persisted : ::testing::Test {
    test::TempDir dir{"data"};
    void SetUp() override { eng::SettingsStore::instance().setFilePath((dir / "settings.txt").string()); }
    void TearDown() override {
        eng::SettingsStore::instance().setFilePath((shell::dataDir() / "settings.txt").string());
    }
    // Closing the store plays the part of a restart: the path stays set, and the getters called
    // next have to find their values in the file.
    void restart() { eng::SettingsStore::instance().close(); }
};
}  // namespace

TEST_F(Persisted, AFreshInstallReadsTheDefaults) {
    TAGameData* d = TAGameData::sharedGameData();
    EXPECT_EQ(d->getCoins(), 0);
    EXPECT_EQ(d->getLanguage(), 0);
    EXPECT_FLOAT_EQ(d->getMusicVolume(), 0.2f);
    EXPECT_FLOAT_EQ(d->getSoundVolume(), 0.5f);
    EXPECT_TRUE(d->isMusic());
    EXPECT_TRUE(d->isSound());
    EXPECT_TRUE(d->isLeft());
    EXPECT_FALSE(d->isKnifeEx() || d->isHelmetEx() || d->isArmorEx() || d->isBootsEx());
    EXPECT_FALSE(d->isImmortality());
    EXPECT_FALSE(d->isFacebook());
    for (int k = 1; k <= 6; ++k) EXPECT_FALSE(d->getLevelGoal("Lev" + std::to_string(k) + ".tmx"));
    EXPECT_FALSE(fs::exists(dir / "settings.txt"));  // reading alone writes nothing
}

// The values differ from the defaults, so a lost write would show. A volume of 0 and a false flag
// must come back as stored, not be taken for missing and replaced by 0.5 and true.
TEST_F(Persisted, EveryWriteSurvivesARestartAtOnce) {
    TAGameData* d = TAGameData::sharedGameData();
    d->setCoins(125);
    d->setLanguage(1);
    d->setSoundVolume(0.f);
    d->setSound(false);
    d->setLeft(false);
    d->setHelmetEx(true);
    d->setFacebook();
    d->setLevelGoal("Lev3.tmx");
    const std::string longName = "A_level_file_with_a_long_name_1.tmx";  // longer than 29 characters
    // Shares its first 30 characters with longName, so a key cut at 29 would give both levels the
    // same progress.
    const std::string sibling = "A_level_file_with_a_long_name_2.tmx";
    d->setLevelGoal(longName);
    restart();
    EXPECT_EQ(d->getCoins(), 125);
    EXPECT_EQ(d->getLanguage(), 1);
    EXPECT_FLOAT_EQ(d->getSoundVolume(), 0.f);
    EXPECT_FALSE(d->isSound());
    EXPECT_FALSE(d->isLeft());
    EXPECT_TRUE(d->isHelmetEx());
    EXPECT_TRUE(d->isFacebook());
    EXPECT_TRUE(d->getLevelGoal("Lev3.tmx"));
    EXPECT_FALSE(d->getLevelGoal("lev3.tmx"));  // another name starts without progress
    EXPECT_TRUE(d->getLevelGoal(longName));
    EXPECT_FALSE(d->getLevelGoal(sibling));  // the whole name is the key
    // Clearing progress is a write as well, so it gets a restart of its own.
    d->resetLevelGoal("Lev3.tmx");
    restart();
    EXPECT_FALSE(d->getLevelGoal("Lev3.tmx"));
}

// A purchase is the good and its price: a crash between two flushes would keep one without the other.
TEST_F(Persisted, ValuesThatBelongTogetherReachTheDiskInOneWrite) {
    TAGameData* d = TAGameData::sharedGameData();
    // Puts a known balance in the file before the purchase; the check inside the scope needs a
    // "coins" entry to compare with.
    d->setCoins(300);
    // Reads the file itself, because the getters already return values that have not been written
    // yet.
    auto onDisk = [&] {
        eng::SettingsStore::waitForWrites();  // the game's saves are written behind it
        std::ifstream in(dir / "settings.txt");
        std::stringstream text;
        text << in.rdbuf();
        std::map<std::string, eng::SettingsStore::Value, std::less<>> values;
        EXPECT_TRUE(eng::SettingsStore::parse(text.str(), values));
        return values;
    };
    {
        // Holds back the writes of the setters until the scope ends. Scopes may nest, and only the
        // outermost one writes: after inner ends, the file still has 300 coins and no helmet.
        TAGameData::OneWrite purchase;
        d->setHelmetEx(true);
        {
            TAGameData::OneWrite inner;
            d->setCoins(200);
        }
        EXPECT_TRUE(d->isHelmetEx());  // the game sees its own writes at once
        auto disk = onDisk();
        EXPECT_EQ(std::get<int>(disk.at("coins")), 300);
        EXPECT_EQ(disk.count("isHelmet"), 0u);
    }
    auto disk = onDisk();
    EXPECT_EQ(std::get<int>(disk.at("coins")), 200);
    EXPECT_TRUE(std::get<bool>(disk.at("isHelmet")));
    d->setCoins(150);  // and after it every setter writes through again
    EXPECT_EQ(std::get<int>(onDisk().at("coins")), 150);
}

TEST_F(Persisted, ABalanceOutsideItsRangeReadsWithinIt) {
    TAGameData* d = TAGameData::sharedGameData();
    std::vector<std::string> errors;
    // The sink refers to the local errors, so it is taken out again before the test returns.
    eng::setLogSink([&](eng::LogLevel, const std::string& m) { errors.push_back(m); });
    // clang-format off
    const std::pair<int, int> cases[] = {
        {-5, 0}, {INT32_MIN, 0}, {INT32_MAX, tuning::kBalanceCeiling}, {tuning::kBalanceCeiling, tuning::kBalanceCeiling},
    };
    // clang-format on
    for (auto [stored, read] : cases) {
        errors.clear();
        // Goes around setCoins, which would bring the value into range before storing it.
        eng::SettingsStore::instance().setInt("coins", stored);
        EXPECT_EQ(d->getCoins(), read) << stored;
        // A corrected balance is reported once and a valid one not at all: the ceiling itself
        // reads back silently, while INT32_MAX is lowered to it with one message.
        EXPECT_EQ(errors.size(), stored == read ? 0u : 1u) << stored;
    }
    eng::setLogSink(nullptr);
    d->setCoins(-40);  // and nothing out of range is written
    restart();
    // Asks the store and not getCoins, which would hide a stored -40 by reading it as 0.
    EXPECT_EQ(std::get<int>(*eng::SettingsStore::instance().value("coins")), 0);
}

TEST(TextTables, PairKInTheChosenLanguage) {
    EXPECT_STREQ(Texts::text(Texts::Intro, 0, 0), "Start");
    EXPECT_STREQ(Texts::text(Texts::Intro, 0, 1), "Играть");
    EXPECT_STREQ(Texts::text(Texts::Shop, 15, 0), "You do not have enough coins to purchase that item");
    EXPECT_STREQ(Texts::text(Texts::GameLayer, 4, 0), "Find the level door\nThe level door opened");
    EXPECT_STREQ(Texts::text(Texts::Options, 2, 0), "Music");
    EXPECT_STREQ(Texts::text(Texts::ExitQuestion, 0, 1), "Вы хотите выйти из игры?");
    // The same word in two tables: each scene its own entry.
    EXPECT_STREQ(Texts::text(Texts::MainHUD, 7, 1), "Монет:");
    EXPECT_STREQ(Texts::text(Texts::Shop, 0, 1), "Монет:");
    EXPECT_STREQ(Texts::text(Texts::Intro, 5, 0), "");
    // Even a negative index gives a string that can be used: EXPECT_STREQ would fail on a null
    // pointer.
    EXPECT_STREQ(Texts::text(Texts::Intro, -1, 0), "");
    // Each text has one entry per language, so an odd size would mean a text without its
    // translation.
    for (Texts::Table t : Texts::All) EXPECT_EQ(t.size() % 2, 0u);
}

namespace {
// Keeps a copy of each call in order, and answers with hasMethods whether the host knows the
// method.
struct RecordingHost : TAViewHost {
    std::vector<TAHostCall> calls;
    bool hasMethods = true;
    bool call(const TAHostCall& c) override {
        calls.push_back(c);
        return hasMethods;
    }
};
}  // namespace

TEST(HostBridge, EachOperationNamesItsMethodSignatureAndArguments) {
    RecordingHost host;
    TAViewBridge* b = TAViewBridge::sharedBridge();
    b->setHost(nullptr);
    b->showLeaderboard();  // no host: skipped, nothing breaks
    b->setHost(&host);
    b->signInGameCenter();
    b->showLeaderboard();
    b->setScore("board-3", 4200);
    b->openUrl("https://example.org/tumblekin");
    b->exitGame();
    // The bridge is shared and host is a local, so it must be detached before the test ends.
    b->setHost(nullptr);
    // The call made without a host is not among the five. This also guards the indexing below.
    ASSERT_EQ(host.calls.size(), 5u);
    // The signatures are JNI descriptors: "(Ljava/lang/String;I)V" takes a String, then an int,
    // and returns nothing. The arguments must match in type and order, so postScore carries the
    // board in args[0] and the score in args[1].
    const std::pair<std::string, std::string> expected[] = {{"signIn", "()V"},
                                                            {"showLeaderboard", "()V"},
                                                            {"postScore", "(Ljava/lang/String;I)V"},
                                                            {"openUrl", "(Ljava/lang/String;)V"},
                                                            {"ExitGame", "()V"}};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(host.calls[i].method, expected[i].first);
        EXPECT_EQ(host.calls[i].signature, expected[i].second);
    }
    EXPECT_EQ(std::get<std::string>(host.calls[2].args[0]), "board-3");
    EXPECT_EQ(std::get<int>(host.calls[2].args[1]), 4200);
    EXPECT_EQ(std::get<std::string>(host.calls[3].args[0]), "https://example.org/tumblekin");
    EXPECT_FALSE(host.calls[0].logged);
    EXPECT_TRUE(host.calls[4].logged);
}
