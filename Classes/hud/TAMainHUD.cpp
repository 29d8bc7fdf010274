/*
 * Builds the frame, strips, controls and pause dialog that lie over a level, and updates them as
 * the game reports changes. The parts are created in onEnter and dropped in onExit, and the raw
 * pointers to them are null in between, which is why the update methods test them first. The hero
 * must be set before the layer enters, because its gauges are moved into the top strip there. The
 * equipment strip is held twice, as child icons and as the items list, and the two must change
 * together. A pause runs from onPause, which flips isPaused, through showPauseScreen, which slides
 * the dialog, to setPauseGame, which stops or restarts director and music.
 */
#include "hud/TAMainHUD.h"

#include <algorithm>
#include <cstdio>

#include "hero/Hero.h"
#include "hud/CBattery.h"
#include "hud/SwipeJoystick.h"
#include "hud/TAKeyControls.h"
#include "shell/Messages.h"
#include "shell/Texts.h"
#include "shell/Tuning.h"
#include "shell/Utils.h"
#include "shell/VisibleRect.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Notifications.h"
#include "engine/ui/MenuItemImage.h"

using namespace eng;

namespace {

// These values are passed to Texts::text as the index within Texts::MainHUD, so their order has to
// match that table.
enum HudText { kResume, kExit, kSoundOn, kSoundOff, kMusicOn, kMusicOff, kScore, kCoins };

const char* const kFontSmall = "fonts/f8_25sd.fnt";
const char* const kFontBig = "fonts/f8_50sd.fnt";

// A picture that failed to load leaves an empty node in its place so the HUD keeps its shape
// (and the game goes on); the loader has logged why.
Sprite* picture(const std::string& file) {
    if (Sprite* s = Sprite::create(file)) return s;
    ENG_LOGE("TAMainHUD: %s is missing, shown empty", file.c_str());
    return Sprite::create();
}

// The label "Coins" with 12 gives "Coins 12". Anything past 95 characters is cut off by snprintf,
// which still ends the string properly.
std::string withNumber(const char* label, int n) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s %d", label, n);
    return buf;
}

// Gives null when the font cannot be loaded, so callers check their items before they build a menu
// from them.
MenuItemLabel* textItem(const char* text, MenuItem::Callback cb) {
    LabelBMFont* label = LabelBMFont::create(text, kFontBig);
    return label ? MenuItemLabel::create(label, std::move(cb)) : nullptr;
}

}  // namespace

// The hero is set after init has run, so init cannot use it; the gauges are fetched later, in
// onEnter.
TAMainHUD* TAMainHUD::create(Hero* hero) {
    TAMainHUD* hud = createAutoreleased<TAMainHUD>();
    if (hud) hud->setHero(hero);
    return hud;
}

bool TAMainHUD::init() { return Layer::init(); }

TAMainHUD::~TAMainHUD() {
    NotificationCenter::instance().removeAllObservers(this);
    items.clear();
}

void TAMainHUD::update(double) {}

// The language is looked up on each call, but a label already built keeps its old words until its
// string is set again.
const char* TAMainHUD::text(int k) const { return Texts::text(Texts::MainHUD, k, Utils::sharedUtils()->language); }

void TAMainHUD::onEnter() {
    Layer::onEnter();
    isPaused = false;
    isLeaving = false;
    initJoystick();
    initTopPanel();
    initPauseMenu();
    const Vec2 c = VisibleRect::center();
    const float H = VisibleRect::getVisibleRect().size.height;
    // Both resting places must be known before the dialog can be built, since initPauseLayer puts
    // them into the slides. The hidden one lies far off to the left at the same height, so the
    // dialog moves purely sideways.
    pauseHiddenPosition = Vec2(-1300, c.y + 0.05f * H);
    pauseShownPosition = Vec2(c.x, c.y + 0.05f * H);
    showKeysHint();
    if (Utils::sharedUtils()->isImmortal) {
        immortalSign = picture("gmode.png");
        const Size s = immortalSign->getContentSize();
        immortalSign->setPosition(s.width, VisibleRect::getVisibleRect().size.height - s.height);
        addChild(immortalSign, 0);
    }
    // onExit removes these observers again, so a layer that enters a second time does not hear
    // each message twice.
    auto& bus = NotificationCenter::instance();
    bus.addObserver(this, &TAMainHUD::showPanel, MSG_SHOW_PANEL);
    bus.addObserver(this, &TAMainHUD::onAllBrothersFound, MSG_ALL_BROTHERS_FOUND);
    bus.addObserver(this, &TAMainHUD::onHeroOutFromSkullDoor, MSG_HERO_OUT_FROM_SKULLDOOR);
    bus.addObserver(this, &TAMainHUD::onTerminate, MSG_TERMINATE);
}

void TAMainHUD::onExit() {
    Layer::onExit();
    // The pause layer exists only if the dialog was asked for during this stay. Clearing its
    // pointer below makes pauseDialogBuilt build a new one after the next onEnter, with that
    // entry's positions and language.
    if (pauseLayer) {
        pauseLayer->removeAllChildren(true);
        pauseLayer->removeFromParent(true);
    }
    removeAllChildren(true);
    // The icons went with the strip.
    items.clear();
    control = nullptr;
    keyControls = nullptr;
    screenFrame = topPanel = headsPanel = itemPanel = immortalSign = pauseDialog = nullptr;
    scoreLabel = coinsLabel = nullptr;
    pauseMenu = nullptr;
    pauseLayer = nullptr;
    NotificationCenter::instance().removeAllObservers(this);
}

// Finds the hole in the frame picture and maps it to the screen. It gives a result only while the
// frame is shown whole, opaque and upright; in other cases the caller must assume that the level
// may show anywhere.
std::optional<Rect> TAMainHUD::getRoomWindow() const {
    const Sprite* f = screenFrame;
    Texture* t = f ? f->getTexture() : nullptr;
    if (!t || f->getOpacity() != 255 || f->isFlippedX() || f->isFlippedY() || f->isTextureRectRotated()) return {};
    const float tw = float(t->getPixelsWide()), th = float(t->getPixelsHigh());
    // The see-through bounds are counted in texels, so they can serve as node points only if the
    // sprite shows the full texture at one point per texel.
    if (!(f->getTextureRect() == Rect(0, 0, tw, th)) || !(f->getContentSize() == Size(tw, th))) return {};
    for (const Node* n = f; n; n = n->getParent()) {
        if (!n->isVisible()) return {};
        // The frame's own opacity was tested above. A parent's opacity matters only where it is
        // passed down to its children.
        if (n != f && n->isCascadeOpacityEnabled() && n->getOpacity() != 255) return {};
    }
    const Affine m = f->getNodeToWorldTransform();
    // A turned or skewed frame would map the hole to a shape that a plain Rect cannot describe.
    if (m.b != 0.f || m.c != 0.f) return {};
    // Texture rows count down from the top while node points count up, hence the subtraction from
    // th. In a texture 800 high, a hole from row 50 to row 650 spans y = 150 to 750.
    const Rect see = t->getSeeThroughBounds();
    if (see.size.width <= 0.f) return {};
    // Texels from the top-left to the frame's own points, y up, and on to the screen.
    const Vec2 a = m.apply({see.getMinX(), th - see.getMaxY()}), b = m.apply({see.getMaxX(), th - see.getMinY()});
    // A negative scale on a parent swaps the two corners, so the smaller coordinate and the
    // absolute difference are taken.
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

// Both controls sit at z 10: above the frame and strips at 0, below the keys hint at 20 and the
// pause layer at 101.
void TAMainHUD::initJoystick() {
    control = SwipeJoystick::create(Utils::sharedUtils()->isLeft ? JOYPOS_LEFT : JOYPOS_RIGHT, 150);
    if (control) addChild(control, 10);
    keyControls = TAKeyControls::create();
    if (keyControls) addChild(keyControls, 10);
}

void TAMainHUD::initTopPanel() {
    const Rect vr = VisibleRect::getVisibleRect();
    const float W = vr.size.width, H = vr.size.height;
    const Size win = Director::instance().getWinSize();
    Utils* u = Utils::sharedUtils();
    // Height of the band left above and below the room. With a window 800 high and a room of 600
    // it is 100; a top strip 80 high is then centred at 800 - 100 + 40 = 740, resting on the
    // room's top edge at 700.
    const float my = (win.height - u->roomHeight) / 2;

    screenFrame = picture("screen.png");
    screenFrame->setPosition(W / 2, H / 2);
    screenFrame->setColor(panelColor);
    addChild(screenFrame, 0);

    topPanel = picture("panel.png");
    const Size ps = topPanel->getContentSize();
    topPanel->setPosition(W / 2, win.height - my + ps.height / 2);
    topPanel->setColor(panelColor);
    addChild(topPanel, 0);

    // Running x inside the top strip. A life frame 200 wide moves it to 10 + 200 + 10 = 220, an
    // experience frame 150 wide then ends at 370, and the score starts at 380 and the coins at
    // 590. A missing gauge takes no room.
    float nextX = 10;
    if (hero && hero->getLife()) {
        CBattery* life = hero->getLife();
        // The gauge comes from the hero and may still hang in another parent, so it is taken out
        // before it joins this strip.
        life->removeFromParent(false);
        life->setAnchorPoint(Vec2(0, 1));
        life->setPosition(10, ps.height / 2 + 10);
        topPanel->addChild(life);
        nextX = 10 + (life->getFrame() ? life->getFrame()->getContentSize().width : 0) + 10;
    }
    float afterGauges = nextX;
    if (hero && hero->getExp()) {
        CBattery* exp = hero->getExp();
        exp->removeFromParent(false);
        exp->setPosition(nextX, ps.height / 2 + 10);
        topPanel->addChild(exp);
        afterGauges = nextX + (exp->getFrame() ? exp->getFrame()->getContentSize().width : 0);
    }

    headsPanel = picture("hpanel.png");
    headsPanel->setPosition(740, ps.height / 2);
    topPanel->addChild(headsPanel, 0, kHeadsPanelTag);

    itemPanel = picture("itemPanel.png");
    // Hangs the strip under the room. With a band of 100 and a strip 80 high the centre is at 60,
    // so the unscaled top edge meets the room at 100; the 1.1 scale then lifts it to 104. Icons
    // inside are laid out in unscaled points and grow with it.
    itemPanel->setPosition(W / 2, my - itemPanel->getContentSize().height / 2);
    itemPanel->setScale(1.1f);
    itemPanel->setColor(panelColor);
    addChild(itemPanel, 0);

    // The score shows its word alone until the first showScore, while the coins start with their
    // current number.
    scoreLabel = LabelBMFont::create(text(kScore), kFontSmall);
    if (scoreLabel) {
        scoreLabel->setAnchorPoint(Vec2(0, 0.5f));
        scoreLabel->setColor(Color3B{255, 255, 255});
        scoreLabel->setPosition(afterGauges + 10, headsPanel->getPositionY());
        topPanel->addChild(scoreLabel);
    }
    coinsLabel = LabelBMFont::create(withNumber(text(kCoins), u->coins), kFontSmall);
    if (coinsLabel) {
        coinsLabel->setAnchorPoint(Vec2(0, 0.5f));
        coinsLabel->setColor(Color3B{255, 255, 255});
        coinsLabel->setPosition(afterGauges + 220, headsPanel->getPositionY());
        topPanel->addChild(coinsLabel);
    }
}

void TAMainHUD::initPauseMenu() {
    MenuItemImage* button = MenuItemImage::create("btnPause.png", "btnPause_s.png", [this](Ref*) { onPause(); });
    if (!button) return;  // logged; the back key still pauses
    const Size win = Director::instance().getWinSize();
    Utils* u = Utils::sharedUtils();
    const float my = (win.height - u->roomHeight) / 2;
    const Size s = button->getContentSize();
    // Lines the button's right edge up with the room's. With a window 1000 wide, a room of 800 and
    // a button of 60, x is 1000 - 100 - 30 = 870, which puts the edge at 900.
    button->setPosition(win.width - (win.width - u->roomWidth) / 2 - s.width / 2, win.height - my + s.height / 2);
    pauseMenu = Menu::create({button});
    pauseMenu->setPosition(0, 0);
    // The back key and the pad's pause button pause; the keys must not land on it while playing.
    pauseMenu->setFocusable(false);
    addChild(pauseMenu, 0);
}

void TAMainHUD::initPauseLayer() {
    pauseLayer = Layer::create();
    pauseLayer->setPosition(0, 0);
    addChild(pauseLayer, 101);

    const float H = VisibleRect::getVisibleRect().size.height;
    pauseDialog = picture("dlgbody.png");
    pauseDialog->setPosition(pauseHiddenPosition);
    pauseLayer->addChild(pauseDialog);
    const Size d = pauseDialog->getContentSize();

    auto callback = [this](Ref* item) { pauseCallback(item); };
    MenuItemLabel* exitItem = textItem(text(kExit), callback);
    MenuItemLabel* resumeItem = textItem(text(kResume), callback);
    if (exitItem && resumeItem) {
        // Both items share one callback, and pauseCallback tells them apart by these tags.
        exitItem->setTag(kExitTag);
        resumeItem->setTag(kResumeTag);
        Menu* menu = Menu::create({exitItem, resumeItem});
        menu->alignItemsHorizontally(130);
        menu->setPosition(d.width / 2, d.height / 7);
        menu->setColor(kMenuColor);
        menu->setFocusPriority(kDialogFocusPriority);
        menu->setDefaultFocus(resumeItem);
        pauseDialog->addChild(menu);
    }

    // The inner items get empty callbacks because the toggle that wraps them reports the press.
    MenuItemLabel* soundOn = textItem(text(kSoundOn), {});
    MenuItemLabel* soundOff = textItem(text(kSoundOff), {});
    MenuItemLabel* musicOn = textItem(text(kMusicOn), {});
    MenuItemLabel* musicOff = textItem(text(kMusicOff), {});
    if (soundOn && soundOff && musicOn && musicOff) {
        auto* sound = MenuItemToggle::create([this](Ref* item) { onSoundMenu(item); }, {soundOn, soundOff});
        auto* music = MenuItemToggle::create([this](Ref* item) { onMusicMenu(item); }, {musicOn, musicOff});
        Menu* toggles = Menu::create({sound, music});
        toggles->alignItemsVertically(20);
        toggles->setPosition(d.width / 2, d.height / 2 - 0.05f * H);
        toggles->setColor(kMenuColor);
        toggles->setFocusPriority(kDialogFocusPriority);
        pauseDialog->addChild(toggles);
    }

    // With a keyboard at hand the dialog names the keys above its toggles.
    if (Utils::sharedUtils()->hasKeyboard) {
        const int lang = Utils::sharedUtils()->language;
        const std::pair<std::string, float> lines[] = {{TAKeyControls::keysHint(lang), 0.84f},
                                                       {TAKeyControls::padHint(lang), 0.75f}};
        for (const auto& [line, y] : lines)
            if (LabelBMFont* l = LabelBMFont::create(line, kFontSmall)) {
                l->setColor(kHintColor);
                Utils::fitLabel(l, Size(d.width - 120, 30));
                l->setPosition(d.width / 2, y * d.height);
                pauseDialog->addChild(l);
            }
    }

    // The game is stopped at the end of the slide in, and showPauseScreen restarts it before the
    // slide out, so the director is running during both moves.
    slideIn =
        Sequence::create(MoveTo::create(kSlideTime, pauseShownPosition), CallFunc::create([this] { endSlidePause(); }));
    slideOut = MoveTo::create(kSlideTime, pauseHiddenPosition);
}

// The first room of the first level, once a run, on a host with keys: what the keys do, on a dark
// plate near the room's ceiling, fading after a few seconds.
void TAMainHUD::showKeysHint() {
    Utils* u = Utils::sharedUtils();
    if (!u->hasKeyboard || u->keysHintShown || u->levelFile != "Lev1.tmx") return;
    // Marked before anything is built, so entering this level again in the same run does not bring
    // the hint back.
    u->keysHintShown = true;
    const Size win = Director::instance().getWinSize();
    const float my = (win.height - u->roomHeight) / 2;
    Node* hint = Node::create();
    // The fade runs on the parent node alone; passing opacity down makes the plate and both lines
    // fade with it.
    hint->setCascadeOpacityEnabled(true);
    float y = 0;
    float width = 0;
    for (const std::string& line : {TAKeyControls::keysHint(u->language), TAKeyControls::padHint(u->language)}) {
        if (LabelBMFont* l = LabelBMFont::create(line, kFontSmall)) {
            Utils::fitLabel(l, Size(u->roomWidth - 60, 30));
            l->setColor(kHintColor);
            l->setPosition(0, y);
            hint->addChild(l, 1);
            // The content size ignores scale, so it is multiplied to get the width really drawn
            // after fitting.
            width = std::max(width, l->getContentSize().width * l->getScale());
            y -= 32;
        }
    }
    // After two lines at 0 and -32, y is -64: the plate is 80 high and starts at -56, so it
    // reaches from -56 to 24, centred on the pair. Sideways it extends 20 points past the wider
    // line.
    if (LayerColor* plate = LayerColor::create(Color4B{0, 0, 0, 170}, width + 40, -y + 16)) {
        plate->setPosition(-width / 2 - 20, y + 8);
        hint->addChild(plate, 0);
    }
    hint->setPosition(win.width / 2, win.height - my - 40);
    hint->runAction(Sequence::create(DelayTime::create(kKeysHintTime), FadeOut::create(1.0), Hide::create()));
    addChild(hint, 20, kKeysHintTag);
}

void TAMainHUD::showScore(int n) {
    if (scoreLabel) scoreLabel->setString(withNumber(text(kScore), n));
}

void TAMainHUD::showCoins() {
    if (coinsLabel) coinsLabel->setString(withNumber(text(kCoins), Utils::sharedUtils()->coins));
}

void TAMainHUD::addHead() {
    if (!headsPanel) return;
    Sprite* head = picture("head.png");
    const int n = Utils::sharedUtils()->brothersFound;
    // The count of brothers found picks the slot: with a head 30 wide, a count of 0 gives x = 10
    // and 2 gives 10 + 2 * 34 = 78. Two calls at the same count would put one head on top of the
    // other.
    head->setPosition(10 + float(n) * (head->getContentSize().width + 4), headsPanel->getContentSize().height / 2);
    headsPanel->addChild(head);
}

// The hero holds one key at a time; a second pick-up must not leave a key on show after use.
void TAMainHUD::addKey() {
    if (!headsPanel || headsPanel->getChildByTag(kKeyTag)) return;
    Sprite* key = picture("key.png");
    // The negative x stands the key to the left of the heads panel, clear of the row of heads.
    key->setPosition(-25, headsPanel->getContentSize().height / 2);
    headsPanel->addChild(key, 0, kKeyTag);
}

void TAMainHUD::removeKey() {
    if (headsPanel) headsPanel->removeChildByTag(kKeyTag, true);
}

// Types without a strip icon are ignored. The same type may be added twice, giving two icons with
// one tag, and removeFromItemPanel takes out both.
void TAMainHUD::addToItemPanel(int type) {
    const char* file = tuning::stripIcon(type);
    if (!file || !itemPanel) return;
    Sprite* icon = picture(file);
    float x = firstIconX();
    // Summed before the new element joins the list, so it does not count itself. From a start of
    // 10, icons 40 and 50 wide put the third at 10 + 50 + 60 = 120.
    for (const auto& e : items) x += e->node->getContentSize().width + 10;
    items.push_back(RefPtr<PanelItemElement>::adopt(new PanelItemElement(TItemType(type), icon)));
    icon->setAnchorPoint(Vec2(0, 0.5f));
    icon->setPosition(x, itemPanel->getContentSize().height / 2);
    itemPanel->addChild(icon, 0, type);
}

// Every element of the type goes with its icon: an element left behind would point at an icon
// that is gone.
void TAMainHUD::removeFromItemPanel(int type) {
    bool removed = false;
    for (auto it = items.begin(); it != items.end();) {
        if ((*it)->type == type) {
            // The icon goes first, while the element still holds the pointer to it; erase then
            // returns the next element, so the loop must not step on by itself.
            if (itemPanel) itemPanel->removeChild((*it)->node, true);
            it = items.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    if (removed) arrangeItemPanel();
}

// The icons begin 10 points into the strip, or past the touch buttons when they stand over its left
// end, so that a finger's buttons never hide what is worn.
float TAMainHUD::firstIconX() const {
    float x = 10;
    if (!itemPanel || !control) return x;
    const float middle = itemPanel->getContentSize().width / 2;
    for (Sprite* button : {control->getJumpButton(), control->getKickButton()}) {
        if (!button) continue;
        const Rect box = button->getBoundingBox();  // the control lies over the whole HUD
        const Vec2 right = itemPanel->convertToNodeSpace(Vec2(box.origin.x + box.size.width, box.origin.y));
        const Vec2 left = itemPanel->convertToNodeSpace(box.origin);
        // A button counts when its middle lies in the left half of the strip. In a strip 600 wide,
        // a button from 20 to 110 has its middle at 65, below 300, so the icons start at 120.
        if ((left.x + right.x) / 2 < middle) x = std::max(x, right.x + 10);
    }
    return x;
}

// Closes the gaps after a removal. It must use the same start and spacing as addToItemPanel, or
// icons would jump on the next rearrangement.
void TAMainHUD::arrangeItemPanel() {
    if (!itemPanel) return;
    float x = firstIconX();
    const float y = itemPanel->getContentSize().height / 2;
    for (const auto& e : items) {
        e->node->setPosition(x, y);
        x += e->node->getContentSize().width + 10;
    }
}

// Works because addToItemPanel tags each icon with its type. Nothing happens if the item is not in
// the strip; otherwise the icon flashes twice every 0.4 seconds until it is removed.
void TAMainHUD::blink(int tag) {
    Node* icon = itemPanel ? itemPanel->getChildByTag(tag) : nullptr;
    if (!icon) return;
    icon->runAction(RepeatForever::create(
        Sequence::create(FadeOut::create(0.1), FadeIn::create(0.1), FadeOut::create(0.1), FadeIn::create(0.1))));
}

void TAMainHUD::onHelmetBlink() { blink(tuning::kHelmet.type); }
void TAMainHUD::onBootsBlink() { blink(tuning::kBoots.type); }
void TAMainHUD::onKnifeBlink() { blink(tuning::kKnife.type); }
void TAMainHUD::onArmorBlink() { blink(tuning::kArmor.type); }

void TAMainHUD::setPanelScreenRGB(uint8_t r, uint8_t g, uint8_t b) {
    // Kept as well as applied, so a tint set off stage, or before a later onEnter, is used when
    // initTopPanel builds the strips.
    panelColor = Color3B{r, g, b};
    for (Sprite* s : {screenFrame, itemPanel, topPanel})
        if (s) s->setColor(panelColor);
}

void TAMainHUD::onHeroOutFromSkullDoor(Ref* door) {
    // Skull doors and level doors both come out here; only a door with a colour tints.
    if (auto* tinted = dynamic_cast<TADoorColor*>(door)) {
        // Clamps before narrowing: 300 becomes 255, where a bare cast to uint8_t would wrap round
        // to 44.
        auto channel = [](int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); };
        setPanelScreenRGB(channel(tinted->getR()), channel(tinted->getG()), channel(tinted->getB()));
    }
}

// ---- pause ----

void TAMainHUD::onPause() {
    if (isLeaving || (pauseAllowed && !pauseAllowed())) return;
    Utils::sharedUtils()->play_CLICK();
    // From here isPaused is what the player wants; the game itself keeps running until the dialog
    // has arrived.
    isPaused = !isPaused;
    showPauseScreen(isPaused);
}

Sprite* TAMainHUD::pauseDialogBuilt() {
    // Waits for the stage because the dialog needs the positions set in onEnter and a parent that
    // onExit will clear. Off stage this gives null.
    if (!pauseLayer && isRunning()) initPauseLayer();
    return pauseDialog;
}

void TAMainHUD::showPauseScreen(bool open) {
    if (!pauseDialogBuilt()) {
        // No dialog to slide (the HUD is off stage): pause or resume at once.
        setPauseGame(open && isPaused);
        return;
    }
    // A press while the dialog is still on its way turns it back from where it stands.
    pauseDialog->stopAllActions();
    if (open) {
        pauseDialog->runAction(slideIn->clone());
    } else {
        setPauseGame(false);
        pauseDialog->runAction(slideOut->clone());
    }
}

void TAMainHUD::withdrawPause() {
    if (!isPaused) return;
    isPaused = false;
    if (pauseDialog) {
        // Stopping the slide discards its final endSlidePause, which would otherwise stop the game
        // under whatever took over the screen.
        pauseDialog->stopAllActions();
        pauseDialog->setPosition(pauseHiddenPosition);
    }
}

// Reads the flag when the slide ends rather than assuming a pause, so a pause cancelled in the
// meantime leaves the game running.
void TAMainHUD::endSlidePause() { setPauseGame(isPaused); }

void TAMainHUD::setPauseGame(bool paused) {
    if (paused) {
        Director::instance().pause();
        Utils::sharedUtils()->pauseMusic();
    } else {
        Director::instance().resume();
        Utils::sharedUtils()->resumeMusic();
    }
}

void TAMainHUD::pauseCallback(Ref* item) {
    // Once Exit is chosen, further presses are ignored until a new onEnter clears the flag.
    if (isLeaving) return;
    Utils::sharedUtils()->play_CLICK();
    auto* node = dynamic_cast<Node*>(item);
    const int tag = node ? node->getTag() : Node::kInvalidTag;
    if (tag == kResumeTag) {
        // Resume does not ask pauseAllowed, unlike onPause, so an open dialog can be closed here
        // even while new pauses are refused.
        setPauseGame(false);
        showPauseScreen(false);
        isPaused = false;
    } else if (tag == kExitTag) {
        isLeaving = true;
        // The director is shared by the whole program, so its pause would outlast this layer if it
        // were not lifted before the scene changes.
        setPauseGame(false);
        NotificationCenter::instance().post(MSG_TERMINATE, this);
        Utils::sharedUtils()->goToIntro();
    }
}

void TAMainHUD::onSoundMenu(Ref*) {
    Utils* u = Utils::sharedUtils();
    // Switches on the current volume: anything above 0 becomes 0, and 0 becomes 0.5. A volume of
    // 0.8 therefore goes to 0 and comes back as 0.5.
    u->setSoundVolume(u->getSoundVolume() > 0 ? 0.f : 0.5f);
}

void TAMainHUD::onMusicMenu(Ref*) {
    Utils* u = Utils::sharedUtils();
    u->setMusicVolume(u->getMusicVolume() > 0 ? 0.f : 0.5f);
}

// Exit in the pause dialog posts this same message. The hint is looked up by tag because no
// pointer to it is kept, and in most rooms it was never made.
void TAMainHUD::onTerminate(Ref*) {
    if (Node* hint = getChildByTag(kKeysHintTag)) hint->setVisible(false);  // not over game over
    stopAllActions();
    unscheduleUpdate();
    unscheduleAllCallbacks();
}
