/*
 * Builds the options screen and applies each change as it is made. mnuInit turns the stored
 * settings into selector positions, slides the menu in from below, and mnuInitEnd adds the back
 * button once it has arrived. Each setting has a heading and a selector, and a press on either
 * reaches menuCallback, which tells them apart by tag. Selector indices are the working values:
 * tenths for the volumes, 0 for left and 1 for right, and the language number itself. onExit
 * forgets the selectors, so they are valid only while the screen is up.
 */
#include "menus/TAOptions.h"

#include <algorithm>
#include <cmath>

#include "menus/Intro.h"
#include "shell/SceneLoaders.h"
#include "shell/TAGameData.h"
#include "shell/Texts.h"
#include "shell/Utils.h"
#include "shell/VisibleRect.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/render/Label.h"
#include "engine/ui/MenuItemImage.h"

using namespace eng;

TAOptions* TAOptions::thisLayer = nullptr;

namespace {
constexpr const char* kFont = "fonts/f8_50sd.fnt";
constexpr Color3B kHeadColour{85, 212, 0};
constexpr Color3B kEntryColour{173, 255, 173};
const char* optionText(int pair) { return Texts::text(Texts::Options, pair, Utils::sharedUtils()->language); }
// Turns a selector index back into a volume, the reverse of volumeIndex: index 7 gives 0.7.
float tenths(size_t index) { return float(index) * 0.1f; }
}  // namespace

Scene* TAOptions::scene() {
    Node* layer = nullptr;
    Scene* scene = buildMenuScene("intro1136.ccbi", "Intro", std::make_shared<OptionsSceneLoader>(), &layer);
    thisLayer = dynamic_cast<TAOptions*>(layer);
    if (thisLayer) {
        thisLayer->initBack("Tiles/45/bk1_256");
        // Raised above siblings of order 0 in the layout's scene.
        thisLayer->setLocalZOrder(1);
    }
    return scene;
}

TAOptions* TAOptions::create() { return createAutoreleased<TAOptions>(); }

bool TAOptions::init() {
    if (!LayerColor::init(Color4B{0, 0, 0, 1})) return false;
    setSingleTouchEnabled(true);
    setBackKeyEnabled(true);
    return true;
}

void TAOptions::initBack(const std::string& name) { addMenuBackground(this, name, -1); }

void TAOptions::onEnter() {
    InputEnabled::onEnter();
    runAction(Sequence::create(DelayTime::create(1.0), CallFunc::create([this] { mnuInit(); })));
}

void TAOptions::onExit() {
    InputEnabled::onExit();
    clearMenuLayer(this);
    menu = nullptr;
    // These point at nodes inside the menu and own nothing; menuCallback accepts null for each of
    // them.
    sound = music = side = language = nullptr;
}

int TAOptions::volumeIndex(float volume) {
    // Written as a negated test because each comparison with NaN is false; a plain volume <= 0
    // would let it through to lround.
    if (!(volume > 0)) return 0;  // also a NaN from a damaged settings file
    // Rounding absorbs the float error of the division, where cutting off could lose a step. 0.26
    // gives 2.6 and so index 3; 1.5 gives 15 and is held at 10.
    return std::min(10, int(std::lround(volume / 0.1f)));
}

// The item gets no callback of its own, since it is one face of a toggle and the toggle reports
// the press.
MenuItem* TAOptions::createSubItem(const std::string& text, const Color3B& colour) {
    LabelBMFont* label = LabelBMFont::create(text, kFont);
    if (!label) return nullptr;
    MenuItemLabel* item = MenuItemLabel::create(label);
    item->setColor(colour);
    return item;
}

void TAOptions::mnuInit() {
    TAGameData* data = TAGameData::sharedGameData();
    Utils* u = Utils::sharedUtils();
    const int soundAt = volumeIndex(data->getSoundVolume());
    const int musicAt = volumeIndex(data->getMusicVolume());

    // A heading can be pressed too: menuCallback then moves the selector that belongs to it on by
    // one step.
    auto heading = [this](int pair, int tag) -> MenuItem* {
        LabelBMFont* label = LabelBMFont::create(optionText(pair), kFont);
        if (!label) return nullptr;
        MenuItemLabel* item = MenuItemLabel::create(label, [this](Ref* s) { menuCallback(s); });
        item->setScale(1.1f);
        item->setColor(kHeadColour);
        item->setTag(tag);
        item->setEnabled(true);
        return item;
    };
    auto selector = [this](std::vector<std::string> entries, int tag, size_t at) -> MenuItemToggle* {
        std::vector<MenuItem*> items;
        for (const std::string& e : entries)
            if (MenuItem* item = createSubItem(e, kEntryColour)) items.push_back(item);
        // All entries or none: an index stands for a value, so a single missing entry would shift
        // the meaning of those behind it.
        if (items.size() != entries.size()) return nullptr;  // a missing font was logged
        MenuItemToggle* toggle = MenuItemToggle::create([this](Ref* s) { menuCallback(s); }, items);
        toggle->setTag(tag);
        // The subtraction needs at least one entry; the lists passed below have two or eleven.
        toggle->setSelectedIndex(std::min(at, items.size() - 1));
        return toggle;
    };
    // Entry 0 is a text and entries 1 to 10 read "10" to "100", so the index is the volume in
    // tenths: index 7 shows 70 and means 0.7.
    std::vector<std::string> volumes{optionText(1)};
    for (int i = 1; i <= 10; ++i) volumes.push_back(std::to_string(i * 10));

    MenuItem* soundHead = heading(0, kTagSoundHead);
    MenuItem* buttonsHead = heading(3, kTagButtonsHead);
    sound = selector(volumes, kTagSound, size_t(soundAt));
    side = selector({optionText(4), optionText(5)}, kTagSide, u->isLeft ? 0 : 1);
    MenuItem* musicHead = heading(2, kTagMusicHead);
    MenuItem* languageHead = heading(6, kTagLanguageHead);
    music = selector(volumes, kTagMusic, size_t(musicAt));
    // Any stored language other than 1 shows the first entry.
    language = selector({Texts::Untranslated[0], Texts::Untranslated[1]}, kTagLanguage, u->language == 1 ? 1 : 0);

    menu = Menu::create();
    // The order makes the layout: two headings, then the two selectors that belong to them, then
    // the same for music and language. Changing it would part a selector from its heading.
    for (MenuItem* item : {soundHead, buttonsHead, static_cast<MenuItem*>(sound), static_cast<MenuItem*>(side),
                           musicHead, languageHead, static_cast<MenuItem*>(music), static_cast<MenuItem*>(language)})
        if (item) menu->addChild(item);
    menu->alignItemsInGrid(2);

    const Size win = Director::instance().getWinSize();
    const float visH = VisibleRect::top().y - VisibleRect::bottom().y;
    // Starts below the screen; the move takes 0.3 s, and the callback behind it in the sequence
    // adds the back button. The back key works before that, as it does not need the button.
    menu->setPosition(win.width / 2, -300);
    addChild(menu, 10);
    menu->runAction(Sequence::create(MoveTo::create(0.3, Vec2(win.width / 2, win.height / 2 - 0.1f * visH)),
                                     CallFunc::create([this] { mnuInitEnd(); })));
}

void TAOptions::mnuInitEnd() {
    if (MenuItemImage* back =
            MenuItemImage::create("btnReturn.png", "btnReturn_s.png", "btnReturn_s.png", [this](Ref*) { mnuBack(); })) {
        back->setPosition(0, 0);
        Menu* m = Menu::create({back});
        const Rect box = back->getBoundingBox();
        m->setPosition(box.size.width + 30, box.size.height / 2 + 30);
        addChild(m, 5);  // on this layer: a stale thisLayer of an older scene must never be used
    }
}

void TAOptions::storeSide(bool left) {
    // Utils holds the side in use and TAGameData the stored one, so both are set together.
    Utils::sharedUtils()->isLeft = left;
    TAGameData::sharedGameData()->setLeft(left);
}

void TAOptions::menuCallback(Ref* item) {
    Utils* u = Utils::sharedUtils();
    u->play_CLICK();
    const Node* node = dynamic_cast<Node*>(item);
    // Each selector case takes the selector's index as the value already chosen, while the heading
    // cases work out the next value and then set the selector to match.
    const int tag = node ? node->getTag() : kTagSoundHead;
    auto index = [](MenuItemToggle* t) { return t ? t->getSelectedIndex() : size_t(0); };
    // Steps through the eleven volumes and wraps: 9 goes to 10, and 10 back to 0.
    auto cycle = [](size_t i) { return i > 9 ? size_t(0) : i + 1; };
    switch (tag) {
        case kTagSoundHead: {
            const size_t d = cycle(index(sound));
            u->setSoundVolume(tenths(d));
            // Played after the new volume is set, so that the player hears an example of it.
            u->play_KICK_Effect();
            if (sound) sound->setSelectedIndex(d);
            break;
        }
        case kTagMusicHead: {
            const size_t d = cycle(index(music));
            u->setMusicVolume(tenths(d));
            if (music) music->setSelectedIndex(d);
            break;
        }
        case kTagButtonsHead: {
            // Index 1 means the right side is on show, so left becomes true, the selector goes to
            // 0 and the left side is stored.
            const bool left = index(side) != 0;  // showing "Right": go left
            if (side) side->setSelectedIndex(left ? 0 : 1);
            storeSide(left);
            break;
        }
        case kTagSide: storeSide(index(side) == 0); break;
        case kTagLanguageHead: {
            // With two languages a step is a flip: 1 goes to 0 and 0 to 1.
            const int e = index(language) > 0 ? 0 : 1;
            TAGameData::sharedGameData()->setLanguage(e);
            u->language = e;
            if (language) language->setSelectedIndex(size_t(e));
            break;
        }
        case kTagLanguage: {
            const int b = int(index(language));
            TAGameData::sharedGameData()->setLanguage(b);
            u->language = b;
            break;
        }
        case kTagMusic: u->setMusicVolume(tenths(index(music))); break;
        case kTagSound:
            // The same sequence as for the heading, but without moving the selector, which the
            // press has already done.
            u->setSoundVolume(tenths(index(sound)));
            u->play_KICK_Effect();
            break;
        default: break;
    }
}

void TAOptions::mnuBack() {
    Utils::sharedUtils()->play_CLICK();
    Utils::sharedUtils()->purgeMem();
    if (Scene* next = Intro::scene()) Director::instance().replaceScene(next);
}
