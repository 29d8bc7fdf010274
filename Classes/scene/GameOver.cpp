/*
 * Puts up the lost-level screen once and carries out the player's choice. show() builds a dimmed
 * backdrop, a blinking title and a two-item menu, posts MSG_TERMINATE, pauses the director and
 * starts reading the same level ahead. The menu callbacks lead to replay() or exit(), which resume
 * the director before changing scene. Two flags guard this: shown stops a second screen,
 * choiceMade a second choice, and reset() clears both for a new attempt.
 */
#include "scene/GameOver.h"

#include <vector>

#include "shell/Messages.h"
#include "shell/Texts.h"
#include "shell/Utils.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Notifications.h"
#include "engine/render/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"

using namespace eng;

namespace {
constexpr Color3B kColor{85, 212, 0};
constexpr Color4B kDim{0, 0, 0, 150};
constexpr int kReplayTag = 8;
constexpr int kExitTag = 9;
}  // namespace

void GameOver::show(Ref* layer, Node* parent) {
    if (shown) return;
    const int lang = Utils::sharedUtils()->language;
    Size win = Director::instance().getWinSize();
    const float W = win.width, H = win.height;

    LabelBMFont* replayLabel = LabelBMFont::create(Texts::text(Texts::GameLayer, 0, lang), "fonts/f8_50sd.fnt");
    LabelBMFont* exitLabel = LabelBMFont::create(Texts::text(Texts::GameLayer, 1, lang), "fonts/f8_50sd.fnt");
    // The callbacks hold a bare this, so this object must outlive the menu. A label that could not
    // be made leaves its item null, and it is then kept out of the menu below.
    MenuItemLabel* again = replayLabel ? MenuItemLabel::create(replayLabel, [this](Ref*) { replay(); }) : nullptr;
    MenuItemLabel* quit = exitLabel ? MenuItemLabel::create(exitLabel, [this](Ref*) { exit(); }) : nullptr;
    if (again) again->setTag(kReplayTag);
    if (quit) quit->setTag(kExitTag);

    // The lost level stays in sight behind, dimmed, so the title and the choice stand out.
    if (LayerColor* dim = LayerColor::create(kDim)) parent->addChild(dim, 0);
    if (LabelBMFont* title = LabelBMFont::create(Texts::text(Texts::GameLayer, 2, lang), "fonts/f8_100sd.fnt")) {
        title->setPosition(W / 2, H / 2);
        title->setColor(kColor);
        title->runAction(RepeatForever::create(
            Sequence::create(FadeOut::create(0.3), FadeIn::create(0.3), FadeOut::create(0.3), FadeIn::create(0.3))));
        parent->addChild(title, 0);
    }
    std::vector<MenuItem*> items;
    if (quit) items.push_back(quit);
    if (again) items.push_back(again);
    Menu* menu = Menu::create(items);
    menu->alignItemsHorizontally(100);
    float h = again ? again->getContentSize().height : 0.f;
    // Two item heights below the title's centre: with H = 640 and h = 50 the menu sits at 320 -
    // 100 = 220.
    menu->setPosition(W / 2, H / 2 - 2 * h);
    menu->setColor(kColor);
    menu->setFocusPriority(2);  // above the HUD's pause dialog
    menu->setDefaultFocus(again);
    parent->addChild(menu, 0);

    // Set before the message goes out, so a receiver that asks isShown() already gets true.
    shown = true;
    NotificationCenter::instance().post(MSG_TERMINATE, layer);
    Director::instance().pause();
    // "Again" then only builds the level.
    Utils::sharedUtils()->readLevelAhead(Utils::sharedUtils()->levelFile);
}

// choiceMade is shared with exit(), so the first touch on either item shuts out both. The director
// must be resumed here because show() left it paused.
void GameOver::replay() {
    if (choiceMade) return;
    Utils* u = Utils::sharedUtils();
    u->play_CLICK();
    choiceMade = true;
    Director::instance().resume();
    u->goToLevel(u->levelFile);
}

void GameOver::exit() {
    if (choiceMade) return;
    Utils* u = Utils::sharedUtils();
    u->play_CLICK();
    choiceMade = true;
    Director::instance().resume();
    u->goToIntro();
}
