/*
 * Runs the shop screen, where one good at a time is shown on a cover node and can be bought with
 * coins. The arrows go through menuCallback, which steps productIndex and has showCover build a
 * new cover; currentProduct then names the good that buyProduct sells. The coin balance lives in
 * Utils and is written to TAGameData, which also keeps the owned flags that GameLayer reads at the
 * level start. Cover, balance and message are found again by their tags, so the code removes the
 * old node before it adds a new one.
 */
#include "menus/Shop.h"

#include <cstdio>

#include "menus/Intro.h"
#include "shell/SceneLoaders.h"
#include "shell/TAGameData.h"
#include "shell/Texts.h"
#include "shell/Utils.h"
#include "shell/VisibleRect.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"

using namespace eng;

Shop* Shop::thisLayer = nullptr;

namespace {

// clang-format off
const Shop::Good kGoods[] = {
    {IT_ARMOR_EX, "armorex.png", 200, 4},  {IT_BOOTS_EX, "bootsex.png", 100, 6},
    {IT_HELMET_EX, "helmetex.png", 100, 2}, {IT_KNIFE_EX, "knifeex.png", 100, 8},
    {IT_IMMORTALITY, "gmode.png", 3000, 10},
};
// clang-format on

const char* shopText(int pair) { return Texts::text(Texts::Shop, pair, Utils::sharedUtils()->language); }
// The description's box in the cover's coordinates: right of the picture, below the name, above
// "Buy it" and clear of the right arrow.
constexpr float kAboutLeft = -48, kAboutWidth = 300, kAboutHeight = 170, kAboutMiddle = -2;
// The message's box: between the banners, over the window; a dark plate behind keeps it readable.
constexpr float kMessageWidth = 440, kMessageHeight = 150, kMessagePlate = 18;
// Positions on this screen are fractions of the visible width and height, so the layout follows
// the screen's shape.
float visW() { return VisibleRect::right().x - VisibleRect::left().x; }
float visH() { return VisibleRect::top().y - VisibleRect::bottom().y; }

}  // namespace

// A plain search through kGoods. On null, getProductCover leaves the cover empty and buyProduct
// refuses the sale.
const Shop::Good* Shop::good(TItemType type) {
    for (const Good& g : kGoods)
        if (g.type == type) return &g;
    return nullptr;
}

Scene* Shop::scene() {
    Node* layer = nullptr;
    Scene* scene = buildMenuScene("intro1136.ccbi", "Intro", std::make_shared<ShopSceneLoader>(), &layer);
    thisLayer = dynamic_cast<Shop*>(layer);
    if (thisLayer) thisLayer->initBack("Tiles/45/bk1_256");
    return scene;
}

Shop* Shop::create() { return createAutoreleased<Shop>(); }

bool Shop::init() {
    if (!LayerColor::init(Color4B{0, 0, 0, 1})) return false;
    setSingleTouchEnabled(true);
    setBackKeyEnabled(true);
    return true;
}

// Below the cover, which lies at -1.
void Shop::initBack(const std::string& name) { addMenuBackground(this, name, -2); }

void Shop::onEnter() {
    InputEnabled::onEnter();
    runAction(Sequence::create(DelayTime::create(1.0), CallFunc::create([this] { initMenu(); })));
}

void Shop::onExit() {
    InputEnabled::onExit();
    clearMenuLayer(this);
}

void Shop::initMenu() {
    // Index 0 is IT_ARMOR_EX in products, the same good that showCover puts up below; the two must
    // agree, or the first arrow press would jump to the wrong neighbour.
    productIndex = 0;
    // dx is the distance from the middle: with a visible width of 1000 the left arrow stands at
    // 500 - 320 = 180. A missing picture gives null, and the loop that fills the menu leaves that
    // button out.
    auto arrow = [this](const char* normal, const char* pressed, int tag, float dx) -> MenuItem* {
        MenuItemImage* item = MenuItemImage::create(normal, pressed, normal, [this](Ref* s) { menuCallback(s); });
        if (!item) return nullptr;
        item->setTag(tag);
        item->setPosition(0.5f * visW() + dx, 0.4f * visH());
        return item;
    };
    MenuItem* left = arrow("leftex.png", "leftexd.png", kTagLeft, -320);
    MenuItem* right = arrow("rightex.png", "rightexd.png", kTagRight, 320);
    MenuItem* buy = nullptr;
    if (LabelBMFont* label = LabelBMFont::create(shopText(12), "fonts/f8_50sd.fnt")) {
        buy = MenuItemLabel::create(label, [this](Ref*) { buyProduct(); });
        buy->setPosition(0.6f * visW(), 0.21f * visH());
    }

    // This also draws the first balance, because getProductCover ends with showBalance.
    showCover(IT_ARMOR_EX);

    Menu* menu = Menu::create();
    for (MenuItem* item : {left, right, buy})
        if (item) menu->addChild(item);
    menu->setPosition(0, 0);
    addChild(menu);

    if (MenuItemImage* back =
            MenuItemImage::create("btnReturn.png", "btnReturn_s.png", "btnReturn_s.png", [this](Ref*) { mnuBack(); })) {
        back->setPosition(0, 0);
        Menu* m = Menu::create({back});
        const Rect box = back->getBoundingBox();
        m->setPosition(box.size.width + 30, box.size.height / 2 + 30);
        addChild(m, 5);  // on this layer: a stale thisLayer of an older scene must never be used
    }
}

void Shop::showCover(TItemType type) {
    // buyProduct sells whatever stands here, so it has to change together with the cover on
    // screen.
    currentProduct = type;
    Node* cover = getProductCover(type);
    cover->setPosition(0.5f * visW(), 0.4f * visH());
    addChild(cover, -1);
}

Node* Shop::getProductCover(TItemType type) {
    // The old cover goes first: showMessage and endShowMessage look the cover up by this tag and
    // must find the one on show.
    if (Node* old = getChildByTag(kTagCover)) {
        old->removeAllChildren(true);
        removeChild(old, true);
    }
    Node* cover = Node::create();
    cover->setTag(kTagCover);
    // The new cover has no parent yet; the caller places and adds it. For the armour namePair is
    // 4, so its name is text pair 4 and its description pair 5.
    const Good* g = good(type);
    if (g) {
        if (LabelBMFont* name = LabelBMFont::create(shopText(g->namePair), "fonts/f8_25sd.fnt")) {
            name->setPosition(100, 110);
            name->setScale(1.3f);
            name->setColor(kYellow);
            cover->addChild(name, 220);
        }
        char price[64];
        // snprintf cuts a long translation to 63 bytes and still ends the string.
        std::snprintf(price, sizeof price, "%s:%d", shopText(1), g->price);
        if (LabelBMFont* cost = LabelBMFont::create(price, "fonts/f8_25sd.fnt")) {
            cost->setPosition(-170, -90);
            cost->setColor(kYellow);
            cover->addChild(cost, 220);
        }
        if (LabelBMFont* about =
                LabelBMFont::create(shopText(g->namePair + 1), "fonts/f8_25sd.fnt", kAboutWidth, TextAlignment::Left)) {
            // With the anchor at the left edge the description starts at x -48 however wide it
            // turns out, and its box ends at -48 + 300 = 252.
            about->setAnchorPoint(Vec2(0, 0.5f));
            Utils::fitLabel(about, Size(kAboutWidth, kAboutHeight));
            about->setPosition(kAboutLeft, kAboutMiddle);
            cover->addChild(about, 220);
        }
        if (Sprite* picture = Sprite::create(g->picture)) {
            picture->setPosition(-170, 20);
            cover->addChild(picture, 220);
        }
    }
    showBalance();
    return cover;
}

void Shop::showBalance() {
    // Removed and made anew each time, so a purchase shows at once and never leaves two balances
    // on top of each other.
    removeChildByTag(kTagBalance, true);
    char text[64];
    std::snprintf(text, sizeof text, "%s %d", shopText(0), Utils::sharedUtils()->coins);
    LabelBMFont* balance = LabelBMFont::create(text, "fonts/f8_25sd.fnt");
    if (!balance) return;
    balance->setPosition(0.33f * visW(), 0.21f * visH());
    balance->setColor(kYellow);
    balance->setTag(kTagBalance);
    balance->setScale(1.2f);
    addChild(balance);
}

void Shop::menuCallback(Ref* sender) {
    Utils::sharedUtils()->play_CLICK();
    const Node* button = dynamic_cast<Node*>(sender);
    // A sender that is no node gets 0, which is neither arrow's tag, so the cover stays as it is.
    const int tag = button ? button->getTag() : 0;
    // The arrows walk a ring over the five products: left from 0 goes to 4, right from 4 goes to
    // 0. The 4 is the last index of products and must follow the array's size.
    if (tag == kTagLeft) productIndex = productIndex == 0 ? 4 : productIndex - 1;
    else if (tag == kTagRight) productIndex = productIndex == 4 ? 0 : productIndex + 1;
    else return;
    showCover(products[productIndex]);
}

bool Shop::isOwned(TItemType type) {
    TAGameData* d = TAGameData::sharedGameData();
    switch (type) {
        case IT_ARMOR_EX: return d->isArmorEx();
        case IT_BOOTS_EX: return d->isBootsEx();
        case IT_HELMET_EX: return d->isHelmetEx();
        case IT_KNIFE_EX: return d->isKnifeEx();
        case IT_IMMORTALITY: return d->isImmortality();
        // A type without an owned flag counts as owned, so buyProduct cannot take coins for it.
        default: return true;  // not for sale
    }
}

// Sets the same flags that isOwned reads; a new good needs a case in both, or it could be paid for
// without being received.
void Shop::setOwned(TItemType type) {
    TAGameData* d = TAGameData::sharedGameData();
    switch (type) {
        case IT_ARMOR_EX: d->setArmorEx(true); break;
        case IT_BOOTS_EX: d->setBootsEx(true); break;
        case IT_HELMET_EX: d->setHelmetEx(true); break;
        case IT_KNIFE_EX: d->setKnifeEx(true); break;
        case IT_IMMORTALITY: d->setImmortality(true); break;
        default: break;
    }
}

// purchase is declared before anything is changed and lives to the end of the function, so both
// setOwned and the closing setCoins fall within it. Moving setCoins out of this scope would split
// the two writes.
void Shop::buyProduct() {
    // The good and the balance it cost reach the disk together or not at all.
    TAGameData::OneWrite purchase;
    Utils* u = Utils::sharedUtils();
    u->play_CLICK();
    const Good* g = good(currentProduct);
    if (!g || isOwned(currentProduct)) {
        showMessage(shopText(13), kYellow);
    } else if (u->coins >= g->price) {
        // The exact price is enough, and the check above keeps the balance from going below zero:
        // 250 coins less 200 for the armour leave 50.
        u->coins -= g->price;
        setOwned(currentProduct);
        showMessage(shopText(14), kYellow);
    } else {
        showMessage(shopText(15), kRed);
    }
    // Runs after the coins are taken, so the label shows the new balance; on a refused sale it
    // shows the old one again.
    showBalance();
    TAGameData::sharedGameData()->setCoins(u->coins);
}

void Shop::showMessage(const std::string& text, const Color3B& colour) {
    // Clears a message still on show, so that two quick presses on "Buy it" do not stack their
    // texts.
    endShowMessage();
    if (Node* cover = getChildByTag(kTagCover)) cover->setVisible(false);
    LabelBMFont* message = LabelBMFont::create(text, "fonts/f8_25sd.fnt", kMessageWidth, TextAlignment::Center);
    if (!message) return;
    Utils::fitLabel(message, Size(kMessageWidth, kMessageHeight));
    // Measured after fitLabel, because the plate is cut to the final text: a text of 200 x 50 gets
    // a plate of 236 x 86, shifted by -18 so that the rim is even on all sides.
    const Size s = message->getContentSize();
    if (LayerColor* plate = LayerColor::create(Color4B{0, 0, 0, 190})) {
        plate->setContentSize(Size(s.width + 2 * kMessagePlate, s.height + 2 * kMessagePlate));
        plate->setPosition(-kMessagePlate, -kMessagePlate);
        // As a child of the message the plate moves and disappears with it; order -1 puts it
        // behind the letters.
        message->addChild(plate, -1);
    }
    message->setPosition(0.5f * visW(), 0.5f * visH());
    message->setTag(kTagMessage);
    message->setColor(colour);
    addChild(message);
    // The timer belongs to the message node and not to the shop, so it goes when a newer message
    // replaces this one and cannot close that one early.
    message->runAction(Sequence::create(DelayTime::create(1.0), CallFunc::create([this] { endShowMessage(); })));
}

// Serves both the timer and the start of showMessage, where there may be no message to remove;
// either way the cover becomes visible again.
void Shop::endShowMessage() {
    removeChildByTag(kTagMessage, true);
    if (Node* cover = getChildByTag(kTagCover)) cover->setVisible(true);
}

void Shop::mnuBack() {
    Utils::sharedUtils()->play_CLICK();
    Utils::sharedUtils()->purgeMem();
    if (Scene* next = Intro::scene()) Director::instance().replaceScene(next);
}
