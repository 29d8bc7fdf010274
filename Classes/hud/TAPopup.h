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
    // Above the scene's menus: while the question is up the keys answer it.
    static constexpr int kFocusPriority = 2;

    static TAPopup* create();
    static TAPopup* create(const std::string& backgroundPicture);
    bool init() override;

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

    eng::Menu* getMenuButton() const { return MenuButton.get(); }
    void setMenuButton(eng::Menu* m) { MenuButton = m; }
    eng::Sprite* getSpriteBackGround() const { return SpriteBackGround.get(); }
    void setSpriteBackGround(eng::Sprite* s) { SpriteBackGround = s; }
    eng::LabelBMFont* getLabelTitle() const { return LabelTitle.get(); }
    void setLabelTitle(eng::LabelBMFont* l) { LabelTitle = l; }
    eng::LabelBMFont* getLabelContentText() const { return LabelContentText.get(); }
    void setLabelContentText(eng::LabelBMFont* l) { LabelContentText = l; }
    int getPadding() const { return padding; }
    int getPaddingTop() const { return paddingTop; }

    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(const eng::Touch& touch) override;

private:
    void buttonCallback(eng::Ref* sender);

    int padding = 0;
    int paddingTop = 0;
    eng::Ref* callbackTarget = nullptr;  // not owned: the caller outlives its own popup
    std::function<void(eng::Node*)> callbackMethod;
    // Held from the moment they are set, before onEnter gives them to the popup as children.
    eng::RefPtr<eng::Menu> MenuButton;
    eng::RefPtr<eng::Sprite> SpriteBackGround;
    eng::RefPtr<eng::LabelBMFont> LabelTitle;
    eng::RefPtr<eng::LabelBMFont> LabelContentText;
    bool answered = false;
};
