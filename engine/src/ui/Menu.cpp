/*
 * Holds menu items, turns one finger's touch into a press of one of them, and lays them out in
 * rows, columns or grids. A touch picks its item through itemAt(), follows the finger from item to
 * item, and ends in finishTouch(), which alone fires the item. touchId_ and selected_ carry that
 * state between the calls. While on stage the menu is registered with FocusNavigator, so keys and
 * pads can reach the same items.
 */
#include "engine/ui/Menu.h"

#include <algorithm>

#include "engine/core/Director.h"
#include "engine/ui/FocusNavigator.h"

namespace eng {

bool Menu::init(std::vector<MenuItem*> items) {
    if (!Layer::init()) return false;
    Size win = Director::instance().getWinSize();
    // The origin sits mid-window, which is why the align methods spread items around (0, 0).
    setPosition(win.width / 2, win.height / 2);
    setSingleTouchEnabled(true, kHandlerPriority, true);
    int z = 0;
    for (MenuItem* item : items)
        if (item) addChild(item, z++);
    return true;
}

void Menu::addChild(Node* child, int zOrder, int tag) {
    if (auto* item = dynamic_cast<MenuItem*>(child)) {
        // The flags tell a colour or opacity set on the menu from its defaults; until one is set,
        // added items keep their own.
        if (tinted_) item->setColor(color_);
        if (faded_) item->setOpacity(opacity_);
    }
    Layer::addChild(child, zOrder, tag);
}

void Menu::setEnabled(bool enabled) {
    enabled_ = enabled;
    // A press under way is dropped without firing.
    if (!enabled) finishTouch(false);
}

void Menu::setColor(const Color3B& c) {
    Layer::setColor(c);
    tinted_ = true;
    for (Node* n : children_)
        if (auto* item = dynamic_cast<MenuItem*>(n)) item->setColor(c);
}

void Menu::setOpacity(uint8_t o) {
    Layer::setOpacity(o);
    faded_ = true;
    for (Node* n : children_)
        if (auto* item = dynamic_cast<MenuItem*>(n)) item->setOpacity(o);
}

// ---- touches ----

bool Menu::shownAndRunning() const {
    if (!isRunning()) return false;
    // A hidden ancestor leaves this node's own flag set, so the whole chain is checked.
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

MenuItem* Menu::itemAt(Vec2 world) {
    // The one drawn on top wins where items overlap.
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        // The content may have changed since it was last drawn, and the hit test needs its present
        // size.
        item->refreshSize();
        if (item->containsWorldPoint(world)) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(const Touch& touch) {
    // touchId_ is negative when no finger is held, so a second finger is refused until the first
    // is done.
    if (touchId_ >= 0 || !enabled_ || !shownAndRunning()) return false;
    MenuItem* item = itemAt(touch.location);
    if (!item) return false;
    // Must come before selected(): hiding a focus on this same item calls unselected() and would
    // wipe out the press look.
    FocusNavigator::instance().hide();  // the finger's press look, not the focus, shows now
    touchId_ = touch.id;
    selected_ = item;
    item->selected();
    return true;
}

void Menu::onTouchMoved(const Touch& touch) {
    if (touch.id != touchId_) return;
    MenuItem* item = itemAt(touch.location);
    if (item == selected_.get()) return;
    if (selected_) selected_->unselected();
    // Null when the finger is off every item; touchId_ stays, so sliding back on presses again.
    selected_ = item;
    if (item) item->selected();
}

void Menu::onTouchEnded(const Touch& touch) {
    if (touch.id != touchId_) return;
    // Lifted on the pressed item: it fires. Anywhere else (or on an item gone meanwhile): nothing.
    MenuItem* under = itemAt(touch.location);
    finishTouch(under && under == selected_.get());
}

void Menu::onTouchCancelled(const Touch& touch) {
    if (touch.id == touchId_) finishTouch(false);
}

void Menu::finishTouch(bool activate) {
    touchId_ = -1;
    // The touch state is emptied before the callback runs. If the callback disables the menu or
    // removes it, the nested finishTouch() finds nothing left to do.
    RefPtr<MenuItem> item = std::move(selected_);
    selected_.reset();
    if (!item) return;
    item->unselected();
    if (activate && enabled_) {
        RefPtr<Menu> keep(this);  // the callback may take the menu off the stage
        item->activate();
    }
}

void Menu::onEnter() {
    InputEnabled::onEnter();
    FocusNavigator::instance().add(this);
}

void Menu::onExit() {
    FocusNavigator::instance().remove(this);
    finishTouch(false);
    InputEnabled::onExit();
}

// ---- alignment ----

std::vector<Node*> Menu::layoutChildren() {
    for (Node* n : children_)
        if (auto* item = dynamic_cast<MenuItem*>(n)) item->refreshSize();
    return children_;
}

namespace {
Size scaledSize(const Node* n) {
    // A mirrored node has a negative scale but still takes up a positive width.
    return Size(n->getContentSize().width * std::abs(n->getScaleX()),
                n->getContentSize().height * std::abs(n->getScaleY()));
}
// Puts the node's box centre at p, whatever its anchor.
void centreAt(Node* n, Vec2 p) {
    Size s = scaledSize(n);
    Vec2 a = n->getAnchorPoint();
    // The position is where the anchor lies, so a box 100 wide with anchor 0 goes to p.x - 50, and
    // with anchor 0.5 to p.x itself.
    n->setPosition(p.x + (a.x - 0.5f) * s.width, p.y + (a.y - 0.5f) * s.height);
}
}  // namespace

void Menu::alignItemsHorizontally(float padding) {
    std::vector<Node*> kids = layoutChildren();
    if (kids.empty()) return;
    // Starting at -padding cancels the gap added after the last item. Widths 100 and 50 with
    // padding 10 give 160, so x starts at -80 and the centres land at -30 and 55. Hidden children
    // take up room too.
    float width = -padding;
    for (Node* n : kids) width += scaledSize(n).width + padding;
    float x = -width / 2;
    for (Node* n : kids) {
        float w = scaledSize(n).width;
        centreAt(n, Vec2(x + w / 2, 0));
        x += w + padding;
    }
}

void Menu::alignItemsVertically(float padding) {
    std::vector<Node*> kids = layoutChildren();
    if (kids.empty()) return;
    float height = -padding;
    for (Node* n : kids) height += scaledSize(n).height + padding;
    // Y grows upwards, so the first child goes at the top and y falls from there.
    float y = height / 2;
    for (Node* n : kids) {
        float h = scaledSize(n).height;
        centreAt(n, Vec2(0, y - h / 2));
        y -= h + padding;
    }
}

// Lays children out row by row from the top. All columns share the widest child's width, while
// each row is as high as its own tallest child. A perRow of zero or less leaves everything where
// it is.
void Menu::alignItemsInGrid(int perRow, float padding) {
    std::vector<Node*> kids = layoutChildren();
    if (kids.empty() || perRow <= 0) return;
    const size_t cols = size_t(perRow);
    // Rounds up, so 7 children at 3 per row give 3 rows, the last with a single child.
    const size_t rows = (kids.size() + cols - 1) / cols;
    float colW = 0;
    std::vector<float> rowH(rows, 0.f);
    for (size_t i = 0; i < kids.size(); ++i) {
        Size s = scaledSize(kids[i]);
        colW = std::max(colW, s.width);
        rowH[i / cols] = std::max(rowH[i / cols], s.height);
    }
    float height = -padding;
    for (float h : rowH) height += h + padding;
    float y = height / 2;
    for (size_t r = 0; r < rows; ++r) {
        size_t first = r * cols, count = std::min(cols, kids.size() - first);
        float rowW = float(count) * colW + float(count - 1) * padding;
        // Each row is centred by its own count. With columns 100 wide and padding 10, three
        // children sit at -110, 0 and 110, and a lone last one at 0.
        float x = -rowW / 2 + colW / 2;
        for (size_t c = 0; c < count; ++c)
            centreAt(kids[first + c], Vec2(x + float(c) * (colW + padding), y - rowH[r] / 2));
        y -= rowH[r] + padding;
    }
}

}  // namespace eng
