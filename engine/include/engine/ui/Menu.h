#pragma once
// A menu: a layer that presses the MenuItems among its children.
//
// It takes touches as a one-touch handler at priority kHandlerPriority (-128, before the game's
// own layers and controls) and claims, swallowing it, a touch that begins on an enabled, visible
// item while the menu is enabled, visible (with all its ancestors) and on stage. The claimed
// item is shown pressed while the finger stays on it; sliding onto another item presses that
// one instead, sliding off releases it. Lifting the finger on a pressed item activates it once.
// One touch at a time: a second finger is not claimed and goes on to other handlers.
//
// Like a layer it fills the design area; it is placed by its lower-left corner at the centre
// of the window, so items at (0, 0) stand in the middle of the screen. Set its position to
// (0, 0) to place items in window coordinates.
//
// Colour and opacity set on the menu are given to every item (also to items added later);
// items keep any colour of their own until then.

#include <initializer_list>
#include <vector>

#include "engine/core/Node.h"
#include "engine/input/InputNode.h"
#include "engine/ui/MenuItem.h"

namespace eng {

class Menu : public InputEnabled<Layer> {
public:
    static constexpr int kHandlerPriority = -128;
    // Gap between items when an alignment is given none.
    static constexpr float kDefaultPadding = 5.f;

    static Menu* create() { return createAutoreleased<Menu>(std::vector<MenuItem*>{}); }
    static Menu* create(std::vector<MenuItem*> items) { return createAutoreleased<Menu>(std::move(items)); }
    static Menu* create(std::initializer_list<MenuItem*> items) { return create(std::vector<MenuItem*>(items)); }
    using InputEnabled::init;
    virtual bool init(std::vector<MenuItem*> items);

    void addChild(Node* child, int zOrder, int tag) override;
    using Node::addChild;

    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    void setColor(const Color3B& c) override;
    void setOpacity(uint8_t o) override;
    // The item under the finger being followed, if any.
    MenuItem* getSelectedItem() const { return selected_.get(); }

    // Keys and pads (FocusNavigator): whether the items can take the focus (the in-level pause
    // button, which the back key works, cannot); menus of a higher priority keep it to
    // themselves (popups, dialogs); the item the focus starts on (else the first one).
    void setFocusable(bool focusable) { focusable_ = focusable; }
    bool isFocusable() const { return focusable_; }
    void setFocusPriority(int priority) { focusPriority_ = priority; }
    int getFocusPriority() const { return focusPriority_; }
    void setDefaultFocus(MenuItem* item) { defaultFocus_ = item; }
    MenuItem* getDefaultFocus() const { return defaultFocus_; }
    // Enabled, on stage and shown with every ancestor: the menu takes touches and keys now.
    bool takesInput() const { return enabled_ && shownAndRunning(); }

    // All children, centred on the menu's origin. Rows and columns use each item's size as scaled.
    void alignItemsHorizontally(float padding = kDefaultPadding);
    void alignItemsVertically(float padding = kDefaultPadding);
    // Rows of `perRow` items, first row on top, filled left to right. Every column is as wide as
    // the widest item, every row as high as its tallest; a short last row is centred.
    void alignItemsInGrid(int perRow, float padding = kDefaultPadding);

    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(const Touch& touch) override;
    void onTouchMoved(const Touch& touch) override;
    void onTouchEnded(const Touch& touch) override;
    void onTouchCancelled(const Touch& touch) override;

private:
    MenuItem* itemAt(Vec2 world);
    bool shownAndRunning() const;
    std::vector<Node*> layoutChildren();
    void finishTouch(bool activate);

    bool enabled_ = true;
    bool tinted_ = false, faded_ = false;
    RefPtr<MenuItem> selected_;
    int touchId_ = -1;  // the touch being followed, -1 when none
    bool focusable_ = true;
    int focusPriority_ = 0;
    MenuItem* defaultFocus_ = nullptr;  // a child, or gone: only compared, never followed
};

}  // namespace eng
