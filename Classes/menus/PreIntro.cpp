#include "menus/PreIntro.h"

#include "menus/Intro.h"
#include "shell/SceneLoaders.h"
#include "shell/Utils.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"

using namespace eng;

PreIntro* PreIntro::thisLayer = nullptr;

Scene* PreIntro::scene() {
    Node* layer = nullptr;
    Scene* scene = buildMenuScene("pre_intro1136.ccbi", "PreIntro", std::make_shared<PreIntroSceneLoader>(), &layer);
    thisLayer = dynamic_cast<PreIntro*>(layer);
    return scene;
}

PreIntro* PreIntro::create() { return createAutoreleased<PreIntro>(); }

bool PreIntro::init() {
    if (!LayerColor::init(Color4B{0, 0, 0, 1})) return false;
    setSingleTouchEnabled(true);
    setBackKeyEnabled(true);
    return true;
}

void PreIntro::onEnter() {
    InputEnabled::onEnter();
    runAction(Sequence::create(DelayTime::create(3.0), CallFunc::create([this] { runIntro(); })));
}

void PreIntro::onExit() {
    InputEnabled::onExit();
    removeAllChildren(true);
}

void PreIntro::visit(Renderer& renderer, const Affine& parentTransform, float parentOpacity) {
    // Nothing on the splash moves and it cannot be skipped: the frames after its first get every
    // pipeline state of the game ready, so that neither the menu nor a level waits for the
    // driver to compile one. A level's intro does the rest should the splash end first.
    renderer.warmPipelines();
    InputEnabled::visit(renderer, parentTransform, parentOpacity);
}

void PreIntro::runIntro() {
    Utils::sharedUtils()->purgeMem();
    if (Scene* next = Intro::scene()) Director::instance().replaceScene(next);
}
