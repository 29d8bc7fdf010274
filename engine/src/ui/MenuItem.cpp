/*
 * Gives menu items their press, focus and disabled looks and runs their callbacks. Touches call
 * selected() and unselected() directly and focus reaches them through setFocused(), so both share
 * the same pressed state; activate() then runs the callback. Labels show the state by zoom and
 * colour, sprites by swapping images and a focus zoom, and toggles pass it on to the entry they
 * show. Sizes come from the content through refreshSize(), which has to run before an item is
 * measured or hit-tested.
 */
#include "engine/ui/MenuItem.h"

#include "engine/core/Log.h"

namespace eng {

// ---- MenuItem ----

bool MenuItem::init(Callback callback) {
    anchor_ = Vec2(0.5f, 0.5f);
    callback_ = std::move(callback);
    return true;
}

void MenuItem::activate() {
    // A disabled item or one without a callback ignores activation.
    if (!enabled_ || !callback_) return;
    // The callback may remove the item (a scene change), so keep it and the callback alive.
    RefPtr<MenuItem> keep(this);
    Callback cb = callback_;
    cb(this);
}

void MenuItem::selected() { selected_ = true; }
void MenuItem::unselected() { selected_ = false; }
void MenuItem::setEnabled(bool enabled) { enabled_ = enabled; }

// Focus borrows the pressed look, so a focused item also counts as selected.
void MenuItem::setFocused(bool focused) {
    focused_ = focused;
    if (focused) selected();
    else unselected();
}

void MenuItem::visit(Renderer& renderer, const Affine& parentTransform, float parentOpacity) {
    // Picks up content changes before the item is drawn with its size.
    refreshSize();
    Node::visit(renderer, parentTransform, parentOpacity);
}

bool MenuItem::containsWorldPoint(Vec2 world) const {
    // Testing in the item's own space takes its scale and its parents' transforms into account, so
    // the plain content box is enough.
    Vec2 local = convertToNodeSpace(world);
    return Rect(0, 0, contentSize_.width, contentSize_.height).containsPoint(local);
}

// ---- MenuItemLabel ----

bool MenuItemLabel::init(Node* label, Callback callback) {
    MenuItem::init(std::move(callback));
    setLabel(label);
    return true;
}

// Null removes the label and leaves the item at its last size. Passing the current label again
// does nothing, which avoids removing and re-adding it.
void MenuItemLabel::setLabel(Node* label) {
    if (label == label_) return;
    if (label_) removeChild(label_, true);
    label_ = label;
    if (label_) {
        // With its lower left corner at the origin the label fills the item's box exactly, as the
        // item takes its size from the label.
        label_->setAnchorPoint(Vec2(0, 0));
        label_->setPosition(0, 0);
        addChild(label_);
        applyColor();
    }
    refreshSize();
}

void MenuItemLabel::refreshSize() {
    if (label_) setContentSize(label_->getContentSize());
}

void MenuItemLabel::setDisabledColor(const Color3B& c) {
    disabledColor_ = c;
    applyColor();
}

void MenuItemLabel::setColor(const Color3B& c) {
    MenuItem::setColor(c);
    applyColor();
}

void MenuItemLabel::setOpacity(uint8_t o) {
    MenuItem::setOpacity(o);
    if (label_) label_->setOpacity(o);
}

void MenuItemLabel::applyColor() {
    // All three channels must be above 230: (231, 231, 231) counts as white, (255, 255, 230) does
    // not. White labels get a focus colour of their own.
    const bool white = color_.r > 230 && color_.g > 230 && color_.b > 230;
    const Color3B focus = white ? kFocusOnWhiteColor : kFocusColor;
    // Disabled comes before focus, and focus before the label's own colour.
    if (label_) label_->setColor(!enabled_ ? disabledColor_ : focused_ ? focus : color_);
}

void MenuItemLabel::setFocused(bool focused) {
    MenuItem::setFocused(focused);
    // Runs after the base call, since it reads the new focused_.
    applyColor();
}

void MenuItemLabel::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    // Undoes the press zoom, so a disabled label doesn't stay enlarged.
    if (!enabled && selected_) unselected();
    MenuItem::setEnabled(enabled);
    applyColor();
}

void MenuItemLabel::selected() {
    // A second call would save the zoomed scale as the resting one. If the zoom were 1.1, a label
    // at 1 would grow to 1.21 and come back to 1.1.
    if (!enabled_ || selected_) return;
    MenuItem::selected();
    restScaleX_ = scaleX_;
    restScaleY_ = scaleY_;
    setScaleX(restScaleX_ * kPressZoom);
    setScaleY(restScaleY_ * kPressZoom);
}

void MenuItemLabel::unselected() {
    // The saved scales mean something only after selected(). A scale set during the press is
    // overwritten here.
    if (!selected_) return;
    MenuItem::unselected();
    setScaleX(restScaleX_);
    setScaleY(restScaleY_);
}

void MenuItemLabel::activate() {
    // Brings the label back to its resting scale before the callback runs.
    if (selected_) unselected();
    MenuItem::activate();
}

// ---- MenuItemSprite ----

bool MenuItemSprite::init(Node* normal, Node* selected, Node* disabled, Callback callback) {
    MenuItem::init(std::move(callback));
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    return true;
}

// Swaps the image in one of the three slots, taken by reference so the member itself changes. Null
// empties the slot. The size and visible image are worked out again, as either may depend on it.
void MenuItemSprite::replace(Node*& slot, Node* n) {
    if (n == slot) return;
    if (slot) removeChild(slot, true);
    slot = n;
    if (n) {
        n->setAnchorPoint(Vec2(0, 0));
        n->setPosition(0, 0);
        n->setColor(color_);
        addChild(n);
    }
    refreshSize();
    updateImages();
}

void MenuItemSprite::setNormalImage(Node* n) { replace(normal_, n); }
void MenuItemSprite::setSelectedImage(Node* n) { replace(selectedImage_, n); }
void MenuItemSprite::setDisabledImage(Node* n) { replace(disabled_, n); }

void MenuItemSprite::setFocused(bool focused) {
    // Without this check a repeated focus would zoom twice, and an unfocus with no focus before it
    // would restore scales that were not saved for it.
    if (focused == focused_) return;
    if (focused) {
        restScaleX_ = scaleX_;
        restScaleY_ = scaleY_;
        setScaleX(restScaleX_ * kFocusZoom);
        setScaleY(restScaleY_ * kFocusZoom);
    } else {
        setScaleX(restScaleX_);
        setScaleY(restScaleY_);
    }
    // The zoom is set above; the base call then changes the image through selected() or
    // unselected().
    MenuItem::setFocused(focused);
}

void MenuItemSprite::refreshSize() {
    // The normal image alone sets the size, so a larger pressed image doesn't change the touch
    // area.
    if (normal_) setContentSize(normal_->getContentSize());
}

// A missing disabled or pressed image falls back to the normal one, which may itself be null.
Node* MenuItemSprite::getShownImage() const {
    if (!enabled_ && disabled_) return disabled_;
    if (enabled_ && selected_ && selectedImage_) return selectedImage_;
    return normal_;
}

void MenuItemSprite::updateImages() {
    Node* shown = getShownImage();
    for (Node* n : {normal_, selectedImage_, disabled_})
        if (n) n->setVisible(n == shown);
}

void MenuItemSprite::setColor(const Color3B& c) {
    MenuItem::setColor(c);
    for (Node* n : {normal_, selectedImage_, disabled_})
        if (n) n->setColor(c);
}

void MenuItemSprite::setOpacity(uint8_t o) {
    MenuItem::setOpacity(o);
    for (Node* n : {normal_, selectedImage_, disabled_})
        if (n) n->setOpacity(o);
}

void MenuItemSprite::setEnabled(bool enabled) {
    // Clears the press, so enabling the item again shows the normal image.
    if (!enabled) selected_ = false;
    MenuItem::setEnabled(enabled);
    updateImages();
}

void MenuItemSprite::selected() {
    if (!enabled_) return;
    MenuItem::selected();
    updateImages();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImages();
}

// ---- MenuItemToggle ----

bool MenuItemToggle::init(Callback callback, std::vector<MenuItem*> items) {
    MenuItem::init(std::move(callback));
    for (MenuItem* item : items)
        if (item) items_.emplace_back(item);
    show();
    return true;
}

void MenuItemToggle::addSubItem(MenuItem* item) {
    if (!item) return;
    items_.emplace_back(item);
    // The first entry is shown at once; later ones wait in items_ until their index is chosen.
    if (items_.size() == 1) show();
}

void MenuItemToggle::setSelectedIndex(size_t i) {
    if (i >= items_.size()) {
        ENG_LOGW("menu: toggle index %zu out of %zu items; kept at %zu", i, items_.size(), index_);
        return;
    }
    // The same index still goes on if its entry isn't attached yet.
    if (i == index_ && getSelectedItem() && getSelectedItem()->getParent() == this) return;
    bool wasSelected = selected_;
    if (MenuItem* old = getSelectedItem()) {
        // Done before the entry leaves, so that it comes back later at its resting scale and look.
        if (old->isSelected()) old->unselected();
        if (old->getParent() == this) removeChild(old, false);
    }
    index_ = i;
    show();
    // Carries a press or focus look over to the new entry.
    if (wasSelected && enabled_) items_[index_]->selected();
}

void MenuItemToggle::show() {
    MenuItem* item = getSelectedItem();
    if (!item) return;
    if (item->getParent() != this) {
        item->setAnchorPoint(Vec2(0.5f, 0.5f));
        addChild(item);
    }
    // An entry added while the toggle was disabled gets the toggle's state here.
    item->setEnabled(enabled_);
    refreshSize();
}

void MenuItemToggle::refreshSize() {
    MenuItem* item = getSelectedItem();
    if (!item) return;
    item->refreshSize();
    Size box = item->getContentSize();  // unscaled: a pressed entry's zoom must not resize the toggle
    setContentSize(box);
    item->setPosition(box.width / 2, box.height / 2);
}

// Steps to the next entry before the callback, which therefore sees the new index. With 3 entries,
// index 2 goes to (2 + 1) % 3 = 0.
void MenuItemToggle::activate() {
    if (!enabled_) return;
    if (MenuItem* item = getSelectedItem(); item && item->isSelected()) item->unselected();
    if (!items_.empty()) setSelectedIndex((index_ + 1) % items_.size());
    MenuItem::activate();
}

// Sets the flags directly instead of calling the base, because the entry's own setFocused()
// already changes its look. A disabled toggle passes on false.
void MenuItemToggle::setFocused(bool focused) {
    focused_ = focused;
    if (MenuItem* item = getSelectedItem()) item->setFocused(focused && enabled_);
    selected_ = focused && enabled_;
}

void MenuItemToggle::selected() {
    if (!enabled_) return;
    MenuItem::selected();
    if (MenuItem* item = getSelectedItem()) item->selected();
}

void MenuItemToggle::unselected() {
    MenuItem::unselected();
    if (MenuItem* item = getSelectedItem()) item->unselected();
}

void MenuItemToggle::setEnabled(bool enabled) {
    if (!enabled && selected_) unselected();
    MenuItem::setEnabled(enabled);
    // Entries not on show are updated too, so they are right when their turn comes.
    for (auto& item : items_) item->setEnabled(enabled);
}

void MenuItemToggle::setColor(const Color3B& c) {
    MenuItem::setColor(c);
    for (auto& item : items_) item->setColor(c);
}

void MenuItemToggle::setOpacity(uint8_t o) {
    MenuItem::setOpacity(o);
    for (auto& item : items_) item->setOpacity(o);
}

}  // namespace eng
