#pragma once
// The keyboard's and the gamepad's way through menus. Every Menu on stage registers its items
// here; the navigator keeps one of them focused, shown in the item's own pressed look, moves the
// focus with the direction keys to the nearest item that way as the items are drawn (rows and
// columns need no description), presses it with the press keys, and turns the back keys into
// the back key.
//
// Only the menus of the highest focus priority among those that take input count, so a popup
// or a dialog above a scene keeps the focus to itself; items outside the window (a dialog slid
// off screen) and disabled items are passed over. The focus shows while keys or pads are in use
// and hides at the first touch or click; a new menu that comes while keys are in use shows it at
// once on its default item.
//
// While no menu item can take the focus, the navigator lets every event through (keys steer the
// hero in a level); while one can, it keeps the presses it acts on from the other listeners.

#include <map>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/input/InputEvents.h"
#include "engine/ui/MenuItem.h"

namespace eng {

class Menu;

class FocusNavigator {
public:
    enum class Action : uint8_t { Left, Right, Up, Down, Press, Back };

    static FocusNavigator& instance();

    // Takes the key and pad events from InputEvents and a frame hook from the director (once).
    void install();
    // The bindings; a key or button may do one action. The platform's own back key (Escape, the
    // phone's back) is the back key already and needs no binding.
    void clearBindings();
    void bindKey(Key key, Action action);
    void bindButton(GamepadButton button, Action action);

    void add(Menu* menu);
    void remove(Menu* menu);

    // The item with the focus, or null; shown or not.
    MenuItem* focused() const { return focused_.get(); }
    bool isShown() const { return shown_; }
    // Takes the focus off the items' look (a touch began).
    void hide();
    // Hides it and forgets where it was: the next key shows it on the default item.
    void forget() {
        hide();
        focused_.reset();
    }
    // Brings the focus up to date with the menus on stage: the frame hook calls it every frame.
    void refresh();

    // What the navigator does with one event; true when it used it. For the filter and tests.
    bool handleKey(const KeyEvent& e);
    bool handlePad(const GamepadEvent& e);

private:
    FocusNavigator() = default;
    std::vector<MenuItem*> candidates(MenuItem** preferred) const;
    void setFocus(MenuItem* item);
    void move(Action direction);
    bool act(Action action);

    std::vector<Menu*> menus_;  // not owned: each removes itself when it leaves the stage
    RefPtr<MenuItem> focused_;
    bool shown_ = false;
    bool installed_ = false;
    std::vector<std::pair<Key, Action>> keys_;
    std::vector<std::pair<GamepadButton, Action>> buttons_;
    std::map<int, int> stickX_, stickY_;  // pad -> the side its left stick leans to: -1, 0 or 1
};

}  // namespace eng
