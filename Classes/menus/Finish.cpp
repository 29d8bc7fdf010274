/*
 * Shows the winning screen on the layout also used by the main menu, with its own loader and
 * background. Entering starts the music and, a second later, initMenu adds the title, buttons and
 * fireworks and starts the update that fires the bursts. Leaving removes all children and
 * observers, so that entering again builds the screen afresh without doubles. MSG_TERMINATE stops
 * the timers and the layer's actions before a level replaces it.
 */
#include "menus/Finish.h"

#include "menus/Intro.h"
#include "shell/Messages.h"
#include "shell/SceneLoaders.h"
#include "shell/TAGameData.h"
#include "shell/TAViewBridge.h"
#include "shell/Texts.h"
#include "shell/Utils.h"
#include "shell/VisibleRect.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Notifications.h"
#include "engine/core/Random.h"
#include "engine/render/Label.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"

using namespace eng;

Finish* Finish::thisLayer = nullptr;

namespace {
constexpr const char* kFont = "fonts/f8_50sd.fnt";
const char* finishText(int pair) { return Texts::text(Texts::Finish, pair, Utils::sharedUtils()->language); }
float visW() { return VisibleRect::right().x - VisibleRect::left().x; }
float visH() { return VisibleRect::top().y - VisibleRect::bottom().y; }
}  // namespace

Scene* Finish::scene() {
    Node* layer = nullptr;
    Scene* scene = buildMenuScene("intro1136.ccbi", "Intro", std::make_shared<FinishAndSceneLoader>(), &layer);
    // The cast gives null if the layer is missing or of another class; the scene is then returned
    // without this background.
    thisLayer = dynamic_cast<Finish*>(layer);
    if (thisLayer) thisLayer->initBack("Tiles/45/bk1_256");
    return scene;
}

Finish* Finish::create() { return createAutoreleased<Finish>(); }

bool Finish::init() {
    // Black with an alpha of 1 out of 255, so the layer's own fill is practically invisible.
    if (!LayerColor::init(Color4B{0, 0, 0, 1})) return false;
    setSingleTouchEnabled(true);
    setBackKeyEnabled(true);
    return true;
}

Finish::~Finish() { NotificationCenter::instance().removeAllObservers(this); }

void Finish::initBack(const std::string& name) { addMenuBackground(this, name, -1); }

void Finish::onEnter() {
    InputEnabled::onEnter();
    burstTime = 0;
    // Whatever played before (the game music) gives way to the menu music from its start.
    Utils::sharedUtils()->pauseMusic();
    Utils::sharedUtils()->playIntroMusic(true);
    NotificationCenter::instance().addObserver(this, &Finish::onTerminate, MSG_TERMINATE);
    // The delay is an action of this layer, so a MSG_TERMINATE within the first second also
    // cancels the building of the menu.
    runAction(Sequence::create(DelayTime::create(1.0), CallFunc::create([this] { initMenu(); })));
}

void Finish::onExit() {
    InputEnabled::onExit();
    NotificationCenter::instance().removeAllObservers(this);
    unscheduleUpdate();
    removeAllChildren(true);
}

void Finish::onTerminate(Ref*) {
    unscheduleUpdate();
    stopAllActions();
}

void Finish::initMenu() {
    // A label that can't be made is left out, and the rest of the screen is still built.
    if (LabelBMFont* title = LabelBMFont::create(finishText(0), kFont, 600, TextAlignment::Center)) {
        title->setPosition(0.5f * visW(), 0.5f * visH());
        title->setTag(kTagTitle);
        title->setColor(Color3B{255, 0, 255});
        title->runAction(
            RepeatForever::create(Sequence::create(ScaleTo::create(0.3, 0.87f), ScaleTo::create(0.3, 0.97f))));
        addChild(title, 1);
    }

    Menu* menu = Menu::create();
    if (LabelBMFont* label = LabelBMFont::create(finishText(1), kFont))
        menu->addChild(MenuItemLabel::create(label, [this](Ref*) { onLeaderboard(); }));
    if (LabelBMFont* label = LabelBMFont::create(finishText(2), kFont))
        menu->addChild(MenuItemLabel::create(label, [this](Ref*) { onReplay(); }));
    // Must follow the adding of the items, since it places the ones already in the menu.
    menu->alignItemsHorizontally(50);
    menu->setColor(Color3B{255, 255, 255});
    menu->setPosition(0.5f * visW(), 0.05f * visH());
    addChild(menu, 3);

    if (MenuItemImage* back =
            MenuItemImage::create("btnReturn.png", "btnReturn_s.png", "btnReturn_s.png", [this](Ref*) { mnuBack(); })) {
        back->setPosition(0, 0);
        Menu* m = Menu::create({back});
        const Rect box = back->getBoundingBox();
        // The button sits at the menu's origin, so the menu is moved by half its size plus the
        // margin: a button 80 wide gets its centre at 70 and its left edge at 30.
        m->setPosition(box.size.width / 2 + 30, box.size.height / 2 + 30);
        addChild(m, 4);  // on this layer: a stale thisLayer of an older scene must never be used
    }

    if (ParticleSystem* fireworks = ParticleSystem::create("Fw.plist")) {
        fireworks->setPosition(0.5f * visW(), 0);
        fireworks->setPositionType(ParticleSystem::PositionType::Relative);
        addChild(fireworks, 0);
    }
    scheduleUpdate();
}

void Finish::update(double dt) {
    // The burst comes on the frame after the sum reaches 1, and that frame's own time is dropped:
    // with steps of 0.25, four calls fill the sum and the fifth fires.
    if (burstTime < 1) {
        burstTime += float(dt);
        return;
    }
    burstTime = 0;
    const int r1 = randomInt(), r2 = randomInt();
    const Vec2 point = burstPoint(r1, r2, Director::instance().getWinSize());
    Utils::sharedUtils()->play_EXPLOSION();
    explosion(point);
}

// The remainder is taken by size plus one to include the far edge: on a window 1136 wide, a draw
// of 1136 stays 1136 and 1137 gives 0. It also keeps a zero size from dividing by zero. The draws
// must not be negative, or the point would be too.
Vec2 Finish::burstPoint(int r1, int r2, Size win) {
    const int w = int(win.width), h = int(win.height);
    return Vec2(float(r1 % (w + 1)), float(r2 % (h + 1)));
}

void Finish::explosion(Vec2 point) {
    ParticleSystem* burst = ParticleSystem::create("Re1.plist");
    if (!burst) return;
    burst->setPosition(point);
    burst->setPositionType(ParticleSystem::PositionType::Relative);
    // Without this the spent bursts would pile up as children, about one a second.
    burst->setAutoRemoveOnFinish(true);
    addChild(burst, 0);
}

void Finish::onLeaderboard() { TAViewBridge::sharedBridge()->showLeaderboard(); }

void Finish::onReplay() {
    Utils::sharedUtils()->play_CLICK();
    NotificationCenter::instance().post(MSG_TERMINATE, this);
    TAGameData* data = TAGameData::sharedGameData();
    // These are the goals Intro::nextLevel reads, so with them reset the main menu's start button
    // leads to the first level again.
    for (int k = 1; k <= 6; ++k) data->resetLevelGoal("Lev" + std::to_string(k) + ".tmx");
    Utils::sharedUtils()->goToLevel("Lev1.tmx");
}

void Finish::mnuBack() {
    Utils::sharedUtils()->purgeMem();
    // If no menu scene comes back, the finish screen stays up.
    if (Scene* next = Intro::scene()) Director::instance().replaceScene(next);
}
