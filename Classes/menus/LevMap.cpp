/*
 * Builds the level selection screen. scene() loads the menu layout with this layer in it, and one
 * second after onEnter a delayed action calls initMenu, which lays out the doors, their numbers, a
 * hint and a back button. A door's tag is its level number, and that tag carries the choice from
 * the pressed button to menuCallback, which turns it into a map file name for Utils::goToLevel.
 * onExit clears the layer and forgets the doors.
 */
#include "menus/LevMap.h"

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

LevMap* LevMap::thisLayer = nullptr;

namespace {
// Room between the doors, so that neighbours do not touch.
constexpr float kDoorGap = 24;
std::string levelFileOf(int k) { return "Lev" + std::to_string(k) + ".tmx"; }
}  // namespace

Scene* LevMap::scene() {
    Node* layer = nullptr;
    Scene* scene = buildMenuScene("intro1136.ccbi", "Intro", std::make_shared<LevMapSceneLoader>(), &layer);
    // The cast gives null when the layout held no LevMap; the scene is then returned without the
    // tiled background.
    thisLayer = dynamic_cast<LevMap*>(layer);
    if (thisLayer) thisLayer->initBack("Tiles/45/bk1_256");
    return scene;
}

LevMap* LevMap::create() { return createAutoreleased<LevMap>(); }

bool LevMap::init() {
    if (!LayerColor::init(Color4B{0, 0, 0, 1})) return false;
    setSingleTouchEnabled(true);
    setBackKeyEnabled(true);
    return true;
}

void LevMap::initBack(const std::string& name) { addMenuBackground(this, name, -1); }

void LevMap::onEnter() {
    InputEnabled::onEnter();
    // Until this second has passed there is no menu, so getDoors() returns null.
    runAction(Sequence::create(DelayTime::create(1.0), CallFunc::create([this] { initMenu(); })));
}

void LevMap::onExit() {
    InputEnabled::onExit();
    clearMenuLayer(this);
    // The pointer owns nothing, so it must not outlast the menu that clearMenuLayer takes down.
    doors = nullptr;
}

void LevMap::initMenu() {
    TAGameData* data = TAGameData::sharedGameData();
    doors = Menu::create();
    for (int k = 1; k <= 6; ++k) {
        MenuItemImage* door = MenuItemImage::create("btnLevUp1.png", "btnLevDown1.png", "btnLevDsb1.png",
                                                    [this](Ref* item) { menuCallback(item); });
        if (!door) continue;
        // The number loop below finds the door by this tag, and menuCallback reads the level from
        // it. Door 3, for example, is enabled when getLevelGoal("Lev2.tmx") is true.
        door->setTag(k);
        // Each door looks only at the level right before it.
        door->setEnabled(k == 1 || data->getLevelGoal(levelFileOf(k - 1)));
        doors->addChild(door);
    }
    doors->alignItemsInGrid(3, kDoorGap);
    const Size win = Director::instance().getWinSize();
    doors->setPosition(win.width / 2, win.height / 2 - 50);
    addChild(doors);

    // Each number sits on the upper part of its own door, wherever the grid put it: fixed points
    // would drift off doors of another size.
    for (int k = 1; k <= 6; ++k) {
        Node* door = doors->getChildByTag(k);
        LabelBMFont* n = door ? LabelBMFont::create(std::to_string(k), "fonts/f8_50sd.fnt") : nullptr;
        if (!n) continue;
        const float h = door->getBoundingBox().size.height;
        // The door's position is relative to its menu but the label is a child of the layer, so
        // both positions are added. On a door 100 high the number sits 30 above the door's own
        // position.
        n->setPosition(doors->getPosition() + door->getPosition() + Vec2(0, 0.3f * h));
        n->setScale(0.6f);
        n->setTag(10 + k);
        addChild(n, 1);
    }

    const float visW = VisibleRect::right().x - VisibleRect::left().x;
    const float visH = VisibleRect::top().y - VisibleRect::bottom().y;
    if (LabelBMFont* hint =
            LabelBMFont::create(Texts::text(Texts::LevMap, 0, Utils::sharedUtils()->language), "fonts/f8_50sd.fnt")) {
        hint->setColor(Color3B{85, 212, 0});
        hint->setPosition(0.5f * visW, 0.2f * visH);
        addChild(hint);
    }

    if (MenuItemImage* back =
            MenuItemImage::create("btnReturn.png", "btnReturn_s.png", "btnReturn_s.png", [this](Ref*) { mnuBack(); })) {
        back->setPosition(0, 0);
        Menu* m = Menu::create({back});
        const Rect box = back->getBoundingBox();
        m->setPosition(box.size.width + 30, box.size.height / 2 + 30);
        addChild(m, 5);  // on this layer: a stale thisLayer of an older scene must never be used
    }
}

void LevMap::menuCallback(Ref* item) {
    Utils::sharedUtils()->play_CLICK();
    const Node* door = dynamic_cast<Node*>(item);
    // A sender that is no node gives 0, which the range check below refuses.
    const int k = door ? door->getTag() : 0;
    if (k >= 1 && k <= 6) Utils::sharedUtils()->goToLevel(levelFileOf(k));
}

void LevMap::mnuBack() {
    Utils::sharedUtils()->play_CLICK();
    Utils::sharedUtils()->purgeMem();
    if (Scene* next = Intro::scene()) Director::instance().replaceScene(next);
}
