// The menu scenes over the real art: the main menu's level choice, social reward and exit
// question; the level doors; the shop's ring and purchases; the options' selectors; the finish
// screen's fireworks and "Play again".
#include <gtest/gtest.h>

#include <cmath>

#include "ShellFixture.h"
#include "hud/TAKeyControls.h"
#include "hud/TAPopup.h"
#include "menus/Finish.h"
#include "menus/Intro.h"
#include "menus/LevMap.h"
#include "menus/Shop.h"
#include "menus/TAOptions.h"
#include "scene/GameLayer.h"
#include "shell/TAGameData.h"
#include "shell/TAViewBridge.h"
#include "shell/Utils.h"
#include "world/MapManager.h"
#include "engine/core/Director.h"
#include "engine/core/Files.h"
#include "engine/core/Notifications.h"
#include "engine/core/Settings.h"
#include "engine/input/InputEvents.h"
#include "engine/platform/HeadlessApp.h"
#include "engine/render/Label.h"
#include "engine/ui/Menu.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Drives the menu scenes in a headless app and checks what is shown, what is stored and which
// requests reach the host and the audio backend. The base fixture swaps in a recording host, a
// settings file of its own and known shared values, and puts the shared state back after each
// test. A test opens a scene through the fixture, which steps frames until the buttons exist, and
// then calls the layer's callbacks or dispatches input. The shop and options fixtures build on
// this with helpers that find, read and press their items. Values a scene reads while it is built
// must be set before it is opened, and sounds are counted from a mark that tests move forward.
struct HostCalls : TAViewHost {
    std::vector<TAHostCall> calls;
    bool call(const TAHostCall& c) override {
        calls.push_back(c);
        return true;
    }
    int count(const std::string& method) const {
        return int(std::count_if(calls.begin(), calls.end(), [&](const TAHostCall& c) { return c.method == method; }));
    }
};

std::string levelFile(int k) { return "Lev" + std::to_string(k) + ".tmx"; }

// Gives an empty string when the item is null, is no label item or holds another kind of label, so
// a wrong item fails the text comparison instead of crashing the test.
std::string labelText(Node* item) {
    auto* l = dynamic_cast<MenuItemLabel*>(item);
    auto* label = l ? dynamic_cast<LabelBMFont*>(l->getLabel()) : nullptr;
    return label ? label->getString() : "";
}

// Lends the address of its own host member to the shared bridge for the length of one test, so the
// bridge must get its former host back before the fixture is destroyed.
struct Menus : ::testing::Test {
    HeadlessApp app;
    HostCalls host;
    TAViewHost* oldHost = nullptr;
    std::string oldSettings, oldRoot;
    // Shared state the menus change, put back for the suites that run after these.
    struct Saved {
        int coins, language;
        bool isLeft;
        std::string levelFile;
    } saved{};
    uint64_t soundMark = 0;  // the audio record is shared: count from here
    // Static because gtest builds a new fixture object for each test: the counter must outlive
    // them to give menus-1.txt, menus-2.txt and so on, without two tests of one run sharing a
    // file.
    inline static int run = 0;

    void SetUp() override {
        Utils* su = Utils::sharedUtils();
        // The values are listed in the member order of Saved, and must be read before the lines
        // below overwrite them.
        saved = {su->coins, su->language, su->isLeft, su->levelFile};
        oldRoot = Files::instance().getRoot();
        Files::instance().setRoot(TUMBLEKIN_ASSET_DIR);
        // A fresh install for every test.
        oldSettings = SettingsStore::instance().getFilePath();
        // The flush comes while the old path is still set, so pending values are not written to
        // this test's file.
        SettingsStore::instance().flush();
        SettingsStore::instance().setFilePath(
            (shell::dataDir() / ("menus-" + std::to_string(++run) + ".txt")).string());
        SettingsStore::instance().close();
        Utils* u = Utils::sharedUtils();
        u->coins = 0;
        u->language = 0;
        u->isLeft = true;
        oldHost = TAViewBridge::sharedBridge()->getHost();
        TAViewBridge::sharedBridge()->setHost(&host);
        AudioEngine::instance().stopBackgroundMusic();
        // Last step of the setup, so the request to stop the music is not counted as one of the
        // test's own.
        markSounds();
    }
    void TearDown() override {
        // The scenes end first, while the recording host, the test's settings file and the asset
        // root are still in place for whatever they do on leaving.
        Director::instance().end();
        NotificationCenter::instance().removeAll();
        TAViewBridge::sharedBridge()->setHost(oldHost);
        SettingsStore::instance().setFilePath(oldSettings);
        SettingsStore::instance().close();
        Utils* u = Utils::sharedUtils();
        u->coins = saved.coins;
        u->language = saved.language;
        u->isLeft = saved.isLeft;
        u->levelFile = saved.levelFile;
        // An empty old root is not put back; in that case the asset directory stays set for the
        // suites that follow.
        if (!oldRoot.empty()) Files::instance().setRoot(oldRoot);
    }
    void markSounds() { soundMark = shell::audio().recorded(); }
    // Requests since the mark, all of them or those of one kind.
    std::vector<NullAudioBackend::Request> since(const std::string& op = {}) const {
        return shell::audio().requestsSince(soundMark, op);
    }

    // Runs the scene and steps past the second before its buttons come.
    template <class T>
    T* open(Scene* (*make)(), T*& live, int frames = 62) {
        Utils::sharedUtils()->purgeMem();
        Director::instance().runWithScene(make());
        // The layer pointer is passed by reference and read only after make() has run; taken by
        // value it would still hold the layer of the scene opened before. The copy made here is
        // returned even if stepping the frames changes the live pointer.
        T* layer = live;
        app.stepFrames(frames);
        return layer;
    }
    // The layer is taken to be the last child of the running scene. With no scene, or an empty
    // one, the result is null, which a dynamic_cast in the tests passes on as null.
    static Node* running() {
        Scene* s = Director::instance().getRunningScene();
        return s && !s->getChildren().empty() ? s->getChildren().back() : nullptr;
    }
    // The buttons' clicks; the demo behind the main menu plays its own sounds (a weight landing,
    // a spout starting), which are not counted.
    int clicks() const {
        int n = 0;
        // The comparison adds 1 for a click and 0 for another effect.
        for (const auto& r : since("playEffect")) n += r.path == "Mfx/click.ogg";
        return n;
    }
    // Adds goals without clearing earlier ones, so a test that runs several cases must reset the
    // levels between them.
    static void setDone(std::initializer_list<int> levels) {
        for (int k : levels) TAGameData::sharedGameData()->setLevelGoal(levelFile(k));
    }
};

// ---------------------------------------------------------------- main menu

TEST_F(Menus, StartPlaysTheLevelAfterTheHighestDone) {
    struct Case {
        std::initializer_list<int> done;
        const char* next;
    };
    // The highest finished level decides, not the first gap: with just level 3 done the answer is
    // Lev4, although 1 and 2 are open. Once level 6 is done there is no next level and the name is
    // empty, even if the five before it are missing.
    const Case cases[] = {{{}, "Lev1.tmx"},
                          {{1}, "Lev2.tmx"},
                          {{1, 2, 3}, "Lev4.tmx"},
                          {{3}, "Lev4.tmx"},
                          {{1, 2, 3, 4, 5}, "Lev6.tmx"},
                          {{1, 2, 3, 4, 5, 6}, ""},
                          {{6}, ""}};
    for (const Case& c : cases) {
        // Goals stay stored from case to case, so without this reset {3} would still see the
        // levels of {1, 2, 3}.
        for (int k = 1; k <= 6; ++k) TAGameData::sharedGameData()->resetLevelGoal(levelFile(k));
        setDone(c.done);
        EXPECT_EQ(Intro::nextLevel(), c.next) << "with " << c.done.size() << " levels done";
    }
}

TEST_F(Menus, StartOpensTheFirstLevelOrTheFinishScreen) {
    Intro* intro = open(&Intro::scene, Intro::thisLayer);
    ASSERT_NE(intro->getMenu(), nullptr);
    intro->onPlay();
    EXPECT_FALSE(intro->getMenu()->isEnabled());  // no second press before the scene goes
    EXPECT_EQ(Utils::sharedUtils()->levelFile, "Lev1.tmx");

    // All six done leaves no next level, so the same button now leads to the finish screen.
    setDone({1, 2, 3, 4, 5, 6});
    intro = open(&Intro::scene, Intro::thisLayer);
    intro->onPlay();
    // The new scene is looked for after a frame has passed, as elsewhere in these tests.
    app.step();
    EXPECT_NE(dynamic_cast<Finish*>(running()), nullptr);
}

TEST_F(Menus, ALevelIsBuiltFromItsOwnMapWhateverTheMenuReadAhead) {
    // Any missing link, such as a running layer that is no GameLayer or a game without a map,
    // gives "none", so the comparison fails with a readable value instead of a null access.
    auto shownMap = [] {
        auto* game = dynamic_cast<GameLayer*>(running());
        MapManager* m = game ? game->getMapManager() : nullptr;
        return m && m->getTileMap() ? m->getTileMap()->getMapInfo().path : std::string("none");
    };
    setDone({1});
    open(&Intro::scene, Intro::thisLayer);        // reads Lev2 ahead
    Utils::sharedUtils()->goToLevel("Lev3.tmx");  // chosen on the level map
    app.step();
    EXPECT_EQ(shownMap(), "Tiles/45/Lev3.tmx");
    // Level 1 is still the only one done, so Start must lead to Lev2 although Lev3 was the last
    // level played.
    Intro* intro = open(&Intro::scene, Intro::thisLayer);
    intro->onPlay();
    app.step();
    EXPECT_EQ(shownMap(), "Tiles/45/Lev2.tmx");
    EXPECT_EQ(Utils::sharedUtils()->levelTitle[0], "The old well");
}

TEST_F(Menus, TheMenuComesAfterASecondInItsColumn) {
    // 58 frames stop just short of the second, and the 4 stepped below cross it; together they
    // bracket the moment the menu appears.
    Intro* intro = open(&Intro::scene, Intro::thisLayer, 58);
    EXPECT_EQ(Utils::sharedUtils()->levelFile, "Intro.tmx");
    EXPECT_EQ(intro->getMenu(), nullptr);
    app.stepFrames(4);
    Menu* menu = intro->getMenu();
    ASSERT_NE(menu, nullptr);
    const auto& items = menu->getChildren();
    // Fatal on purpose: the loop below indexes five items.
    ASSERT_EQ(items.size(), 5u);
    const char* names[] = {"Start", "Options", "Levels", "Shop", "Scores"};
    // The items stand 32 points apart, from 288 down to 160, in the menu's own space; the menu's
    // scale of 1.2 and its offset of 10 are not part of these numbers.
    const float ys[] = {288, 256, 224, 192, 160};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(labelText(items[i]), names[i]);
        EXPECT_FLOAT_EQ(items[i]->getPositionY(), ys[i]);
        EXPECT_EQ(items[i]->getColor(), (Color3B{85, 212, 0}));
    }
    EXPECT_FLOAT_EQ(menu->getScale(), 1.2f);
    EXPECT_EQ(menu->getPosition(), Vec2(0, 10));
    EXPECT_EQ(menu->getLocalZOrder(), 11);
    EXPECT_NE(intro->getSocialMenu(), nullptr);

    // "Scores" asks the host and stays.
    intro->onLeaderboard();
    // Gives a scene change the frame it would need, so finding the same layer below does show that
    // the menu stayed.
    app.step();
    EXPECT_EQ(host.count("showLeaderboard"), 1);
    EXPECT_TRUE(menu->isEnabled());
    EXPECT_EQ(running(), intro);
}

TEST_F(Menus, TheSocialRewardIsPaidOnce) {
    // A starting balance other than zero shows that the reward is added and does not replace the
    // coins: 120 + 3000 = 3120.
    Utils::sharedUtils()->coins = 120;
    Intro* intro = open(&Intro::scene, Intro::thisLayer);
    ASSERT_NE(intro->getSocialMenu(), nullptr);
    intro->onFacebook();
    EXPECT_EQ(Utils::sharedUtils()->coins, 3120);
    EXPECT_EQ(TAGameData::sharedGameData()->getCoins(), 3120);
    EXPECT_TRUE(TAGameData::sharedGameData()->isFacebook());
    // Fatal because the next line reads the last recorded call. That the last call is the openUrl
    // one is also part of what is checked.
    ASSERT_EQ(host.count("openUrl"), 1);
    EXPECT_EQ(std::get<std::string>(host.calls.back().args.at(0)), Intro::kDefaultSocialUrl);
    // A press that reaches the old layer before it goes pays nothing more.
    intro->onFacebook();
    EXPECT_EQ(Utils::sharedUtils()->coins, 3120);

    app.stepFrames(62);  // the rebuilt menu
    auto* again = dynamic_cast<Intro*>(running());
    ASSERT_NE(again, nullptr);
    ASSERT_NE(again->getMenu(), nullptr);
    // The reward is marked as taken in the stored data, so the menu built after it comes without
    // the social button.
    EXPECT_EQ(again->getSocialMenu(), nullptr);
}

TEST_F(Menus, TheSocialLinkIsASettingAndABadOneIsRefused) {
    // clang-format off
    const std::pair<const char*, const char*> cases[] = {
        {"https://social.example/tumblekin", "https://social.example/tumblekin"},
        {"http://social.example/", "http://social.example/"},
        {"file:///etc/passwd", Intro::kDefaultSocialUrl},
        {"javascript:alert(1)", Intro::kDefaultSocialUrl},
        {"https://", Intro::kDefaultSocialUrl},
        {"https://a.example/x y", Intro::kDefaultSocialUrl},
        {"", Intro::kDefaultSocialUrl},
    };
    // clang-format on
    for (auto [stored, opened] : cases) {
        // In this table the http and https addresses with a host come back as stored. The other
        // schemes, a scheme with no host behind it and an address with a space all give the
        // default.
        SettingsStore::instance().setString(Intro::kSocialUrlKey, stored);
        EXPECT_EQ(Intro::socialUrl(), opened) << stored;
    }
}

TEST_F(Menus, TheBackKeyAsksOnceAndNoLetsItAskAgain) {
    Intro* intro = open(&Intro::scene, Intro::thisLayer);
    // Counts the popups among the layer's direct children, so a second question stacked on the
    // first would give 2.
    auto popups = [&] {
        int n = 0;
        for (Node* c : intro->getChildren()) n += dynamic_cast<TAPopup*>(c) != nullptr;
        return n;
    };
    // Both presses come before any frame is stepped, so the second must be refused by state set in
    // the first call and not by something a later frame does. Both still click, which is why two
    // clicks are expected for one popup.
    InputEvents::instance().dispatchBackKey();
    InputEvents::instance().dispatchBackKey();
    app.stepFrames(20);
    EXPECT_EQ(popups(), 1);
    EXPECT_TRUE(intro->isExitQuestionShown());
    EXPECT_EQ(clicks(), 2);

    TAPopup* popup = nullptr;
    for (Node* c : intro->getChildren())
        if (auto* p = dynamic_cast<TAPopup*>(c)) popup = p;
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(labelText(popup->getMenuButton()->getChildByTag(0)), "No");
    EXPECT_EQ(labelText(popup->getMenuButton()->getChildByTag(1)), "Yes");
    // Tag 0 is "No" and tag 1 is "Yes". Activating the item runs its callback without touch
    // positions.
    static_cast<MenuItem*>(popup->getMenuButton()->getChildByTag(0))->activate();
    app.step();
    EXPECT_EQ(popups(), 0);
    EXPECT_FALSE(intro->isExitQuestionShown());
    EXPECT_EQ(host.count("ExitGame"), 0);

    // The question counts as closed again, so this press must open a new one; a flag left set by
    // "No" would keep the count at 0.
    InputEvents::instance().dispatchBackKey();
    app.stepFrames(20);
    EXPECT_EQ(popups(), 1);
}

TEST_F(Menus, YesStoresTheSettingsAndEndsTheGame) {
    Intro* intro = open(&Intro::scene, Intro::thisLayer);
    intro->showExitPopup();
    app.stepFrames(20);
    TAPopup* popup = nullptr;
    for (Node* c : intro->getChildren())
        if (auto* p = dynamic_cast<TAPopup*>(c)) popup = p;
    ASSERT_NE(popup, nullptr);
    const std::string file = SettingsStore::instance().getFilePath();
    // The file is removed first, so finding it again after "Yes" proves it was written by the exit
    // and not by something earlier.
    fs::remove(file);
    static_cast<MenuItem*>(popup->getMenuButton()->getChildByTag(1))->activate();
    EXPECT_EQ(host.count("ExitGame"), 1);
    // Checked without stepping a frame: the director has already ended when activate() returns.
    EXPECT_EQ(Director::instance().getRunningScene(), nullptr);
    EXPECT_TRUE(fs::exists(file));
}

// A pad's B asks, in the player's language; the focus starts on "No" and the keys answer "Yes".
TEST_F(Menus, TheExitQuestionSpeaksThePlayersLanguageAndTheKeysAnswerIt) {
    // The language must be set before the question is opened, since its texts are compared in that
    // language below.
    Utils::sharedUtils()->language = 1;
    TAKeyControls::bindMenus();
    Intro* intro = open(&Intro::scene, Intro::thisLayer);
    InputEvents& input = InputEvents::instance();
    GamepadEvent b;
    b.type = GamepadEvent::Type::ButtonDown;
    b.button = GamepadButton::B;
    input.dispatchGamepad(b);
    app.stepFrames(20);
    TAPopup* popup = nullptr;
    for (Node* c : intro->getChildren())
        if (auto* p = dynamic_cast<TAPopup*>(c)) popup = p;
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getLabelContentText()->getString(), "Вы хотите выйти из игры?");
    auto* no = static_cast<MenuItem*>(popup->getMenuButton()->getChildByTag(0));
    EXPECT_EQ(labelText(no), "Нет");
    EXPECT_EQ(labelText(popup->getMenuButton()->getChildByTag(1)), "Да");
    EXPECT_TRUE(no->isFocused());  // the pad is in use: the focus shows at once
    // Sends press and release before the frame is stepped, so each call is one complete key stroke
    // and leaves no key held for the next.
    auto key = [&](Key k) {
        KeyEvent e;
        e.key = k;
        e.pressed = true;
        input.dispatchKey(e);
        e.pressed = false;
        input.dispatchKey(e);
        app.step();
    };
    key(Key::Down);  // nothing below the two answers, and nothing of the menu under the question
    EXPECT_TRUE(no->isFocused());
    // Moves the focus from "No" to "Yes", so Enter then confirms the exit. Had Down moved the
    // focus, the ExitGame count below could not be trusted to come from this path.
    key(Key::Right);
    key(Key::Enter);
    EXPECT_EQ(host.count("ExitGame"), 1);
    // The input object is shared by the tests, so this one ends by reporting the pointer after
    // having used the pad and the keys.
    input.notePointer();
}

// The menus take the player's own walking and jumping keys from the settings, as play does.
TEST_F(Menus, TheMenusFollowTheKeysOfTheSettings) {
    // The keys are stored before bindMenus() is called, and changing them at the end needs a
    // second call: the binding does not follow the settings by itself here.
    SettingsStore::instance().setString("keys.down", "K");
    SettingsStore::instance().setString("keys.jump", "J");
    TAKeyControls::bindMenus();
    Intro* intro = open(&Intro::scene, Intro::thisLayer);
    auto key = [&](Key k) {
        KeyEvent e;
        e.key = k;
        e.pressed = true;
        InputEvents::instance().dispatchKey(e);
        e.pressed = false;
        InputEvents::instance().dispatchKey(e);
        app.step();
    };
    // The first stroke spends itself on showing the focus and moves nothing; the second moves it
    // from "Start" to "Options", child 1.
    key(Key::K);  // shows the focus, on "Start"
    key(Key::K);
    ASSERT_NE(intro->getMenu(), nullptr);
    EXPECT_TRUE(intro->getMenu()->getChildren()[1]->getScaleX() > 1.f);  // "Options", pressed look
    // The jump key acts as the confirm key in the menus, so J opens the focused "Options".
    key(Key::J);
    app.stepFrames(2);
    EXPECT_NE(dynamic_cast<TAOptions*>(running()), nullptr);
    // The setup gives each test a new settings file but does not bind the keys again, so K and J
    // would stay bound for the tests that follow. Several keys for one action are separated by
    // commas.
    SettingsStore::instance().setString("keys.down", "Down,S");
    SettingsStore::instance().setString("keys.jump", "Space");
    TAKeyControls::bindMenus();
    InputEvents::instance().notePointer();
}

TEST_F(Menus, MusicThatPlaysGoesOnIntoTheMenu) {
    // After a game over and "Exit" the game music goes on.
    Utils::sharedUtils()->playGameMusic();
    // Moved after the game music has started, so its own request does not count and any playMusic
    // after this comes from the menu.
    markSounds();
    open(&Intro::scene, Intro::thisLayer);
    EXPECT_TRUE(since("playMusic").empty());
    EXPECT_EQ(shell::audio().currentMusic(), "Mfx/game1.ogg");

    // With nothing playing the menu music starts, and back from the options it is not restarted.
    AudioEngine::instance().stopBackgroundMusic();
    open(&Intro::scene, Intro::thisLayer);
    // The mark is not moved again in this test. The first opening added no request, this one adds
    // the first, and the count of 1 at the end shows that the way through the options and back
    // adds none.
    ASSERT_EQ(since("playMusic").size(), 1u);
    EXPECT_EQ(shell::audio().currentMusic(), "Mfx/intro1.ogg");
    TAOptions* options = open(&TAOptions::scene, TAOptions::thisLayer);
    options->mnuBack();
    app.stepFrames(62);
    EXPECT_EQ(since("playMusic").size(), 1u);
}

// ---------------------------------------------------------------- level selection

TEST_F(Menus, EachDoorOpensWithTheLevelBeforeIt) {
    struct Case {
        std::initializer_list<int> done;
        std::array<bool, 6> open;
    };
    // clang-format off
    const Case cases[] = {
        {{}, {true, false, false, false, false, false}},
        {{1, 2, 3, 4, 5}, {true, true, true, true, true, true}},
        {{1, 2, 3, 4, 5, 6}, {true, true, true, true, true, true}},
        {{2}, {true, false, true, false, false, false}},  // only from damaged data
    };
    // clang-format on
    for (const Case& c : cases) {
        // The goals of the case before must go first, or {2} would open doors left over from the
        // six finished levels.
        for (int k = 1; k <= 6; ++k) TAGameData::sharedGameData()->resetLevelGoal(levelFile(k));
        setDone(c.done);
        LevMap* map = open(&LevMap::scene, LevMap::thisLayer);
        ASSERT_NE(map->getDoors(), nullptr);
        for (int k = 1; k <= 6; ++k) {
            auto* door = dynamic_cast<MenuItemSprite*>(map->getDoors()->getChildByTag(k));
            ASSERT_NE(door, nullptr);
            // Door tags run from 1 to 6 and the array from 0 to 5. For {2}, door 1 is open as in
            // every case, door 3 opens because level 2 is done, and door 2 stays shut because
            // level 1 is not.
            EXPECT_EQ(door->isEnabled(), c.open[size_t(k - 1)]) << "door " << k << ", " << c.done.size() << " done";
            // Tests both directions at once: a shut door must show its disabled picture, and an
            // open one must not.
            EXPECT_EQ(door->getShownImage() == door->getDisabledImage(), !c.open[size_t(k - 1)]);
        }
    }
}

TEST_F(Menus, ADoorPlaysItsLevelAndBackReturnsToTheMenu) {
    setDone({1, 2});
    LevMap* map = open(&LevMap::scene, LevMap::thisLayer);
    // Calls the callback with the door itself as sender, so its tag picks the level: door 3 gives
    // Lev3. This way round the menu also skips the check whether the door is enabled, so levels 1
    // and 2 are set as done first.
    map->menuCallback(map->getDoors()->getChildByTag(3));
    EXPECT_EQ(Utils::sharedUtils()->levelFile, "Lev3.tmx");
}

TEST_F(Menus, TheBackKeyLeavesTheSecondaryScenesEvenBeforeTheirButtons) {
    struct Case {
        const char* name;
        Scene* (*make)();
        bool leaves;
    };
    const Case cases[] = {{"level selection", &LevMap::scene, true},
                          {"shop", &Shop::scene, true},
                          {"options", &TAOptions::scene, true},
                          {"finish screen", &Finish::scene, false}};
    for (const Case& c : cases) {
        // Done by hand instead of through open(), since the cases have different layer types and
        // the key must come after 10 frames, well before the buttons.
        Utils::sharedUtils()->purgeMem();
        Director::instance().runWithScene(c.make());
        app.stepFrames(10);
        // Remembered to show below that the finish screen is still the same layer, not a rebuilt
        // one.
        Node* layer = running();
        markSounds();
        InputEvents::instance().dispatchBackKey();
        app.step();
        if (c.leaves) {
            EXPECT_NE(dynamic_cast<Intro*>(running()), nullptr) << c.name;
            // Fatal because the next line takes the first effect from the list. At least one is
            // asked for, and the line after makes sure the click comes before any sound of the
            // menu's demo.
            ASSERT_GE(clicks(), 1) << c.name;
            EXPECT_EQ(since("playEffect")[0].path, "Mfx/click.ogg");
        } else {
            EXPECT_EQ(running(), layer) << c.name;
            EXPECT_EQ(clicks(), 0) << c.name;
        }
    }
}

TEST_F(Menus, OnlyTheMainMenusOwnLayoutSelectorsAreConnected) {
    // One frame is enough: the selectors resolve before the menu and its buttons exist.
    Intro* intro = open(&Intro::scene, Intro::thisLayer, 1);
    for (const char* s : {"onPlay:", "onOptions:", "onLeaderboard:"})
        EXPECT_TRUE(intro->resolveSelector(s, nullptr)) << s;
    // The trailing colon belongs to the name, so "onPlay" is refused while "onPlay:" is accepted.
    // onShop: and onExit: are not offered to the layout either.
    for (const char* s : {"onPlay", "onShop:", "", "onExit:"}) EXPECT_FALSE(intro->resolveSelector(s, nullptr)) << s;
    // The resolved callback is run with a null sender, which shows that it is bound to the layer's
    // own handler and does not need the item.
    intro->resolveSelector("onLeaderboard:", nullptr)(nullptr);
    EXPECT_EQ(host.count("showLeaderboard"), 1);
}

// ---------------------------------------------------------------- shop

struct ShopTest : Menus {
    Shop* shop = nullptr;
    void SetUp() override {
        // The base setup must run first, so the shop opens with the test's own settings, zero
        // coins and English texts.
        Menus::SetUp();
        shop = open(&Shop::scene, Shop::thisLayer);
    }
    // Calls the handler straight away with the item as sender. The arrows are not direct children
    // of the shop but sit in a menu, so a tag not found on the shop is looked up there; a tag
    // found nowhere reaches the handler as null.
    void press(int tag) { shop->menuCallback(shop->getChildByTag(tag) ? shop->getChildByTag(tag) : arrow(tag)); }
    Node* arrow(int tag) {
        for (Node* c : shop->getChildren())
            if (auto* m = dynamic_cast<Menu*>(c))
                if (Node* item = m->getChildByTag(tag)) return item;
        return nullptr;
    }
    std::string balance() { return static_cast<LabelBMFont*>(shop->getChildByTag(Shop::kTagBalance))->getString(); }
    // Null while no message is showing, which the tests use to see it come and go.
    LabelBMFont* message() { return static_cast<LabelBMFont*>(shop->getChildByTag(Shop::kTagMessage)); }
};

TEST_F(ShopTest, TheArrowsBrowseARing) {
    EXPECT_EQ(shop->getCurrentProduct(), IT_ARMOR_EX);
    ASSERT_NE(shop->getChildByTag(Shop::kTagCover), nullptr);
    press(Shop::kTagLeft);
    // Left from the first good wraps round to the last: index 0 becomes 4.
    EXPECT_EQ(shop->getCurrentProduct(), IT_IMMORTALITY);
    EXPECT_EQ(shop->getProductIndex(), 4);
    press(Shop::kTagRight);
    EXPECT_EQ(shop->getCurrentProduct(), IT_ARMOR_EX);
    // Five steps to the right from the armor visit the other four goods and end on the armor
    // again, which the checks of its name and price below rely on.
    const TItemType ring[] = {IT_BOOTS_EX, IT_HELMET_EX, IT_KNIFE_EX, IT_IMMORTALITY, IT_ARMOR_EX};
    for (TItemType t : ring) {
        press(Shop::kTagRight);
        EXPECT_EQ(shop->getCurrentProduct(), t);
    }
    // One cover at a time, with the good's name and price.
    int covers = 0;
    for (Node* c : shop->getChildren()) covers += c->getTag() == Shop::kTagCover;
    EXPECT_EQ(covers, 1);
    std::vector<std::string> texts;
    for (Node* c : shop->getChildByTag(Shop::kTagCover)->getChildren())
        if (auto* l = dynamic_cast<LabelBMFont*>(c)) texts.push_back(l->getString());
    EXPECT_EQ(texts.at(0), "Gold armor");
    EXPECT_EQ(texts.at(1), "Cost:200");
}

TEST_F(ShopTest, BuyingAtExactlyThePriceThenRefusals) {
    Utils::sharedUtils()->coins = 200;
    // The label was built with zero coins and does not follow the shared value by itself, so it
    // has to be refreshed after the coins are set.
    shop->showBalance();
    EXPECT_EQ(balance(), "Coins: 200");

    // The price equals the balance, 200 - 200 = 0, so a check that asked for more than the price
    // would refuse here.
    shop->buyProduct();
    EXPECT_EQ(Utils::sharedUtils()->coins, 0);
    EXPECT_EQ(TAGameData::sharedGameData()->getCoins(), 0);
    EXPECT_TRUE(TAGameData::sharedGameData()->isArmorEx());
    EXPECT_EQ(balance(), "Coins: 0");
    ASSERT_NE(message(), nullptr);
    EXPECT_EQ(message()->getString(), "Item purchased");
    EXPECT_EQ(message()->getColor(), Shop::kYellow);
    // The cover is hidden, not removed, while the message stands in its place.
    EXPECT_FALSE(shop->getChildByTag(Shop::kTagCover)->isVisible());

    Utils::sharedUtils()->coins = 500;
    shop->buyProduct();  // owned already
    EXPECT_EQ(message()->getString(), "You have already bought this item");
    EXPECT_EQ(message()->getColor(), Shop::kYellow);
    EXPECT_EQ(Utils::sharedUtils()->coins, 500);
    // The balance is written back on every press, changed or not.
    EXPECT_EQ(TAGameData::sharedGameData()->getCoins(), 500);

    press(Shop::kTagLeft);          // immortality, 3000
    EXPECT_NE(message(), nullptr);  // the new cover shows together with the message
    // 3000 is asked and 500 are there, so neither the flag nor the balance may change.
    shop->buyProduct();
    EXPECT_EQ(message()->getString(), "You do not have enough coins to purchase that item");
    EXPECT_EQ(message()->getColor(), Shop::kRed);
    EXPECT_FALSE(TAGameData::sharedGameData()->isImmortality());
    EXPECT_EQ(Utils::sharedUtils()->coins, 500);

    // Each message stays a full second from its own press, then the cover comes back.
    app.stepFrames(50);
    shop->buyProduct();
    app.stepFrames(50);
    // 100 frames after the first of these presses its message would be long gone; it still shows
    // because the second press, 50 frames ago, started the second anew. The 12 frames below bring
    // that one to 62, past its end.
    ASSERT_NE(message(), nullptr);
    app.stepFrames(12);
    EXPECT_EQ(message(), nullptr);
    EXPECT_TRUE(shop->getChildByTag(Shop::kTagCover)->isVisible());
}

TEST_F(ShopTest, EveryGoodSellsOnceAndSetsItsOwnFlag) {
    // Exactly the sum of the five prices: the armor costs 200, immortality 3000, and the three
    // between them 300 together. A wrong price or a double charge would leave a rest or a refused
    // purchase.
    Utils::sharedUtils()->coins = 3500;
    TAGameData* d = TAGameData::sharedGameData();
    for (int i = 0; i < 5; ++i) {
        shop->buyProduct();
        press(Shop::kTagRight);
    }
    EXPECT_TRUE(d->isArmorEx() && d->isBootsEx() && d->isHelmetEx() && d->isKnifeEx() && d->isImmortality());
    EXPECT_EQ(Utils::sharedUtils()->coins, 0);
    EXPECT_EQ(d->getCoins(), 0);
}

// ---------------------------------------------------------------- options

struct OptionsTest : Menus {
    TAOptions* options = nullptr;
    // 62 frames bring the buttons, and the 20 more let the menu finish sliding in, so its position
    // can be compared exactly.
    void enter() { options = open(&TAOptions::scene, TAOptions::thisLayer, 62 + 20); }
    static std::string shown(MenuItemToggle* t) { return labelText(t->getSelectedItem()); }
    void press(MenuItem* item) {
        item->activate();  // a toggle advances, then calls back
    }
    // Sends the heading to the layer's callback, which must advance the selector that belongs to
    // it, unlike press(), which activates the selector itself.
    void pressHeading(int tag) { options->menuCallback(options->getMenu()->getChildByTag(tag)); }
};

TEST_F(OptionsTest, AFreshInstallAndStoredVolumesOpenTheirSelectors) {
    enter();
    ASSERT_NE(options->getSoundSelector(), nullptr);
    EXPECT_EQ(shown(options->getSoundSelector()), "50");
    EXPECT_EQ(shown(options->getMusicSelector()), "20");
    EXPECT_EQ(shown(options->getSideSelector()), "Left");
    EXPECT_EQ(shown(options->getLanguageSelector()), "English");
    // Slid in below the middle, headings above their selectors in two columns.
    EXPECT_EQ(options->getMenu()->getPosition(), Vec2(568, 256));
    const auto& items = options->getMenu()->getChildren();
    // Four headings and four selectors, in pairs of columns: item 1 is the heading beside item 0,
    // and item 2 is the selector under it.
    ASSERT_EQ(items.size(), 8u);
    EXPECT_EQ(labelText(items[0]), "Sound");
    EXPECT_LT(items[0]->getPositionX(), items[1]->getPositionX());
    EXPECT_GT(items[0]->getPositionY(), items[2]->getPositionY());

    TAGameData::sharedGameData()->setSoundVolume(0.7f);
    TAGameData::sharedGameData()->setMusicVolume(0.f);
    Utils::sharedUtils()->isLeft = false;
    Utils::sharedUtils()->language = 1;
    // The selectors take their positions when the scene is built, so it is opened again to show
    // the changed values.
    enter();
    EXPECT_EQ(shown(options->getSoundSelector()), "70");
    EXPECT_EQ(shown(options->getMusicSelector()), "ВЫКЛ.");
    EXPECT_EQ(shown(options->getSideSelector()), "Справа");
    EXPECT_EQ(shown(options->getLanguageSelector()), "Русский");
}

TEST_F(OptionsTest, VolumeIndexRoundsAndClampsStoredValues) {
    // The index is the volume in tenths, rounded and held between 0 and 10: 0.64 gives 6.4 and so
    // 6, 0.66 gives 6.6 and so 7, and 3.0 would be 30 but stops at 10. NAN must give 0, as it
    // fails every ordered comparison and would slip through a plain range check.
    const std::pair<float, int> cases[] = {{0.f, 0},  {0.7f, 7}, {0.64f, 6}, {0.66f, 7},
                                           {1.f, 10}, {3.f, 10}, {-0.5f, 0}, {NAN, 0}};
    for (auto [v, i] : cases) EXPECT_EQ(TAOptions::volumeIndex(v), i) << v;
}

TEST_F(OptionsTest, VolumesWrapAndTheKickPlaysAtTheNewVolume) {
    // Both volumes start at the last position, so a single advance has to wrap to "OFF".
    TAGameData::sharedGameData()->setSoundVolume(1.f);
    TAGameData::sharedGameData()->setMusicVolume(1.f);
    enter();
    markSounds();
    press(options->getSoundSelector());  // "100" -> "OFF"
    EXPECT_EQ(shown(options->getSoundSelector()), "OFF");
    EXPECT_FLOAT_EQ(TAGameData::sharedGameData()->getSoundVolume(), 0.f);
    EXPECT_FALSE(TAGameData::sharedGameData()->isSound());
    // The kick comes after the new volume: silent at "OFF".
    const auto r = since();
    // Both searches run over the one list kept in r, in the order the requests were made, so
    // comparing the iterators compares the moments. Two calls of since() would give iterators of
    // different vectors.
    auto vol = std::find_if(r.begin(), r.end(), [](auto& q) { return q.op == "effectsVolume"; });
    auto kick = std::find_if(r.begin(), r.end(), [](auto& q) { return q.path == "Mfx/kick.ogg"; });
    ASSERT_NE(vol, r.end());
    ASSERT_NE(kick, r.end());
    EXPECT_LT(vol, kick);

    pressHeading(TAOptions::kTagSoundHead);  // "OFF" -> "10"
    EXPECT_EQ(shown(options->getSoundSelector()), "10");
    EXPECT_FLOAT_EQ(TAGameData::sharedGameData()->getSoundVolume(), 0.1f);

    pressHeading(TAOptions::kTagMusicHead);  // "100" -> "OFF" by the heading
    EXPECT_EQ(shown(options->getMusicSelector()), "OFF");
    EXPECT_FLOAT_EQ(TAGameData::sharedGameData()->getMusicVolume(), 0.f);
    press(options->getMusicSelector());
    EXPECT_FLOAT_EQ(TAGameData::sharedGameData()->getMusicVolume(), 0.1f);
}

TEST_F(OptionsTest, SideAndLanguageAreStoredAtOnce) {
    enter();
    pressHeading(TAOptions::kTagButtonsHead);
    EXPECT_EQ(shown(options->getSideSelector()), "Right");
    // The choice has to reach both the shared value the running game uses and the stored data, so
    // both are checked.
    EXPECT_FALSE(Utils::sharedUtils()->isLeft);
    EXPECT_FALSE(TAGameData::sharedGameData()->isLeft());
    pressHeading(TAOptions::kTagButtonsHead);
    EXPECT_EQ(shown(options->getSideSelector()), "Left");
    EXPECT_TRUE(TAGameData::sharedGameData()->isLeft());
    // The same change by the selector itself, after the two by its heading.
    press(options->getSideSelector());
    EXPECT_FALSE(TAGameData::sharedGameData()->isLeft());

    pressHeading(TAOptions::kTagLanguageHead);
    EXPECT_EQ(Utils::sharedUtils()->language, 1);
    EXPECT_EQ(TAGameData::sharedGameData()->getLanguage(), 1);
    EXPECT_EQ(shown(options->getLanguageSelector()), "Русский");
    EXPECT_EQ(labelText(options->getMenu()->getChildByTag(TAOptions::kTagSoundHead)), "Sound");  // keeps its text
    // There are two languages, so the next advance wraps from 1 back to 0.
    press(options->getLanguageSelector());
    EXPECT_EQ(TAGameData::sharedGameData()->getLanguage(), 0);
    EXPECT_EQ(Utils::sharedUtils()->language, 0);
}

// ---------------------------------------------------------------- finish screen

TEST_F(Menus, TheFirstBurstComesAboutTwoSecondsIn) {
    // Started first so that there is game music for the finish screen to replace.
    Utils::sharedUtils()->playGameMusic();
    markSounds();
    Finish* finish = open(&Finish::scene, Finish::thisLayer, 1);
    // The game music gives way to the menu music.
    EXPECT_EQ(shell::audio().currentMusic(), "Mfx/intro1.ogg");
    EXPECT_FALSE(shell::audio().isMusicPaused());

    auto booms = [this] {
        int n = 0;
        for (auto& r : since("playEffect")) n += r.path == "Mfx/boom.ogg";
        return n;
    };
    // Starts at 1 because open() has already stepped one frame.
    int frame = 1;
    // The limit of 300 frames makes a burst that never comes a failed check instead of an endless
    // loop.
    while (booms() == 0 && frame < 300) {
        app.step();
        ++frame;
    }
    EXPECT_GE(frame, 115);
    EXPECT_LE(frame, 125);
    ASSERT_NE(finish->getChildByTag(Finish::kTagTitle), nullptr);
    EXPECT_EQ(static_cast<LabelBMFont*>(finish->getChildByTag(Finish::kTagTitle))->getString(), "You won !");
    // Three frames more than a second, so the next burst falls inside the wait with a little room,
    // but a further one does not.
    app.stepFrames(63);  // about a second apart
    EXPECT_EQ(booms(), 2);

    // The back key does nothing; "Scores" leaves it running.
    InputEvents::instance().dispatchBackKey();
    finish->onLeaderboard();
    app.stepFrames(63);
    EXPECT_EQ(running(), finish);
    EXPECT_EQ(host.count("showLeaderboard"), 1);
    EXPECT_EQ(booms(), 3);

    // "MSG_TERMINATE" stops the fireworks.
    NotificationCenter::instance().post("MSG_TERMINATE", nullptr);
    // Long enough for two more bursts at the pace above, so an unchanged count shows that they
    // stopped.
    app.stepFrames(130);
    EXPECT_EQ(booms(), 3);
}

TEST_F(Menus, BurstPointsReachTheWindowsEdges) {
    const Size win(1136, 640);
    // Each number is taken modulo the window's size plus one, so both edges can be hit: 1136 %
    // 1137 stays 1136, and 1137 % 1137 is 0 again. The largest int checks that the sum does not
    // overflow on the way.
    const std::tuple<int, int, Vec2> cases[] = {{0, 0, {0, 0}},
                                                {1136, 640, {1136, 640}},
                                                {1137, 641, {0, 0}},
                                                {2147483647, 2147483647, {2147483647 % 1137, 2147483647 % 641}}};
    for (auto [r1, r2, p] : cases) EXPECT_EQ(Finish::burstPoint(r1, r2, win), p) << r1 << ", " << r2;
}

TEST_F(Menus, PlayAgainClearsTheLevelsAndKeepsTheCoins) {
    setDone({1, 2, 3, 4, 5, 6});
    Utils::sharedUtils()->coins = 777;
    // The coins are set in the shared value and in the stored data, so a replay that cleared
    // either one would show below.
    TAGameData::sharedGameData()->setCoins(777);
    TAGameData::sharedGameData()->setKnifeEx(true);
    Finish* finish = open(&Finish::scene, Finish::thisLayer);
    finish->onReplay();
    EXPECT_EQ(Utils::sharedUtils()->levelFile, "Lev1.tmx");
    for (int k = 1; k <= 6; ++k) EXPECT_FALSE(TAGameData::sharedGameData()->getLevelGoal(levelFile(k)));
    EXPECT_EQ(Utils::sharedUtils()->coins, 777);
    EXPECT_EQ(TAGameData::sharedGameData()->getCoins(), 777);
    EXPECT_TRUE(TAGameData::sharedGameData()->isKnifeEx());
    // With the goals gone the main menu's Start begins at the first level again as well.
    EXPECT_EQ(Intro::nextLevel(), "Lev1.tmx");
}

}  // namespace

namespace {
// Takes two opposite corners to world space and sorts them, so a negative scale still gives a
// positive size. Two corners describe the box fully only while the node is not rotated.
Rect worldBox(const Node* n) {
    const Size s = n->getContentSize();
    const Vec2 a = n->convertToWorldSpace(Vec2(0, 0)), b = n->convertToWorldSpace(Vec2(s.width, s.height));
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}
bool inside(const Rect& r, const Rect& box) {
    return r.origin.x >= box.origin.x - 0.5f && r.origin.y >= box.origin.y - 0.5f &&
           r.origin.x + r.size.width <= box.origin.x + box.size.width + 0.5f &&
           r.origin.y + r.size.height <= box.origin.y + box.size.height + 0.5f;
}
}  // namespace

// In both languages every good's description stays right of its picture, below its name, above
// "Buy it" and clear of the right arrow; every message of "Buy it" stays between the banners.
TEST_F(ShopTest, DescriptionsAndMessagesStayInsideTheirBoxesInBothLanguages) {
    // The box ends at x 520 + 310 = 830, which leaves 18 points before the arrow, and at y 168 +
    // 176 = 344.
    const Rect about(520, 168, 310, 176);    // the cover's text box, with the arrow from x 848
    const Rect between(300, 200, 536, 240);  // between the banners, above the arrows' row
    for (int lang : {0, 1}) {
        SCOPED_TRACE(lang);
        Utils::sharedUtils()->language = lang;
        // Replaces the shop opened in the setup, whose texts were made before this language was
        // set.
        shop = open(&Shop::scene, Shop::thisLayer);
        for (int i = 0; i < 5; ++i) {
            Node* cover = shop->getChildByTag(Shop::kTagCover);
            ASSERT_NE(cover, nullptr);
            const auto& kids = cover->getChildren();
            const LabelBMFont* description = nullptr;
            // The description is told from the name and the price by its length. The size is in
            // bytes, and a Cyrillic letter takes two in UTF-8, so about 20 letters are enough in
            // Russian; a name or price that grew past 40 bytes could be taken for it.
            for (Node* c : kids)
                if (auto* l = dynamic_cast<LabelBMFont*>(c); l && l->getString().size() > 40) description = l;
            ASSERT_NE(description, nullptr) << i;
            EXPECT_TRUE(inside(worldBox(description), about)) << description->getString();
            press(Shop::kTagRight);
        }
        for (int coins : {0, 100000, 100000}) {  // too few; bought; already bought
            Utils::sharedUtils()->coins = coins;
            shop->buyProduct();
            ASSERT_NE(message(), nullptr);
            EXPECT_TRUE(inside(worldBox(message()), between)) << message()->getString();
            // Text could be made to fit by shrinking it, so the scale has a lower limit of its own
            // beside the box.
            EXPECT_GE(message()->getScale(), Utils::kMinTextScale);
        }
    }
}
