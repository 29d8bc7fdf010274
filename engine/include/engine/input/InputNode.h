#pragma once
// Input for nodes. A layer that wants touches, the back key, keys or gamepads derives from
// InputEnabled<Layer> (or <LayerColor>, ...), says in its init what it takes, and overrides the
// matching virtual handlers. Its handlers are registered when the node enters the stage and
// removed when it leaves, so a layer of a replaced scene never hears anything again.
//
// The node registers before its children enter: of equal priorities, a child (a menu on the
// layer) is therefore asked first, and a child added later is asked before earlier ones.
//
//   class Panel : public eng::InputEnabled<eng::Layer> {
//       bool init() override {
//           if (!InputEnabled::init()) return false;
//           setSingleTouchEnabled(true, -128, true);  // modal: claims and swallows
//           setBackKeyEnabled(true);
//           return true;
//       }
//       bool onTouchBegan(const eng::Touch&) override { return true; }
//       void onBackKey() override { ... }
//   };

#include "engine/input/InputEvents.h"
#include "engine/input/Touch.h"

namespace eng {

class InputDelegate {
public:
    InputDelegate() = default;
    InputDelegate(const InputDelegate&) = delete;
    InputDelegate& operator=(const InputDelegate&) = delete;
    virtual ~InputDelegate();

    // Set-of-touches handler (priority 0): every began, moved, ended and cancelled event.
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touches_; }
    // One-touch handler: each new touch alone; claiming in onTouchBegan.
    void setSingleTouchEnabled(bool enabled, int priority = 0, bool swallows = true);
    bool isSingleTouchEnabled() const { return single_; }
    int getSingleTouchPriority() const { return priority_; }
    // `swallows`: this layer is modal, and layers under it do not hear the back key.
    void setBackKeyEnabled(bool enabled, bool swallows = false);
    bool isBackKeyEnabled() const { return back_; }
    void setKeyboardEnabled(bool enabled);
    bool isKeyboardEnabled() const { return keys_; }
    void setGamepadEnabled(bool enabled);
    bool isGamepadEnabled() const { return pads_; }

    virtual bool onTouchBegan(const Touch& touch) {
        (void)touch;
        return false;
    }
    virtual void onTouchMoved(const Touch& touch) { (void)touch; }
    virtual void onTouchEnded(const Touch& touch) { (void)touch; }
    virtual void onTouchCancelled(const Touch& touch) { (void)touch; }
    virtual void onTouchesBegan(const TouchSet& touches) { (void)touches; }
    virtual void onTouchesMoved(const TouchSet& touches) { (void)touches; }
    virtual void onTouchesEnded(const TouchSet& touches) { (void)touches; }
    virtual void onTouchesCancelled(const TouchSet& touches) { (void)touches; }
    virtual void onBackKey() {}
    virtual void onKey(const KeyEvent& e) { (void)e; }
    virtual void onGamepad(const GamepadEvent& e) { (void)e; }

protected:
    // Called by InputEnabled on entering and leaving the stage.
    void attachInput(Ref* owner);
    void detachInput();
    bool isInputAttached() const { return owner_ != nullptr; }

private:
    void sync();

    Ref* owner_ = nullptr;  // set while on stage
    bool touches_ = false, single_ = false, back_ = false, backSwallows_ = false, keys_ = false, pads_ = false;
    int priority_ = 0;
    bool swallows_ = true;
    TouchDispatcher::HandlerId setId_ = 0, singleId_ = 0;
    InputEvents::HandlerId backId_ = 0, keyId_ = 0, padId_ = 0;
};

template <class Base>
class InputEnabled : public Base, public InputDelegate {
public:
    using Base::init;
    void onEnter() override {
        attachInput(this);
        Base::onEnter();
    }
    void onExit() override {
        Base::onExit();
        detachInput();
    }
};

}  // namespace eng
