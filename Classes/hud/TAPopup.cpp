/*
 * Builds a modal question box and carries its answer back to the caller. The setters and addButton
 * only prepare labels and menu items; onEnter attaches them as children and lays them out from the
 * background's size, so they have to be called before the popup enters a running scene. A pressed
 * button arrives in buttonCallback, which passes it to the stored method and then takes the popup
 * down, with the answered flag letting this happen once.
 */
#include "hud/TAPopup.h"

#include <algorithm>

#include "shell/VisibleRect.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"

using namespace eng;

namespace {
const char* const kTextFont = "fonts/f8_25sd.fnt";
const char* const kButtonFont = "fonts/f8_50sd.fnt";
}  // namespace

TAPopup* TAPopup::create() { return createAutoreleased<TAPopup>(); }

TAPopup* TAPopup::create(const std::string& backgroundPicture) {
    TAPopup* popup = create();
    if (!popup) return nullptr;
    Sprite* back = Sprite::create(backgroundPicture);
    if (!back) {
        // Still a working question, just without its box (the loader has said why).
        ENG_LOGE("TAPopup: background %s is missing", backgroundPicture.c_str());
        back = Sprite::create();
    }
    popup->setSpriteBackGround(back);
    return popup;
}

bool TAPopup::init() {
    if (!Layer::init()) return false;
    setContentSize(Size(0, 0));
    Menu* menu = Menu::create();
    menu->setPosition(0, 0);
    menu->setFocusPriority(kFocusPriority);
    setMenuButton(menu);
    setSingleTouchEnabled(true, kTouchPriority, true);
    return true;
}

void TAPopup::setTitle(const std::string& text, int) {
    LabelBMFont* label = LabelBMFont::create(text, kTextFont);
    if (!label) return;  // logged by the label
    label->setColor(kColor);
    setLabelTitle(label);
}

void TAPopup::setContentText(const std::string& text, int, int pad, int padTop) {
    padding = pad;
    paddingTop = padTop;
    LabelBMFont* label = LabelBMFont::create(text, kTextFont);
    if (!label) return;
    label->setColor(kColor);
    setLabelContentText(label);
}

void TAPopup::addButton(const std::string&, const std::string&, const std::string& title, int tag) {
    LabelBMFont* label = LabelBMFont::create(title, kButtonFont);
    if (!label) return;
    MenuItemLabel* item = MenuItemLabel::create(label, [this](Ref* sender) { buttonCallback(sender); });
    item->setTag(tag);
    // A provisional spot; onEnter spreads the buttons out once their number is known.
    const Size win = Director::instance().getWinSize();
    item->setPosition(win.width / 2, win.height / 2);
    item->setColor(kColor);
    item->setScale(0.8f);
    MenuButton->addChild(item);
}

void TAPopup::onEnter() {
    InputEnabled::onEnter();  // registers the popup's touch handler before its menu's
    const Size win = Director::instance().getWinSize();
    const Vec2 mid(win.width / 2, win.height / 2);
    Size bs;
    if (SpriteBackGround) {
        SpriteBackGround->setPosition(mid);
        addChild(SpriteBackGround.get(), 0, 0);
        bs = SpriteBackGround->getContentSize();
    }
    addChild(MenuButton.get());
    const auto& buttons = MenuButton->getChildren();
    // The gaps at both ends count too, hence the + 1: on a 400 wide box three buttons get a step
    // of 100 and stand at -100, 0 and +100 from the middle.
    const float step = bs.width / float(buttons.size() + 1);
    // Children keep the order they were added in (all at z-order 0).
    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->setPosition(mid.x - bs.width / 2 + float(i + 1) * step, mid.y - bs.height / 5);
    if (LabelTitle) {
        LabelTitle->setPosition(mid + Vec2(0, bs.height / 2 - 35));
        addChild(LabelTitle.get());
    }
    if (LabelContentText) {
        const Rect vr = VisibleRect::getVisibleRect();
        LabelContentText->setPosition(mid.x, mid.y + 0.06f * vr.size.height);
        // The padding is taken off both sides, so a 400 wide box with padding 30 wraps at 340; the
        // max keeps a large padding from giving a negative width.
        LabelContentText->setWidth(std::max(0.f, bs.width - 2.f * float(padding)));
        addChild(LabelContentText.get());
    }
    // Starts at zero so the box is not seen at full size first, then overshoots to 1.05, dips to
    // 0.95 and settles at 1.0 after 0.22 seconds.
    setScale(0);
    runAction(Sequence::create(ScaleTo::create(0, 0), ScaleTo::create(0.06, 1.05f), ScaleTo::create(0.08, 0.95f),
                               ScaleTo::create(0.08, 1.0f)));
}

void TAPopup::onExit() {
    ENG_LOGI("popup on exit.");
    InputEnabled::onExit();
}

bool TAPopup::onTouchBegan(const Touch&) {
    ENG_LOGD("PopupLayer touch");
    return true;
}

void TAPopup::buttonCallback(Ref* sender) {
    auto* button = dynamic_cast<Node*>(sender);
    ENG_LOGI("touch tag: %d", button ? button->getTag() : Node::kInvalidTag);
    // Set before the callback runs, so a second press, even one arriving from inside it, gets no
    // second answer.
    if (answered) return;
    answered = true;
    // The caller may drop the popup (or its whole scene) from inside the callback.
    RefPtr<TAPopup> keep(this);
    if (callbackTarget && callbackMethod) callbackMethod(button);
    // The callback may already have removed the popup, so the parent is checked again.
    if (getParent()) removeFromParent();
}
