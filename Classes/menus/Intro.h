#pragma once
// The main menu: the game's hub, over the demo level. The buttons come a second after entering;
// the back key asks whether to leave the game.

#include <string>

#include "engine/core/Node.h"
#include "engine/input/InputNode.h"
#include "engine/layout/Layout.h"
#include "engine/ui/Menu.h"

class Intro : public eng::InputEnabled<eng::LayerColor>, public eng::LayoutOwner {
public:
    // Settings-store key of the social page's link; an empty, malformed or non-web value is
    // refused (logged) in favour of kDefaultSocialUrl.
    static constexpr const char* kSocialUrlKey = "socialPageUrl";
    static constexpr const char* kDefaultSocialUrl = "https://www.facebook.com/TumblekinGame";
    static constexpr int kSocialReward = 3000;

    static eng::Scene* scene();
    static Intro* create();
    static Intro* thisLayer;  // the layer the last scene() built
    bool init() override;
    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(const eng::Touch&) override { return false; }
    void onBackKey() override;

    std::function<void(eng::Ref*)> resolveSelector(std::string_view selector, eng::Node* item) override;

    void initMenu();
    void onPlay();
    void onOptions();
    void onLevMap();
    void onShop();
    void onLeaderboard();
    void onFacebook();
    void showExitPopup();
    void onExitPopupButton(eng::Node* button);

    // The level "Start" leads to from the stored progress; empty once the last level is done.
    static std::string nextLevel();
    // The social page's link from the settings, or the default when the stored one is unusable.
    static std::string socialUrl();

    eng::Menu* getMenu() const { return menu; }
    eng::Menu* getSocialMenu() const { return socialMenu; }
    bool isExitQuestionShown() const { return exitQuestion; }

private:
    eng::Menu* menu = nullptr;        // a child once initMenu ran
    eng::Menu* socialMenu = nullptr;  // a child while the reward is still to be taken
    eng::MenuItem* itemStart = nullptr;
    eng::MenuItem* itemOptions = nullptr;
    eng::MenuItem* itemLevels = nullptr;
    eng::MenuItem* itemShop = nullptr;
    eng::MenuItem* itemScores = nullptr;
    bool exitQuestion = false;
};
