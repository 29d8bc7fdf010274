#pragma once
// The level selection: a door per level, open once the level before it is done.

#include <string>

#include "engine/core/Node.h"
#include "engine/input/InputNode.h"
#include "engine/ui/Menu.h"

class LevMap : public eng::InputEnabled<eng::LayerColor> {
public:
    static eng::Scene* scene();
    static LevMap* create();
    static LevMap* thisLayer;  // the layer the last scene() built
    bool init() override;
    void initBack(const std::string& name);
    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(const eng::Touch&) override { return false; }
    void onBackKey() override { mnuBack(); }

    void initMenu();
    void menuCallback(eng::Ref* item);
    void mnuBack();

    // The door menu (tags 1 to 6), once initMenu ran.
    eng::Menu* getDoors() const { return doors; }

private:
    eng::Menu* doors = nullptr;
};
