#pragma once
// A small modal question box: a background picture with a title, a wrapped text and a row of
// text buttons. While up it takes every touch; a button tells the caller which one it was and
// then closes the box. Build it off stage, then add it to a running layer.

#include <functional>
#include <string>

#include "engine/core/Node.h"
#include "engine/input/InputNode.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Menu.h"

class TAPopup : public eng::InputEnabled<eng::Layer> {
public:
    static constexpr eng::Color3B kColor{255, 221, 85};
    static constexpr int kTouchPriority = -128;

    static TAPopup* create();
    static TAPopup* create(const std::string& backgroundPicture);
    bool init() override;
    ~TAPopup() override;

    void setTitle(const std::string& text, int size = 0);
    void setContentText(const std::string& text, int size, int padding, int paddingTop);
    // The method is called with the pressed button; the caller tells them apart by tag.
    template <class T>
    void setCallbackFunc(T* target, void (T::*method)(eng::Node*)) {
        callbackTarget = target;
        callbackMethod = [target, method](eng::Node* button) { (target->*method)(button); };
    }
    void addButton(const std::string& normalPicture, const std::string& selectedPicture, const std::string& title,
                   int tag = 0);
    void removeFromParent() { Node::removeFromParent(true); }

    eng::Menu* getMenuButton() const { return MenuButton; }
    void setMenuButton(eng::Menu* m) { retainInto(MenuButton, m); }
    eng::Sprite* getSpriteBackGround() const { return SpriteBackGround; }
    void setSpriteBackGround(eng::Sprite* s) { retainInto(SpriteBackGround, s); }
    eng::LabelBMFont* getLabelTitle() const { return LabelTitle; }
    void setLabelTitle(eng::LabelBMFont* l) { retainInto(LabelTitle, l); }
    eng::LabelBMFont* getLabelContentText() const { return LabelContentText; }
    void setLabelContentText(eng::LabelBMFont* l) { retainInto(LabelContentText, l); }
    int getPadding() const { return padding; }
    int getPaddingTop() const { return paddingTop; }

    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(const eng::Touch& touch) override;

private:
    template <class T>
    static void retainInto(T*& slot, T* value) {
        if (slot == value) return;
        if (value) value->retain();
        if (slot) slot->release();
        slot = value;
    }
    void buttonCallback(eng::Ref* sender);

    int padding = 0;
    int paddingTop = 0;
    eng::Ref* callbackTarget = nullptr;  // not owned: the caller outlives its own popup
    std::function<void(eng::Node*)> callbackMethod;
    eng::Menu* MenuButton = nullptr;  // retained
    eng::Sprite* SpriteBackGround = nullptr;
    eng::LabelBMFont* LabelTitle = nullptr;
    eng::LabelBMFont* LabelContentText = nullptr;
    bool answered = false;
};
