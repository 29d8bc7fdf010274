/*
 * Moves a focus look between menu items with keys, pad buttons and the left stick. Events enter
 * through the filter set in install(), become an Action in handleKey() or handlePad() and end in
 * act(), which returns true when a menu used them. The reachable items are not stored:
 * candidates() works them out afresh from the registered menus, and a frame hook runs refresh() to
 * move the focus off an item that has gone. shown_ tells whether the focus is drawn, separately
 * from which item has it.
 */
#include "engine/ui/FocusNavigator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Director.h"
#include "engine/ui/Menu.h"

namespace eng {

namespace {

// How far a stick leans to move the focus, and back below which it may move it again.
constexpr float kStickMove = 0.5f;
constexpr float kStickRest = 0.3f;

// World space lets items of different menus be compared. The content size must be current, so
// candidates() refreshes it first.
Vec2 centreOf(const MenuItem* item) {
    const Size s = item->getContentSize();
    return item->convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
}

bool insideWindow(Vec2 p) {
    const Size win = Director::instance().getWinSize();
    return p.x >= 0 && p.y >= 0 && p.x <= win.width && p.y <= win.height;
}

// Y grows upwards here. Press and Back give a zero vector, with which move() would find nothing
// ahead.
Vec2 unitOf(FocusNavigator::Action a) {
    switch (a) {
        case FocusNavigator::Action::Left: return Vec2(-1, 0);
        case FocusNavigator::Action::Right: return Vec2(1, 0);
        case FocusNavigator::Action::Up: return Vec2(0, 1);
        case FocusNavigator::Action::Down: return Vec2(0, -1);
        default: return Vec2(0, 0);
    }
}

}  // namespace

FocusNavigator& FocusNavigator::instance() {
    static FocusNavigator* navigator = new FocusNavigator();  // outlives every menu
    return *navigator;
}

void FocusNavigator::install() {
    // A second call would add another frame hook and refresh twice a frame.
    if (installed_) return;
    installed_ = true;
    InputEvents::instance().setFilter([this](const KeyEvent* key, const GamepadEvent* pad) {
        return key ? handleKey(*key) : pad ? handlePad(*pad) : false;
    });
    Director::instance().addFrameHook([this] { refresh(); });
}

void FocusNavigator::clearBindings() {
    keys_.clear();
    buttons_.clear();
}

void FocusNavigator::bindKey(Key key, Action action) {
    // Dropping the old entry first keeps one action per key; several keys may still share an
    // action.
    std::erase_if(keys_, [key](const auto& b) { return b.first == key; });
    keys_.emplace_back(key, action);
}

void FocusNavigator::bindButton(GamepadButton button, Action action) {
    std::erase_if(buttons_, [button](const auto& b) { return b.first == button; });
    buttons_.emplace_back(button, action);
}

void FocusNavigator::add(Menu* menu) {
    if (std::find(menus_.begin(), menus_.end(), menu) == menus_.end()) menus_.push_back(menu);
}

void FocusNavigator::remove(Menu* menu) {
    std::erase(menus_, menu);
    // Focus goes to direct children of a menu, so checking the parent is enough. The look is taken
    // off before the reset, while the item is still known.
    if (focused_ && focused_->getParent() == menu) {
        if (focused_->isFocused()) focused_->setFocused(false);
        focused_.reset();
    }
}

// Collects the usable items of the menus with the highest priority. With priorities 0, 5 and 5,
// the second menu throws out the first one's items and the third adds its own. The preferred item
// is the first usable default focus among them, or else the first item, or null when there are
// none.
std::vector<MenuItem*> FocusNavigator::candidates(MenuItem** preferred) const {
    std::vector<MenuItem*> out;
    int top = 0;
    MenuItem* chosen = nullptr;
    for (Menu* menu : menus_) {
        if (!menu->isFocusable() || !menu->takesInput()) continue;
        std::vector<MenuItem*> mine;
        for (Node* child : menu->getChildren()) {
            auto* item = dynamic_cast<MenuItem*>(child);
            if (!item || !item->isVisible() || !item->isEnabled()) continue;
            item->refreshSize();
            if (insideWindow(centreOf(item))) mine.push_back(item);
        }
        // A menu with nothing usable is passed over before its priority counts, so it can't block
        // the menus below it.
        if (mine.empty()) continue;
        const int priority = menu->getFocusPriority();
        if (!out.empty() && priority < top) continue;
        if (out.empty() || priority > top) {
            out.clear();
            chosen = nullptr;
            top = priority;
        }
        MenuItem* wanted = menu->getDefaultFocus();
        if (!chosen && wanted && std::find(mine.begin(), mine.end(), wanted) != mine.end()) chosen = wanted;
        out.insert(out.end(), mine.begin(), mine.end());
    }
    if (preferred) *preferred = chosen ? chosen : out.empty() ? nullptr : out.front();
    return out;
}

void FocusNavigator::setFocus(MenuItem* item) {
    if (focused_.get() == item) {
        // The item may have lost its look to hide() or a press while keeping the focus.
        if (shown_ && item && !item->isFocused()) item->setFocused(true);
        return;
    }
    if (focused_ && focused_->isFocused()) focused_->setFocused(false);
    focused_ = item;
    if (shown_ && item) item->setFocused(true);
}

// Takes off the look but keeps focused_, so the next key can show it at the same item.
void FocusNavigator::hide() {
    if (focused_ && focused_->isFocused()) focused_->setFocused(false);
    shown_ = false;
}

void FocusNavigator::refresh() {
    if (InputEvents::instance().lastSource() == InputEvents::Source::Pointer) {
        hide();
        return;
    }
    shown_ = true;
    MenuItem* preferred = nullptr;
    std::vector<MenuItem*> items = candidates(&preferred);
    const bool stillThere = focused_ && std::find(items.begin(), items.end(), focused_.get()) != items.end();
    // With no candidates preferred is null, which clears the focus.
    setFocus(stillThere ? focused_.get() : preferred);
}

// Picks the item with the lowest score in that direction; on a tie the earlier one stays. Going
// right from (0, 0), an item at (100, 0) scores 100 and a nearer one at (60, 40) scores 60 + 2 *
// 40 = 140, so the first wins. With nothing ahead the focus stays put, without wrapping round.
void FocusNavigator::move(Action direction) {
    std::vector<MenuItem*> items = candidates(nullptr);
    if (!focused_) return;
    const Vec2 from = centreOf(focused_.get()), d = unitOf(direction);
    MenuItem* best = nullptr;
    float bestScore = 0;
    for (MenuItem* item : items) {
        if (item == focused_.get()) continue;
        const Vec2 v = centreOf(item) - from;
        const float along = v.x * d.x + v.y * d.y;
        if (along <= 1.f) continue;  // beside or behind
        // Straight ahead wins over nearer items off to the side: rows and columns as drawn.
        const float across = std::fabs(v.x * d.y - v.y * d.x);
        const float score = along + 2.f * across;
        if (!best || score < bestScore) {
            best = item;
            bestScore = score;
        }
    }
    if (best) setFocus(best);
}

bool FocusNavigator::act(Action action) {
    MenuItem* preferred = nullptr;
    std::vector<MenuItem*> items = candidates(&preferred);
    if (items.empty()) return false;  // nothing to steer: the keys belong to the game
    // Back needs no focused item, so it works at once even while the focus is hidden.
    if (action == Action::Back) {
        InputEvents::instance().deliverBackKey();
        return true;
    }
    const bool wasShown = shown_;
    shown_ = true;
    // Menus may have changed since the last refresh, so the focus is checked again before it is
    // used.
    if (!focused_ || std::find(items.begin(), items.end(), focused_.get()) == items.end()) setFocus(preferred);
    else setFocus(focused_.get());
    // The first key only shows where the focus is.
    if (!wasShown) return true;
    if (action == Action::Press) {
        RefPtr<MenuItem> item = focused_;
        if (!item) return true;
        // Pressed and let go at once, as a tap does; the look comes back at the next refresh.
        item->setFocused(false);
        // Holds the parent menu until the callback is done, since the callback may drop it.
        RefPtr<Menu> menu(dynamic_cast<Menu*>(item->getParent()));
        item->activate();
        // The callback may have moved the focus, removed the item or hidden the look; in those
        // cases it must not light up again.
        if (focused_.get() == item.get() && item->isRunning() && shown_) item->setFocused(true);
        return true;
    }
    move(action);
    return true;
}

bool FocusNavigator::handleKey(const KeyEvent& e) {
    if (!e.pressed) return false;  // releases always reach the game, which may hold the key
    auto it = std::find_if(keys_.begin(), keys_.end(), [&](const auto& b) { return b.first == e.key; });
    if (it == keys_.end()) return false;
    const Action a = it->second;
    // A held key activates or goes back once. Its repeats are still swallowed while a menu is up,
    // whereas repeated directions go on moving.
    if (e.repeat && (a == Action::Press || a == Action::Back)) return !candidates(nullptr).empty();
    return act(a);
}

bool FocusNavigator::handlePad(const GamepadEvent& e) {
    switch (e.type) {
        case GamepadEvent::Type::ButtonDown: {
            Action a;
            switch (e.button) {
                case GamepadButton::DpadLeft: a = Action::Left; break;
                case GamepadButton::DpadRight: a = Action::Right; break;
                case GamepadButton::DpadUp: a = Action::Up; break;
                case GamepadButton::DpadDown: a = Action::Down; break;
                default: {
                    auto it = std::find_if(buttons_.begin(), buttons_.end(),
                                           [&](const auto& b) { return b.first == e.button; });
                    if (it == buttons_.end()) return false;
                    a = it->second;
                }
            }
            return act(a);
        }
        case GamepadEvent::Type::Axis: {
            if (e.axis != GamepadAxis::LeftX && e.axis != GamepadAxis::LeftY) return false;
            const bool vertical = e.axis == GamepadAxis::LeftY;
            // Each pad and axis remembers the side it last moved to: -1, 1, or 0 at rest, which is
            // also what a new entry starts with.
            int& side = (vertical ? stickY_ : stickX_)[e.pad];
            const float v = std::isfinite(e.value) ? e.value : 0.f;
            if (std::fabs(v) < kStickRest) {
                side = 0;
                return false;
            }
            // A lean to 0.6 moves once; wavering between 0.4 and 0.6 does nothing more until the
            // stick drops below 0.3. A jump straight to -0.6 moves, as the side differs.
            if (std::fabs(v) < kStickMove || side == (v > 0 ? 1 : -1)) return false;
            // Leaves side unset, so a stick already held over can still move the focus once a menu
            // appears.
            if (candidates(nullptr).empty()) return false;  // the stick steers the hero
            side = v > 0 ? 1 : -1;
            // Down and right are positive on a stick.
            return act(vertical ? (v > 0 ? Action::Down : Action::Up) : (v > 0 ? Action::Right : Action::Left));
        }
        case GamepadEvent::Type::Disconnected:
            stickX_.erase(e.pad);
            stickY_.erase(e.pad);
            return false;
        default: return false;
    }
}

}  // namespace eng
