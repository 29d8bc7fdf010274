/*
 * Keeps an object's registrations with TouchDispatcher and InputEvents in step with what has been
 * asked for. The setters only store wishes; sync() then compares them with the handler ids, where
 * 0 means not registered, and adds or removes what differs. A handler exists only while there is
 * an owner and its flag is set, so the setters work before or after attachInput(), and a detach
 * followed by an attach brings the same handlers back.
 */
#include "engine/input/InputNode.h"

#include <utility>

namespace eng {

// The registered lambdas capture this, so they must be gone before the object is.
InputDelegate::~InputDelegate() { detachInput(); }

void InputDelegate::setTouchEnabled(bool enabled) {
    touches_ = enabled;
    sync();
}

void InputDelegate::setSingleTouchEnabled(bool enabled, int priority, bool swallows) {
    bool changed = enabled != single_ || priority != priority_ || swallows != swallows_;
    single_ = enabled;
    priority_ = priority;
    swallows_ = swallows;
    // sync() only sees whether an id exists, not the terms it was made with, so a changed priority
    // would go unnoticed without this removal.
    if (changed && singleId_) {  // re-register with the new terms
        TouchDispatcher::instance().removeHandler(singleId_);
        singleId_ = 0;
    }
    sync();
}

void InputDelegate::setBackKeyEnabled(bool enabled, bool swallows) {
    back_ = enabled;
    // Zeroing the id makes sync() register again, by then with the new backSwallows_.
    if (backId_ && swallows != backSwallows_) InputEvents::instance().removeHandler(std::exchange(backId_, 0));
    backSwallows_ = swallows;
    sync();
}

void InputDelegate::setKeyboardEnabled(bool enabled) {
    keys_ = enabled;
    sync();
}

void InputDelegate::setGamepadEnabled(bool enabled) {
    pads_ = enabled;
    sync();
}

void InputDelegate::attachInput(Ref* owner) {
    owner_ = owner;
    sync();
}

void InputDelegate::detachInput() {
    owner_ = nullptr;
    sync();
}

void InputDelegate::sync() {
    auto& touch = TouchDispatcher::instance();
    auto& events = InputEvents::instance();
    const bool on = owner_ != nullptr;

    if (on && touches_ && !setId_) {
        setId_ = touch.addTouchSetHandler(
            owner_, 0,
            {[this](const TouchSet& t) { onTouchesBegan(t); }, [this](const TouchSet& t) { onTouchesMoved(t); },
             [this](const TouchSet& t) { onTouchesEnded(t); }, [this](const TouchSet& t) { onTouchesCancelled(t); }});
    } else if (!(on && touches_) && setId_) {
        // The id may already be gone if its owner was forgotten; removeHandler() ignores ids it
        // does not find.
        touch.removeHandler(std::exchange(setId_, 0));
    }

    if (on && single_ && !singleId_) {
        singleId_ = touch.addOneTouchHandler(
            owner_, priority_, swallows_,
            {[this](const Touch& t) { return onTouchBegan(t); }, [this](const Touch& t) { onTouchMoved(t); },
             [this](const Touch& t) { onTouchEnded(t); }, [this](const Touch& t) { onTouchCancelled(t); }});
    } else if (!(on && single_) && singleId_) {
        touch.removeHandler(std::exchange(singleId_, 0));
    }

    if (on && back_ && !backId_)
        backId_ = events.addBackKeyHandler(
            owner_, [this] { onBackKey(); }, backSwallows_);
    else if (!(on && back_) && backId_) events.removeHandler(std::exchange(backId_, 0));

    if (on && keys_ && !keyId_) keyId_ = events.addKeyListener(owner_, [this](const KeyEvent& e) { onKey(e); });
    else if (!(on && keys_) && keyId_) events.removeHandler(std::exchange(keyId_, 0));

    if (on && pads_ && !padId_)
        padId_ = events.addGamepadListener(owner_, [this](const GamepadEvent& e) { onGamepad(e); });
    else if (!(on && pads_) && padId_) events.removeHandler(std::exchange(padId_, 0));
}

}  // namespace eng
