#pragma once
// Menu items: nodes that a Menu presses. An item fires its callback once when a touch that began
// on it is lifted on it; the menu does the tracking (see Menu.h).
//
// - MenuItemLabel wraps any node that shows text (bitmap-font labels included). Disabled, the
//   label takes the disabled colour (grey by default); pressed, the item grows to kPressZoom
//   times its size at once and shrinks back when released or dragged off (no animation, so the
//   feedback also shows while the game is paused).
// - MenuItemSprite shows one of three nodes: normal, selected (pressed) and disabled. A missing
//   selected or disabled node falls back to the normal one. MenuItemImage, which builds the three
//   sprites from picture files, is a thin MenuItemSprite that lives with the sprites.
// - MenuItemToggle holds a list of items and shows one; each press advances it (wrapping from
//   the last to the first) and then calls the toggle's callback. The sub-items' own callbacks
//   are not called.

#include <functional>
#include <vector>

#include "engine/core/Node.h"

namespace eng {

class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;

    static MenuItem* create(Callback callback = {}) { return createAutoreleased<MenuItem>(std::move(callback)); }
    using Node::init;
    virtual bool init(Callback callback);

    // Fires the callback with this item as sender, if the item is enabled.
    virtual void activate();
    virtual void selected();
    virtual void unselected();
    bool isSelected() const { return selected_; }
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    // The keys' focus (FocusNavigator): the pressed look, and for text a lighter colour too.
    virtual void setFocused(bool focused);
    bool isFocused() const { return focused_; }
    void setCallback(Callback callback) { callback_ = std::move(callback); }

    // Items that follow the size of something they show (a label whose text changed) update
    // their content size here; it runs before every draw, hit test and alignment.
    virtual void refreshSize() {}
    void visit(Renderer& renderer, const Affine& parentTransform, float parentOpacity) override;
    // Whether a point in world space lies on the item (its content rectangle, as transformed).
    bool containsWorldPoint(Vec2 world) const;

protected:
    Callback callback_;
    bool enabled_ = true;
    bool selected_ = false;
    bool focused_ = false;
};

class MenuItemLabel : public MenuItem {
public:
    static constexpr float kPressZoom = 1.2f;
    static constexpr Color3B kDefaultDisabledColor{126, 126, 126};
    // A focused text stands out of its tinted menu in the font's own white, or out of a white
    // menu in gold.
    static constexpr Color3B kFocusColor{255, 255, 255};
    static constexpr Color3B kFocusOnWhiteColor{255, 200, 60};

    static MenuItemLabel* create(Node* label, Callback callback = {}) {
        return createAutoreleased<MenuItemLabel>(label, std::move(callback));
    }
    using MenuItem::init;
    bool init(Node* label, Callback callback);

    Node* getLabel() const { return label_; }
    void setLabel(Node* label);
    const Color3B& getDisabledColor() const { return disabledColor_; }
    void setDisabledColor(const Color3B& c);

    void setColor(const Color3B& c) override;
    void setOpacity(uint8_t o) override;
    void setEnabled(bool enabled) override;
    void selected() override;
    void unselected() override;
    void activate() override;
    void refreshSize() override;
    void setFocused(bool focused) override;

private:
    void applyColor();

    Node* label_ = nullptr;  // a child
    Color3B disabledColor_ = kDefaultDisabledColor;
    float restScaleX_ = 1.f, restScaleY_ = 1.f;
};

class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled, Callback callback = {}) {
        return createAutoreleased<MenuItemSprite>(normal, selected, disabled, std::move(callback));
    }
    static MenuItemSprite* create(Node* normal, Node* selected, Callback callback = {}) {
        return create(normal, selected, nullptr, std::move(callback));
    }
    using MenuItem::init;
    bool init(Node* normal, Node* selected, Node* disabled, Callback callback);

    Node* getNormalImage() const { return normal_; }
    Node* getSelectedImage() const { return selectedImage_; }
    Node* getDisabledImage() const { return disabled_; }
    void setNormalImage(Node* n);
    void setSelectedImage(Node* n);
    void setDisabledImage(Node* n);
    // The node on show now.
    Node* getShownImage() const;

    void setColor(const Color3B& c) override;
    void setOpacity(uint8_t o) override;
    void setEnabled(bool enabled) override;
    void selected() override;
    void unselected() override;
    void refreshSize() override;
    // Focused, a picture shows pressed and grows by kFocusZoom, so it stands out of a row of
    // pictures like it.
    static constexpr float kFocusZoom = 1.12f;
    void setFocused(bool focused) override;

private:
    void replace(Node*& slot, Node* n);
    void updateImages();

    Node* normal_ = nullptr;  // children
    Node* selectedImage_ = nullptr;
    Node* disabled_ = nullptr;
    float restScaleX_ = 1.f, restScaleY_ = 1.f;
};

class MenuItemToggle : public MenuItem {
public:
    static MenuItemToggle* create(Callback callback, std::vector<MenuItem*> items) {
        return createAutoreleased<MenuItemToggle>(std::move(callback), std::move(items));
    }
    using MenuItem::init;
    bool init(Callback callback, std::vector<MenuItem*> items);

    void addSubItem(MenuItem* item);
    const std::vector<RefPtr<MenuItem>>& getSubItems() const { return items_; }
    size_t getSelectedIndex() const { return index_; }
    // Shows item i without calling the callback; an index past the end is refused (logged).
    void setSelectedIndex(size_t i);
    MenuItem* getSelectedItem() const { return items_.empty() ? nullptr : items_[index_].get(); }

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;
    void setColor(const Color3B& c) override;
    void setOpacity(uint8_t o) override;
    void refreshSize() override;
    void setFocused(bool focused) override;

private:
    void show();

    std::vector<RefPtr<MenuItem>> items_;
    size_t index_ = 0;
};

}  // namespace eng
