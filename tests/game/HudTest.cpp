// The game HUD on a small level: its layout, the equipment strip, blinking, heads and key,
// score and coins, the tint, the pause dialog with the engine's pause, the toggles and the exit.
#include <gtest/gtest.h>

#include "HudSupport.h"
#include "ShellFixture.h"
#include "hero/Hero.h"
#include "hud/CBattery.h"
#include "hud/SwipeJoystick.h"
#include "hud/TAKeyControls.h"
#include "hud/TAMainHUD.h"
#include "shell/TAViewBridge.h"
#include "shell/Utils.h"
#include "world/MapManager.h"
#include "engine/core/Director.h"
#include "engine/input/InputEvents.h"
#include "engine/input/Touch.h"
#include "engine/platform/HeadlessApp.h"
#include "engine/render/Texture.h"
#include "engine/ui/MenuItem.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Stands in for the platform host and keeps the name of each call it gets, in order. The exit test
// searches that list for "postScore" after the game has been left.
struct HostCalls : TAViewHost {
    std::vector<std::string> methods;
    bool call(const TAHostCall& c) override {
        methods.push_back(c.method);
        return true;
    }
};

// A door with a colour of its own, as a skull door is.
struct TintedDoor : Node, TADoorColor {
    // The three channels differ, so a HUD that mixed up red, green and blue would fail the tint
    // test.
    int getR() const override { return 200; }
    int getG() const override { return 100; }
    int getB() const override { return 50; }
};

// SetUp builds the scene, the map and the hero but leaves hud null. Each test calls start()
// itself, so it can first change what the HUD looks at when it is made: isImmortal, isLeft, the
// host or the files in the root.
struct Hud : ::testing::Test {
    test::TempDir root{"hud"};
    HeadlessApp app;
    Scene* scene = nullptr;
    MapManager* map = nullptr;
    Hero* hero = nullptr;
    TAMainHUD* hud = nullptr;
    test::BusRecorder rec;
    // The shared state these tests change, put back for the tests that follow in this process.
    struct Saved {
        // SetUp fills this struct with a braced list, so the order of the fields must match the
        // order of the values there. Neighbours share a type, and a swapped pair would compile and
        // put back the wrong values.
        int coins, brothers;
        bool left, immortal;
        float sound, music;
    } saved{};

    // The order matters: the asset root comes first because the map loads from it, and the map
    // comes before the hero, who is created on it. A failed ASSERT here skips the test body, but
    // TearDown still runs.
    void SetUp() override {
        hud::fillRoot(root, true);
        Utils* u = Utils::sharedUtils();
        // Read before purgeMem and the assignments below, so that TearDown gives back what the
        // previous test left and not this fixture's own values.
        saved = {u->coins, u->brothersFound, u->isLeft, u->isImmortal, u->getSoundVolume(), u->getMusicVolume()};
        u->purgeMem();
        u->isFrozen = false;
        u->isImmortal = false;
        u->isLeft = false;
        u->brothersFound = 0;
        u->coins = 7;
        // Half volume differs from both silence and full volume, so the toggle test can tell a
        // volume that was restored from one that was merely set to full.
        u->setSoundVolume(0.5f);
        u->setMusicVolume(0.5f);
        scene = Scene::create();
        Director::instance().runWithScene(scene);
        Layer* layer = Layer::create();
        scene->addChild(layer);
        map = MapManager::create();
        ASSERT_TRUE(map->loadLevel("world.tmx"));
        layer->addChild(map, -10);
        hero = Hero::create(layer, 0, 0, map);
        ASSERT_NE(hero, nullptr);
        rec.observe("MSG_TERMINATE");
    }
    // Utils, the director, the bridge and the notification centre are shared by the whole process,
    // so what a test leaves there would reach the next one.
    void TearDown() override {
        Utils* u = Utils::sharedUtils();
        u->coins = saved.coins;
        u->brothersFound = saved.brothers;
        u->isLeft = saved.left;
        u->isImmortal = saved.immortal;
        u->setSoundVolume(saved.sound);
        u->setMusicVolume(saved.music);
        // Some tests end with the pause dialog open and the engine paused; without this the next
        // test would start with a paused director.
        Director::instance().resume();
        TAViewBridge::sharedBridge()->setHost(nullptr);
        NotificationCenter::instance().removeAll();
    }
    // Needs the hero from SetUp. The HUD shows the coins and the immortality sign as Utils has
    // them at this moment, so a test that wants other values sets them before this call.
    void start() {
        hud = TAMainHUD::create(hero);
        ASSERT_NE(hud, nullptr);
        scene->addChild(hud);
    }
    // Frames are counted at 60 a second, so 6 steps are 0.1 s and 30 are half a second.
    void step(int n = 1) { app.stepFrames(n); }
    // The x of each icon's left edge, since the icons are anchored at (0, 0.5), in the order in
    // which the HUD keeps its entries.
    std::vector<float> iconXs() const {
        std::vector<float> xs;
        for (const auto& e : hud->getItems()) xs.push_back(e->node->getPositionX());
        return xs;
    }
    // The dialog holds menus and the menus hold the items, so the tag is looked up one level below
    // the dialog's children. The cast is unchecked: the tag must belong to a menu item. Gives null
    // when no menu has it.
    MenuItem* dialogItem(int tag) const {
        for (Node* menu : hud->getPauseDialog()->getChildren())
            if (Node* item = menu->getChildByTag(tag)) return static_cast<MenuItem*>(item);
        return nullptr;
    }
    // Keeps the order of the children, which the toggle test relies on: index 0 is the sound and
    // index 1 the music.
    std::vector<MenuItemToggle*> toggles() const {
        std::vector<MenuItemToggle*> out;
        for (Node* menu : hud->getPauseDialog()->getChildren())
            for (Node* item : menu->getChildren())
                if (auto* t = dynamic_cast<MenuItemToggle*>(item)) out.push_back(t);
        return out;
    }
};

}  // namespace

TEST_F(Hud, LaysOutTheFrameTheStripsTheGaugesTheLabelsAndThePauseButton) {
    start();
    EXPECT_EQ(hud->getScreenFrame()->getPosition(), Vec2(568, 320));
    EXPECT_EQ(hud->getScreenFrame()->getColor(), TAMainHUD::kPanelColor);
    // A strip 50 points high centred at y 615 covers 590 to 640.
    Sprite* top = hud->getTopPanel();
    EXPECT_EQ(top->getPosition(), Vec2(568, 615));  // the 50-point strip above the room
    EXPECT_EQ(hero->getLife()->getParent(), top);
    // With the anchor at the top left corner, the gauge hangs down and to the right from this
    // point, whatever its size. It starts at x 10 and its frame is 130 wide, so the next gauge at
    // 150 leaves a gap of 10.
    EXPECT_EQ(hero->getLife()->getPosition(), Vec2(10, 35));
    EXPECT_EQ(hero->getLife()->getAnchorPoint(), Vec2(0, 1));
    EXPECT_EQ(hero->getExp()->getPosition(), Vec2(150, 35));  // after the 130-point life frame
    EXPECT_EQ(top->getChildByTag(TAMainHUD::kHeadsPanelTag), hud->getHeadsPanel());
    EXPECT_EQ(hud->getHeadsPanel()->getPosition(), Vec2(740, 25));
    EXPECT_EQ(hud->getScoreLabel()->getPosition(), Vec2(290, 25));
    EXPECT_EQ(hud->getScoreLabel()->getString(), "Score:");
    EXPECT_EQ(hud->getCoinsLabel()->getPosition(), Vec2(500, 25));
    EXPECT_EQ(hud->getCoinsLabel()->getString(), "Coins: 7");
    EXPECT_EQ(hud->getItemPanel()->getPosition(), Vec2(568, 27));
    EXPECT_FLOAT_EQ(hud->getItemPanel()->getScale(), 1.1f);
    ASSERT_NE(hud->getPauseMenu(), nullptr);
    // The pause test touches this same point, so moving the button means changing both tests.
    EXPECT_EQ(hud->getPauseMenu()->getChildren().at(0)->getPosition(), Vec2(996, 612));
    // The dialog waits far off to the left at the height where it will be shown, so opening it
    // changes only x, from -1300 to 568.
    EXPECT_EQ(hud->getPauseDialog()->getPosition(), Vec2(-1300, 352));
    EXPECT_EQ(hud->getPauseShownPosition(), Vec2(568, 352));
    EXPECT_EQ(hud->getControl()->getLocalZOrder(), 10);
    EXPECT_NEAR(hud->getControl()->getJumpButton()->getPositionX(), 852, 1e-3);  // right-handed
    EXPECT_NE(hud->getKeyControls(), nullptr);
    EXPECT_EQ(hud->getImmortalSign(), nullptr);
    EXPECT_FALSE(hud->getIsPaused());
}

TEST_F(Hud, TheTintComesFromTheLevelAndFromAColouredDoor) {
    start();
    hud->setPanelScreenRGB(10, 20, 30);
    for (Sprite* s : {hud->getScreenFrame(), hud->getTopPanel(), hud->getItemPanel()})
        EXPECT_EQ(s->getColor(), Color3B(10, 20, 30));
    // A plain node does not implement TADoorColor, so the message arrives but brings no tint, and
    // the level's colour must survive it.
    RefPtr<Node> plain(Node::create());
    NotificationCenter::instance().post("MSG_HERO_OUT_FROM_SKULLDOOR", plain.get());  // no colour: kept
    EXPECT_EQ(hud->getTopPanel()->getColor(), Color3B(10, 20, 30));
    TintedDoor door;
    // The colour is checked straight after the post, with no frame in between: the HUD must take
    // it from the sender while the message is being delivered.
    NotificationCenter::instance().post("MSG_HERO_OUT_FROM_SKULLDOOR", &door);
    for (Sprite* s : {hud->getScreenFrame(), hud->getTopPanel(), hud->getItemPanel()})
        EXPECT_EQ(s->getColor(), Color3B(200, 100, 50));
}

TEST_F(Hud, TheEquipmentStripKeepsTheOrderOfPuttingOnAndClosesGaps) {
    start();
    // Each icon starts 10 points after the end of the one before it. The first is at 10, the
    // second at 10 + 30 + 10 = 50 and the third at 50 + 34 + 10 = 94. With the helmet gone, the
    // knife follows the boots and lands at 50.
    hud->addToItemPanel(IT_BOOTS);   // 30 wide
    hud->addToItemPanel(IT_HELMET);  // 34
    hud->addToItemPanel(IT_KNIFE);   // 40
    hud->addToItemPanel(IT_POISON);  // no icon: not added
    EXPECT_EQ(iconXs(), (std::vector<float>{10, 50, 94}));
    Node* knife = hud->getItemPanel()->getChildByTag(IT_KNIFE);
    ASSERT_NE(knife, nullptr);
    EXPECT_EQ(knife->getAnchorPoint(), Vec2(0, 0.5f));
    EXPECT_FLOAT_EQ(knife->getPositionY(), 23);
    hud->removeFromItemPanel(IT_HELMET);  // used up: the knife moves into its place
    EXPECT_EQ(iconXs(), (std::vector<float>{10, 50}));
    EXPECT_FLOAT_EQ(knife->getPositionX(), 50);
    EXPECT_EQ(hud->getItemPanel()->getChildByTag(IT_HELMET), nullptr);
    hud->removeFromItemPanel(IT_ARMOR);  // not worn: nothing happens
    EXPECT_EQ(hud->getItems().size(), 2u);

    // A second piece of a kind shows a second icon; using the kind up takes both, so no entry
    // is left pointing at an icon that is gone.
    hud->addToItemPanel(IT_BOOTS);
    hud->removeFromItemPanel(IT_BOOTS);
    // Before the removal the strip held boots at 10, the knife at 50 and boots again at 100. With
    // both pairs gone the knife is first and moves to 10.
    EXPECT_EQ(iconXs(), (std::vector<float>{10}));
    EXPECT_EQ(hud->getItemPanel()->getChildrenCount(), 1u);
    step(2);
}

// Found pieces and the shop's goods each show their own picture; what is not worn shows none.
TEST_F(Hud, TheEquipmentStripShowsEachPieceWithItsOwnPicture) {
    start();
    // clang-format off
    const std::pair<TItemType, const char*> cases[] = {
        {IT_BOOTS, "boots.png"},       {IT_HELMET, "helmet.png"},     {IT_KNIFE, "knife.png"},
        {IT_ARMOR, "armor.png"},       {IT_BOOTS_EX, "bootsEx.png"},  {IT_KNIFE_EX, "knifeEx.png"},
        {IT_ARMOR_EX, "armorEx.png"},  {IT_HELMET_EX, "helmetEx.png"}, {IT_KEY, nullptr},
        {IT_BROTHER, nullptr},         {IT_IMMORTALITY, nullptr},
    };
    // clang-format on
    for (auto [type, picture] : cases) {
        SCOPED_TRACE(int(type));
        hud->addToItemPanel(type);
        auto* icon = dynamic_cast<Sprite*>(hud->getItemPanel()->getChildByTag(type));
        // A null picture marks a kind that must get no icon in the strip; the key, for one, is
        // shown beside the heads through addKey.
        if (!picture) {
            EXPECT_EQ(icon, nullptr);
            continue;
        }
        ASSERT_NE(icon, nullptr);
        ASSERT_NE(icon->getTexture(), nullptr);
        EXPECT_EQ(icon->getTexture()->getPath(), picture);
        hud->removeFromItemPanel(type);
    }
    // Covers both halves of the table: the entries with icons were removed one by one, and the
    // kinds without a picture must not have left an entry behind.
    EXPECT_TRUE(hud->getItems().empty());
}

TEST_F(Hud, BlinksOverlapOnTheIconAndNeedAnIcon) {
    start();
    hud->onHelmetBlink();  // no helmet worn: nothing to blink
    hud->addToItemPanel(IT_ARMOR);
    Node* armor = hud->getItemPanel()->getChildByTag(IT_ARMOR);
    // Each call starts an action of its own instead of replacing the one that runs, so ten calls
    // leave ten running side by side. They started together and therefore fade in step: 6 frames
    // out and 6 frames back.
    for (int i = 0; i < 10; ++i) hud->onArmorBlink();
    EXPECT_EQ(armor->getNumberOfRunningActions(), 10u);
    step(6);  // 0.1 s: faded out
    EXPECT_LT(armor->getOpacity(), 10);
    step(6);
    EXPECT_GT(armor->getOpacity(), 245);
    hud->removeFromItemPanel(IT_ARMOR);  // the blinking goes with the icon
    step(3);
}

TEST_F(Hud, HeadsKeyScoreAndCoins) {
    start();
    Sprite* heads = hud->getHeadsPanel();
    hud->addHead();
    // The count goes up between the two calls, as it does when brothers are found one after
    // another. The second head then stands at 10 + 20 + 4 = 34.
    Utils::sharedUtils()->brothersFound = 1;
    hud->addHead();
    ASSERT_EQ(heads->getChildrenCount(), 2u);
    EXPECT_EQ(heads->getChildren()[0]->getPosition(), Vec2(10, 20));
    EXPECT_EQ(heads->getChildren()[1]->getPosition(), Vec2(34, 20));  // 20 wide and 4 apart
    hud->addKey();
    hud->addKey();  // one key at a time
    ASSERT_NE(heads->getChildByTag(TAMainHUD::kKeyTag), nullptr);
    // The negative x puts the key to the left of the panel's origin, clear of the row of heads
    // that grows to the right from 10.
    EXPECT_EQ(heads->getChildByTag(TAMainHUD::kKeyTag)->getPosition(), Vec2(-25, 20));
    EXPECT_EQ(heads->getChildrenCount(), 3u);
    hud->removeKey();
    // The second call finds no key and must do no harm.
    hud->removeKey();
    EXPECT_EQ(heads->getChildByTag(TAMainHUD::kKeyTag), nullptr);

    hud->showScore(120);
    EXPECT_EQ(hud->getScoreLabel()->getString(), "Score: 120");
    // showScore gets its number as an argument, but showCoins takes none and prints the count held
    // in Utils, so that count has to be set first.
    Utils::sharedUtils()->coins = 31;
    hud->showCoins();
    EXPECT_EQ(hud->getCoinsLabel()->getString(), "Coins: 31");
}

TEST_F(Hud, PauseSlidesInThenPausesTheEngineAndClosingResumesAtOnce) {
    start();
    auto& audio = shell::audio();  // requests since start-up: count what this test adds
    const uint64_t mark = audio.recorded();
    // Through the pause button, as the player does it.
    TouchDispatcher::instance().touchBegan(1, Vec2(996, 612));
    TouchDispatcher::instance().touchEnded(1, Vec2(996, 612));
    // The HUD's own flag turns true with the touch, while the director is paused only once the
    // dialog has arrived. Between the two the game is still running.
    EXPECT_TRUE(hud->getIsPaused());
    EXPECT_EQ(audio.requestsSince(mark, "playEffect").size(), 1u);  // the click
    step(15);
    EXPECT_FALSE(Director::instance().isPaused());  // the game runs during the slide
    EXPECT_GT(hud->getPauseDialog()->getPositionX(), -1300);
    // The slide lasts half a second, 30 frames. 15 + 16 = 31 steps take it to its end with one
    // frame to spare, which is why the other tests step 31 as well.
    step(16);
    EXPECT_TRUE(Director::instance().isPaused());
    EXPECT_EQ(hud->getPauseDialog()->getPosition(), hud->getPauseShownPosition());
    EXPECT_EQ(audio.requestsSince(mark, "pauseMusic").size(), 1u);

    // The same call opens and closes, depending on the flag. On closing, the flag, the director
    // and the music are all back before the next frame, and only then does the dialog slide away.
    hud->onPause();  // the back key closes it
    EXPECT_FALSE(hud->getIsPaused());
    EXPECT_FALSE(Director::instance().isPaused());
    EXPECT_EQ(audio.requestsSince(mark, "resumeMusic").size(), 1u);
    step(31);
    EXPECT_EQ(hud->getPauseDialog()->getPosition(), hud->getPauseHiddenPosition());
}

TEST_F(Hud, PausePressedTwiceWithinHalfASecondNeverPauses) {
    start();
    hud->onPause();
    step(10);
    const float turnedAt = hud->getPauseDialog()->getPositionX();
    hud->onPause();
    // 60 frames are twice the length of a slide, so a pause still pending from the first opening
    // would show up within the loop.
    for (int f = 0; f < 60; ++f) {
        step();
        ASSERT_FALSE(Director::instance().isPaused()) << "frame " << f;
        EXPECT_LE(hud->getPauseDialog()->getPositionX(), turnedAt);  // heading back, not on
    }
    EXPECT_EQ(hud->getPauseDialog()->getPosition(), hud->getPauseHiddenPosition());
    // With no action left on the dialog, nothing remains there that could pause the engine later.
    EXPECT_EQ(hud->getPauseDialog()->getNumberOfRunningActions(), 0u);

    // Open, close, open again: the engine pauses when the last opening arrives, not when the
    // first one would have.
    hud->onPause();
    step(10);
    hud->onPause();
    step(10);
    hud->onPause();
    // Counted from the first press, the dialog opens at frame 0, closes at 10 and opens again at
    // 20. The first opening would have arrived at about frame 30, so an engine still running at 35
    // shows that its pause was dropped. By frame 51 the last opening has arrived.
    step(15);
    EXPECT_FALSE(Director::instance().isPaused());
    step(16);
    EXPECT_TRUE(Director::instance().isPaused());
    EXPECT_EQ(hud->getPauseDialog()->getPosition(), hud->getPauseShownPosition());
}

TEST_F(Hud, ResumeClosesTheDialogAndTheTogglesFlipTheVolumes) {
    start();
    hud->onPause();
    step(31);
    ASSERT_TRUE(Director::instance().isPaused());
    auto t = toggles();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0]->getSelectedIndex(), 0u);  // "Sound: on"
    // The engine is paused here and no frame is stepped, so a toggle must change the volume within
    // the call itself.
    t[0]->activate();
    EXPECT_FLOAT_EQ(Utils::sharedUtils()->getSoundVolume(), 0.f);
    EXPECT_EQ(t[0]->getSelectedIndex(), 1u);  // "Sound: off"
    t[0]->activate();
    // Switching back on brings back the 0.5 from before, not full volume.
    EXPECT_FLOAT_EQ(Utils::sharedUtils()->getSoundVolume(), 0.5f);
    t[1]->activate();
    EXPECT_FLOAT_EQ(Utils::sharedUtils()->getMusicVolume(), 0.f);
    EXPECT_FLOAT_EQ(Utils::sharedUtils()->getSoundVolume(), 0.5f);

    MenuItem* resume = dialogItem(TAMainHUD::kResumeTag);
    MenuItem* exitItem = dialogItem(TAMainHUD::kExitTag);
    ASSERT_NE(resume, nullptr);
    ASSERT_NE(exitItem, nullptr);
    EXPECT_LT(exitItem->getPositionX(), resume->getPositionX());  // "Exit" on the left
    resume->activate();
    EXPECT_FALSE(hud->getIsPaused());
    EXPECT_FALSE(Director::instance().isPaused());
    step(31);
    EXPECT_EQ(hud->getPauseDialog()->getPosition(), hud->getPauseHiddenPosition());
    // Resume only closes the dialog; the message that ends the game belongs to the exit.
    EXPECT_EQ(rec.count("MSG_TERMINATE"), 0);
}

TEST_F(Hud, ExitLeavesForTheMainMenuWithoutSubmittingTheScore) {
    HostCalls host;
    TAViewBridge::sharedBridge()->setHost(&host);
    start();
    // Gives the game a score, so that there is something that could have been submitted.
    hud->showScore(500);
    hud->onPause();
    step(31);
    MenuItem* exitItem = dialogItem(TAMainHUD::kExitTag);
    ASSERT_NE(exitItem, nullptr);
    exitItem->activate();
    EXPECT_EQ(rec.count("MSG_TERMINATE"), 1);
    EXPECT_EQ(rec.senders().back(), hud);
    EXPECT_FALSE(Director::instance().isPaused());
    // The menu scene is only waiting at this point and takes over during the next frame. The two
    // calls below fall into that gap, where the old HUD still exists and can still be touched.
    EXPECT_NE(Director::instance().getNextScene(), nullptr);
    hud->pauseCallback(exitItem);  // a second touch before the change is ignored
    hud->onPause();
    EXPECT_EQ(rec.count("MSG_TERMINATE"), 1);
    step();
    EXPECT_NE(Director::instance().getRunningScene(), scene);
    EXPECT_TRUE(std::find(host.methods.begin(), host.methods.end(), "postScore") == host.methods.end());
}

TEST_F(Hud, TheImmortalitySignShowsForTheWholeLevel) {
    // Has to come before start(), because the sign is made together with the HUD and not when the
    // flag changes.
    Utils::sharedUtils()->isImmortal = true;
    start();
    Sprite* sign = hud->getImmortalSign();
    ASSERT_NE(sign, nullptr);
    EXPECT_EQ(sign->getParent(), hud);
    EXPECT_EQ(sign->getPosition(), Vec2(48, 592));
    Utils::sharedUtils()->isImmortal = false;  // consumed during the level: the sign stays
    step(120);
    EXPECT_TRUE(sign->isVisible());
    EXPECT_EQ(hud->getImmortalSign(), sign);
}

TEST_F(Hud, LeavingTheStageDropsItsNodesAndObservations) {
    start();
    hud->addToItemPanel(IT_KNIFE);
    // Holds a reference of its own, so the HUD outlives its removal from the scene. The checks
    // below then see what leaving the stage itself cleans up, not what destruction does.
    RefPtr<TAMainHUD> keep(hud);
    hud->removeFromParent();
    EXPECT_EQ(hud->getChildrenCount(), 0u);
    EXPECT_TRUE(hud->getItems().empty());
    EXPECT_FALSE(NotificationCenter::instance().isObserving(hud, "MSG_SHOW_PANEL"));
    EXPECT_FALSE(NotificationCenter::instance().isObserving(hud, "MSG_TERMINATE"));
    // Calls from the game layer after that do nothing.
    hud->addToItemPanel(IT_BOOTS);
    hud->onArmorBlink();
    hud->showScore(3);
    hud->addKey();
    step();
}

TEST_F(Hud, MissingPicturesAndFontsLeaveAWorkingHud) {
    // The files go after SetUp has filled the root and before start(), so the HUD is the one that
    // meets the gaps.
    for (const char* f : {"screen.png", "panel.png", "btnPause.png", "dlgbody.png", "boots.png", "fonts/f8_25sd.fnt",
                          "fonts/f8_50sd.fnt"})
        fs::remove(root / f);
    start();
    EXPECT_EQ(hud->getPauseMenu(), nullptr);
    EXPECT_EQ(hud->getScoreLabel(), nullptr);
    // Without the fonts there are no labels, so both calls must cope with a null label.
    hud->showScore(10);
    hud->showCoins();
    hud->addToItemPanel(IT_BOOTS);
    hud->addToItemPanel(IT_KNIFE);
    // Boots without a picture still get an entry, but one of width 0, so the knife stands at 10 +
    // 0 + 10 = 20.
    EXPECT_EQ(iconXs(), (std::vector<float>{10, 20}));  // an empty boots icon takes no room
    hud->onPause();                                     // the back key still pauses
    step(31);
    EXPECT_TRUE(Director::instance().isPaused());
    hud->onPause();
    EXPECT_FALSE(Director::instance().isPaused());
}

// Helmet, armor, boots and knife worn, with the buttons on either side: every icon in sight.
TEST_F(Hud, TheTouchButtonsNeverCoverTheEquipmentStripOnEitherSide) {
    // Each round builds a new HUD after setting the side and takes it off the stage at the end, so
    // two HUDs are never on the scene together.
    for (bool left : {true, false}) {
        SCOPED_TRACE(left ? "buttons left" : "buttons right");
        Utils::sharedUtils()->isLeft = left;
        start();
        for (TItemType t : {IT_HELMET_EX, IT_ARMOR_EX, IT_BOOTS_EX, IT_KNIFE_EX}) hud->addToItemPanel(t);
        for (const auto& e : hud->getItems()) {
            const Size s = e->node->getContentSize();
            // The item panel is scaled by 1.1, so the icon's own size is not its size on screen.
            // Converting two opposite corners to world space brings in both the scale and the
            // panel's place.
            const Vec2 a = e->node->convertToWorldSpace(Vec2(0, 0)),
                       b = e->node->convertToWorldSpace(Vec2(s.width, s.height));
            const Rect icon(a.x, a.y, b.x - a.x, b.y - a.y);
            for (Sprite* button : {hud->getControl()->getJumpButton(), hud->getControl()->getKickButton()}) {
                // A button without a picture would have an empty box, and the overlap check below
                // would then pass without proving anything.
                ASSERT_GT(button->getBoundingBox().size.width, 0.f);
                EXPECT_FALSE(icon.intersectsRect(button->getBoundingBox())) << int(e->type);
            }
        }
        hud->removeFromParent(true);
    }
}

// Keys in use fade the touch buttons out; the first touch brings them back as designed.
TEST_F(Hud, TheTouchButtonsStepAsideWhileKeysPlayAndComeBackAtATouch) {
    start();
    InputEvents& input = InputEvents::instance();
    // Starts from pointer use, so the buttons are at their normal opacity of 150 before the key
    // arrives.
    input.notePointer();
    step(2);
    Sprite* jump = hud->getControl()->getJumpButton();
    EXPECT_EQ(jump->getOpacity(), 150);
    KeyEvent right;
    right.key = Key::Right;
    right.pressed = true;
    input.dispatchKey(right);
    step(30);  // half a second: faded out
    EXPECT_EQ(jump->getOpacity(), 0);
    EXPECT_EQ(hud->getControl()->getKickButton()->getOpacity(), 0);
    TouchDispatcher::instance().touchBegan(1, Vec2(600, 300));
    // A single frame is enough: the buttons come back at once, without a fade like the one that
    // hid them.
    step(1);
    EXPECT_EQ(jump->getOpacity(), 150);
    TouchDispatcher::instance().touchEnded(1, Vec2(600, 300));
    // InputEvents is shared by the whole process, so the key is let go to keep it from staying
    // held for the tests that follow.
    right.pressed = false;
    input.dispatchKey(right);
}
