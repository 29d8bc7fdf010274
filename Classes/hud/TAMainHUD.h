#pragma once

#include <optional>
// The layer above the level: the frame around the room, the top strip with the gauges, score,
// coins, brothers' heads and the key, the bottom strip with the equipment worn, the touch and
// desktop controls, the pause button and the pause dialog that slides in from the left.

#include <functional>
#include <vector>

#include "shell/GameTypes.h"
#include "engine/core/Action.h"
#include "engine/core/Node.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Menu.h"

class Hero;
class SwipeJoystick;
class TAKeyControls;

// A door that gives the rooms behind it their own frame colour ("r", "g", "b" of the level
// file). The skull door implements it; the HUD tints when the hero comes out of one.
class TADoorColor {
public:
    virtual ~TADoorColor() = default;
    virtual int getR() const = 0;
    virtual int getG() const = 0;
    virtual int getB() const = 0;
};

// One icon of the equipment strip; the icon itself belongs to the strip.
class PanelItemElement : public eng::Ref {
public:
    PanelItemElement(TItemType t, eng::Node* n) : type(t), node(n) {}
    TItemType type;
    eng::Node* node;  // not owned
};

class TAMainHUD : public eng::Layer {
public:
    static constexpr int kHeadsPanelTag = 1976;
    static constexpr int kKeyTag = 777;
    static constexpr int kResumeTag = 8;
    static constexpr int kExitTag = 9;
    static constexpr float kSlideTime = 0.5f;
    // The pause dialog keeps the keys' focus while it is on screen.
    static constexpr int kDialogFocusPriority = 1;
    static constexpr eng::Color3B kPanelColor{172, 147, 147};
    static constexpr eng::Color3B kMenuColor{85, 212, 0};
    static constexpr eng::Color3B kHintColor{255, 236, 170};
    static constexpr int kKeysHintTag = 1977;
    static constexpr double kKeysHintTime = 6.0;  // seconds on screen before it fades

    static TAMainHUD* create(Hero* hero);
    bool init() override;
    ~TAMainHUD() override;

    void update(double dt) override;
    void onEnter() override;
    void onExit() override;

    Hero* getHero() const { return hero; }
    void setHero(Hero* h) { hero = h; }

    void showScore(int n);
    void showCoins();
    void addHead();
    void addKey();
    void removeKey();
    void addToItemPanel(int type);
    void removeFromItemPanel(int type);
    void arrangeItemPanel();
    void onHelmetBlink();
    void onBootsBlink();
    void onKnifeBlink();
    void onArmorBlink();
    void setPanelScreenRGB(uint8_t r, uint8_t g, uint8_t b);
    void onHeroOutFromSkullDoor(eng::Ref* door);

    void onPause();
    // Asked at every press of the pause button or the back key; no pause opens or closes while
    // it says no. Without one the pause always may.
    void setPauseAllowed(std::function<bool()> allowed) { pauseAllowed = std::move(allowed); }
    // A pause dialog on its way in goes back out at once, without pausing or resuming anything:
    // what takes over the screen (game over, the level door) holds the game itself.
    void withdrawPause();
    void pauseCallback(eng::Ref* item);
    void onSoundMenu(eng::Ref* item);
    void onMusicMenu(eng::Ref* item);
    void showPauseScreen(bool open);
    void setPauseGame(bool paused);
    void endSlidePause();

    void showPanel(eng::Ref* = nullptr) {}
    void hidePanel() {}
    void onAllBrothersFound(eng::Ref* = nullptr) {}
    void btnPause_press() {}
    void onTerminate(eng::Ref* = nullptr);

    // For the game layer and tests.
    bool getIsPaused() const { return isPaused; }
    SwipeJoystick* getControl() const { return control; }
    TAKeyControls* getKeyControls() const { return keyControls; }
    eng::Sprite* getScreenFrame() const { return screenFrame; }
    // Where the level can show through the screen frame, in design points: the frame hides
    // everything outside. Nothing while the frame does not hide it (not shown, faded, turned).
    std::optional<eng::Rect> getRoomWindow() const;
    eng::Sprite* getTopPanel() const { return topPanel; }
    eng::Sprite* getHeadsPanel() const { return headsPanel; }
    eng::Sprite* getItemPanel() const { return itemPanel; }
    eng::LabelBMFont* getScoreLabel() const { return scoreLabel; }
    eng::LabelBMFont* getCoinsLabel() const { return coinsLabel; }
    eng::Menu* getPauseMenu() const { return pauseMenu; }
    // The pause dialog, built when first shown (or asked for here) rather than at the level's
    // start: its plate and big font are not drawn until the player pauses.
    eng::Sprite* getPauseDialog() { return pauseDialogBuilt(); }
    eng::Sprite* getImmortalSign() const { return immortalSign; }
    eng::Vec2 getPauseShownPosition() const { return pauseShownPosition; }
    eng::Vec2 getPauseHiddenPosition() const { return pauseHiddenPosition; }
    const std::vector<eng::RefPtr<PanelItemElement>>& getItems() const { return items; }

private:
    void initJoystick();
    void initTopPanel();
    void initPauseMenu();
    void initPauseLayer();
    eng::Sprite* pauseDialogBuilt();
    void showKeysHint();
    void blink(int tag);
    float firstIconX() const;
    const char* text(int k) const;

    Hero* hero = nullptr;
    // Children, valid while on stage.
    SwipeJoystick* control = nullptr;
    TAKeyControls* keyControls = nullptr;
    eng::Sprite* screenFrame = nullptr;
    eng::Sprite* topPanel = nullptr;
    eng::Sprite* headsPanel = nullptr;
    eng::Sprite* itemPanel = nullptr;
    eng::Sprite* immortalSign = nullptr;
    eng::LabelBMFont* scoreLabel = nullptr;
    eng::LabelBMFont* coinsLabel = nullptr;
    eng::Menu* pauseMenu = nullptr;
    eng::Layer* pauseLayer = nullptr;
    eng::Sprite* pauseDialog = nullptr;

    std::vector<eng::RefPtr<PanelItemElement>> items;
    bool isPaused = false;
    bool isLeaving = false;  // "Exit" was pressed; the scene change is on its way
    std::function<bool()> pauseAllowed;
    eng::Vec2 pauseHiddenPosition, pauseShownPosition;
    // Kept to be run again and again; every run is a fresh copy, since a started action is spent.
    eng::RefPtr<eng::Action> slideIn, slideOut;
    eng::Color3B panelColor = kPanelColor;
    int shownScore = 0;
};
