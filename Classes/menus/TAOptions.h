#pragma once
// The options: effect and music volume in tenths, the side of the on-screen controls, and the
// language. Every change is applied and stored at once.

#include <string>

#include "engine/core/Node.h"
#include "engine/input/InputNode.h"
#include "engine/ui/Menu.h"

class TAOptions : public eng::InputEnabled<eng::LayerColor> {
public:
    // Heading and selector tags.
    static constexpr int kTagSoundHead = 0, kTagMusicHead = 1, kTagButtonsHead = 2, kTagSide = 3, kTagLanguageHead = 5,
                         kTagLanguage = 6, kTagMusic = 7, kTagSound = 8;

    static eng::Scene* scene();
    static TAOptions* create();
    static TAOptions* thisLayer;  // the layer the last scene() built
    bool init() override;
    void initBack(const std::string& name);
    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(const eng::Touch&) override { return false; }
    void onBackKey() override { mnuBack(); }

    void mnuInit();
    void mnuInitEnd();
    void menuCallback(eng::Ref* item);
    void mnuBack();
    eng::MenuItem* createSubItem(const std::string& text, const eng::Color3B& colour);

    // The stored volume as a selector index: tenths, rounded, 0 to 10.
    static int volumeIndex(float volume);

    eng::Menu* getMenu() const { return menu; }
    eng::MenuItemToggle* getSoundSelector() const { return sound; }
    eng::MenuItemToggle* getMusicSelector() const { return music; }
    eng::MenuItemToggle* getSideSelector() const { return side; }
    eng::MenuItemToggle* getLanguageSelector() const { return language; }

private:
    void storeSide(bool left);
    eng::Menu* menu = nullptr;
    eng::MenuItemToggle* sound = nullptr;
    eng::MenuItemToggle* music = nullptr;
    eng::MenuItemToggle* side = nullptr;
    eng::MenuItemToggle* language = nullptr;
};
