/*
 * Puts the main menu over a running demo level and sends the player on from there. Entering
 * schedules two steps: after half a second the next level is read ahead, and after one second
 * initMenu builds the buttons. The buttons that change scene first disable the menu, then post
 * MSG_TERMINATE so that running parts stop, and then ask Utils for the new scene. Stored level
 * goals decide where play leads, and a stored flag decides whether the social button with its
 * reward is shown.
 */
#include "menus/Intro.h"

#include <algorithm>
#include <cstdio>

#include "hud/TAPopup.h"
#include "scene/IntroGame.h"
#include "shell/Messages.h"
#include "shell/SceneLoaders.h"
#include "shell/TAGameData.h"
#include "shell/TAViewBridge.h"
#include "shell/Texts.h"
#include "shell/Utils.h"
#include "shell/VisibleRect.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Notifications.h"
#include "engine/core/Settings.h"
#include "engine/render/Label.h"
#include "engine/ui/MenuItemImage.h"

using namespace eng;

Intro* Intro::thisLayer = nullptr;

Scene* Intro::scene() {
    // Set first, so that code run while the scene and the demo are built finds the demo's level
    // name.
    Utils::sharedUtils()->levelFile = "Intro.tmx";
    Node* layer = nullptr;
    Scene* scene = buildMenuScene("intro1136.ccbi", "Intro", std::make_shared<MainMenuSceneLoader>(), &layer);
    thisLayer = dynamic_cast<Intro*>(layer);
    // Lifts the menu layer above the demo, which is added at order 0.
    if (thisLayer) thisLayer->setLocalZOrder(1);
    // The demo level plays behind the menu.
    if (Node* demo = IntroGame::create()) scene->addChild(demo, 0);
    return scene;
}

Intro* Intro::create() { return createAutoreleased<Intro>(); }

bool Intro::init() {
    // An alpha of 1 out of 255 leaves the demo visible; an opaque fill would hide it.
    if (!LayerColor::init(Color4B{0, 0, 0, 1})) return false;
    exitQuestion = false;
    setSingleTouchEnabled(true);
    setBackKeyEnabled(true);
    return true;
}

void Intro::onEnter() {
    InputEnabled::onEnter();
    runAction(Sequence::create(DelayTime::create(1.0), CallFunc::create([this] { initMenu(); })));
    // Once the menu's first frames are drawn, beside the demo's light ones.
    scheduleOnce(
        "read ahead",
        [](double) {
            // An empty name means the last level is done, so there is nothing to read.
            if (std::string level = nextLevel(); !level.empty()) Utils::sharedUtils()->readLevelAhead(level);
        },
        0.5);
}

void Intro::onExit() {
    InputEnabled::onExit();
    // The menu's items go first, while the pointer is still good. The members don't own what they
    // point to, so all are cleared once the children are removed; the handlers test menu for null
    // before using it.
    if (menu) menu->removeAllChildren(true);
    removeAllChildren(true);
    menu = socialMenu = nullptr;
    itemStart = itemOptions = itemLevels = itemShop = itemScores = nullptr;
}

// Gives the layout's named buttons their handlers; an unknown name gets an empty function.
std::function<void(Ref*)> Intro::resolveSelector(std::string_view selector, Node*) {
    if (selector == "onPlay:") return [this](Ref*) { onPlay(); };
    if (selector == "onOptions:") return [this](Ref*) { onOptions(); };
    if (selector == "onLeaderboard:") return [this](Ref*) { onLeaderboard(); };
    return {};
}

namespace {

MenuItem* textItem(int pair, const char* font, std::function<void()> handler) {
    LabelBMFont* label = LabelBMFont::create(Texts::text(Texts::Intro, pair, Utils::sharedUtils()->language), font);
    // With no label there is no item, and initMenu leaves that row out.
    if (!label) return nullptr;
    return MenuItemLabel::create(label, [handler = std::move(handler)](Ref*) { handler(); });
}

// What the pill does and what it gives, right of its speech bubble, each line shrunk to fit.
void labelSocialButton(MenuItem* button) {
    const int lang = Utils::sharedUtils()->language;
    const Size s = button->getContentSize();
    const float left = 0.33f * s.width, width = s.width - left - 10;
    char reward[64];
    // The translated text serves as the format, so in each language it must take exactly one int.
    // A result over 63 bytes is cut.
    std::snprintf(reward, sizeof reward, Texts::text(Texts::Hints, 4, lang), Intro::kSocialReward);
    const std::pair<std::string, float> lines[] = {{Texts::text(Texts::Hints, 3, lang), 0.68f}, {reward, 0.32f}};
    for (const auto& [text, y] : lines) {
        LabelBMFont* l = LabelBMFont::create(text, "fonts/f8_25sd.fnt");
        if (!l) continue;
        const float w = l->getContentSize().width;
        l->setScale(std::min(0.9f, w > 0 ? width / w : 1.f));
        l->setPosition(left + width / 2, y * s.height);
        l->setColor(y > 0.5f ? Color3B{255, 255, 255} : Color3B{255, 221, 85});
        button->addChild(l, 5);
    }
}

bool isWebLink(const std::string& url) {
    const bool scheme = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
    const size_t hostAt = url.find("://") + 3;
    if (!scheme || url.size() <= hostAt || url[hostAt] == '/') return false;
    // Refuses spaces and control characters anywhere in the link. The unsigned type matters: as
    // negative chars, bytes from 0x80 up would count as below a space and be refused.
    return std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= ' ' || c == 0x7f; });
}

}  // namespace

std::string Intro::socialUrl() {
    std::string url = SettingsStore::instance().getString(kSocialUrlKey, kDefaultSocialUrl);
    if (isWebLink(url)) return url;
    ENG_LOGE("setting %s: \"%s\" is not an http or https link; opening the game's own page instead", kSocialUrlKey,
             url.c_str());
    return kDefaultSocialUrl;
}

void Intro::initMenu() {
    Utils* u = Utils::sharedUtils();
    u->playIntroMusic(true);

    const float visW = VisibleRect::right().x - VisibleRect::left().x;
    const float visH = VisibleRect::top().y - VisibleRect::bottom().y;

    // Once the reward has been taken, the button is not built and socialMenu stays null.
    if (!TAGameData::sharedGameData()->isFacebook()) {
        if (MenuItemImage* fb = MenuItemImage::create("fb_btn.png", "fb_btn_s.png", [this](Ref*) { onFacebook(); })) {
            labelSocialButton(fb);
            // A menu of its own, so that it can be disabled apart from the main one. The button's
            // offsets count from where Menu::create places it, unlike the main menu, which is set
            // to the corner.
            socialMenu = Menu::create({fb});
            fb->setPosition(0.32f * visW, -0.41f * visH);
            fb->runAction(
                RepeatForever::create(Sequence::create(ScaleTo::create(0.3, 0.87f), ScaleTo::create(0.3, 0.97f))));
            addChild(socialMenu, 10);
        }
    }

    itemStart = textItem(0, "fonts/f8_50sd.fnt", [this] { onPlay(); });
    itemOptions = textItem(1, "fonts/f8_25sd.fnt", [this] { onOptions(); });
    itemLevels = textItem(2, "fonts/f8_50sd.fnt", [this] { onLevMap(); });
    itemShop = textItem(3, "fonts/f8_25sd.fnt", [this] { onShop(); });
    itemScores = textItem(4, "fonts/f8_25sd.fnt", [this] { onLeaderboard(); });

    menu = Menu::create();
    menu->setPosition(0, 0);
    const Size win = Director::instance().getWinSize();
    // Heights are shares of the visible height: at 640 the rows lie at 288, 256, 224, 192 and 160
    // before the menu is scaled.
    const std::pair<MenuItem*, float> rows[] = {
        {itemStart, 0.45f}, {itemOptions, 0.40f}, {itemLevels, 0.35f}, {itemShop, 0.30f}, {itemScores, 0.25f}};
    for (auto [item, p] : rows) {
        if (!item) continue;  // a missing font was logged by the label
        item->setPosition(win.width / 2, p * visH);
        menu->addChild(item);
    }
    menu->setDefaultFocus(itemStart);
    menu->setColor(Color3B{85, 212, 0});
    menu->setScale(1.2f);  // about the window centre, where a layer's anchor lies
    addChild(menu, 11);
    // Raises the whole menu by 10 after scaling. In a window 640 high, the start row at 288 is 32
    // below the centre, goes to 38.4 below it, and ends at 291.6.
    menu->setPosition(0, 10);
}

void Intro::onPlay() {
    // Keeps a second press from starting another change of scene. The menu may still be null,
    // since the layout can bind this handler before initMenu has run.
    if (menu) menu->setEnabled(false);
    Utils* u = Utils::sharedUtils();
    u->play_CLICK();
    NotificationCenter::instance().post(MSG_TERMINATE, this);
    const std::string level = nextLevel();
    if (level.empty()) u->goToFinish();
    else u->goToLevel(level);
}

// Goes by the highest level done, not the first one missing: with levels 1 and 3 done it gives
// Lev4.tmx. A finished Lev6.tmx gives the empty name whatever the others say.
std::string Intro::nextLevel() {
    TAGameData* data = TAGameData::sharedGameData();
    if (data->getLevelGoal("Lev6.tmx")) return {};
    for (int k = 5; k >= 1; --k)
        if (data->getLevelGoal("Lev" + std::to_string(k) + ".tmx")) return "Lev" + std::to_string(k + 1) + ".tmx";
    return "Lev1.tmx";
}

void Intro::onOptions() {
    if (menu) menu->setEnabled(false);
    Utils::sharedUtils()->play_CLICK();
    NotificationCenter::instance().post(MSG_TERMINATE, this);
    Utils::sharedUtils()->goToOptions();
}

void Intro::onLevMap() {
    if (menu) menu->setEnabled(false);
    Utils::sharedUtils()->play_CLICK();
    NotificationCenter::instance().post(MSG_TERMINATE, this);
    Utils::sharedUtils()->goToLevMap();
}

void Intro::onShop() {
    if (menu) menu->setEnabled(false);
    Utils::sharedUtils()->play_CLICK();
    NotificationCenter::instance().post(MSG_TERMINATE, this);
    Utils::sharedUtils()->goShop();
}

// The scene stays, so the menu is left enabled and no MSG_TERMINATE is posted.
void Intro::onLeaderboard() {
    Utils::sharedUtils()->play_CLICK();
    TAViewBridge::sharedBridge()->showLeaderboard();
}

void Intro::onFacebook() {
    Utils* u = Utils::sharedUtils();
    TAGameData* data = TAGameData::sharedGameData();
    u->play_CLICK();
    u->urlOpenURL(socialUrl());
    // The button is gone once the flag is set, but a stale press must not pay twice.
    if (!data->isFacebook()) {
        // Lives to the end of this block, so both the balance and the flag must be stored inside
        // it.
        TAGameData::OneWrite reward;  // the coins and the flag that they were paid, together
        u->coins = Utils::addToBalance(u->coins, kSocialReward);
        data->setCoins(u->coins);
        data->setFacebook();
    }
    if (socialMenu) socialMenu->setEnabled(false);
    // Builds the main menu anew; with the flag set, initMenu leaves the social button out.
    u->goToIntro();
}

void Intro::onBackKey() {
    Utils::sharedUtils()->play_CLICK();
    showExitPopup();
}

void Intro::showExitPopup() {
    if (exitQuestion) return;
    TAPopup* popup = TAPopup::create("dlgbody.png");
    if (!popup) return;
    // Set once the popup exists: set earlier, a failed creation would block the question for good.
    exitQuestion = true;
    popup->setContentSize(Size(800, 450));
    popup->setTitle("", 20);
    const int lang = Utils::sharedUtils()->language;
    popup->setContentText(Texts::text(Texts::ExitQuestion, 0, lang), 20, 30, 100);
    // A one-line question reads best in the middle of the box.
    if (LabelBMFont* text = popup->getLabelContentText()) text->setAlignment(TextAlignment::Center);
    popup->setCallbackFunc(this, &Intro::onExitPopupButton);
    // The last argument is the tag onExitPopupButton looks at: 1 leaves the game, 0 stays.
    popup->addButton("btnN.png", "btnS.png", Texts::text(Texts::ExitQuestion, 1, lang), 0);
    popup->addButton("btnN.png", "btnS.png", Texts::text(Texts::ExitQuestion, 2, lang), 1);
    addChild(popup, 999);
}

void Intro::onExitPopupButton(Node* button) {
    Utils::sharedUtils()->play_CLICK();
    if (button && button->getTag() == 1) {
        RefPtr<Intro> keep(this);  // ending the loop tears down this scene under us
        // Stored settings are written out before the shutdown starts.
        SettingsStore::instance().flush();
        Director::instance().end();
        Utils::sharedUtils()->exitGame();
        return;
    }
    // Any other answer allows the back key to ask again.
    exitQuestion = false;
}
