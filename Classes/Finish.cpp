/*
 * Builds the finish scene from a menu layout and keeps its layer for later access.
 */
#include "Finish.h"

#include "SceneLoaders.h"

using namespace eng;

Finish* Finish::thisLayer = nullptr;

Scene* Finish::scene() {
    Node* layer = nullptr;
    Scene* scene = buildMenuScene("intro1136.ccbi", "Intro", std::make_shared<FinishAndSceneLoader>(), &layer);
    // Stays null when the layer is no Finish; the background is then left out.
    thisLayer = dynamic_cast<Finish*>(layer);
    if (thisLayer) thisLayer->initBack("Tiles/45/bk1_256");
    return scene;
}

Finish* Finish::create() { return createAutoreleased<Finish>(); }

bool Finish::init() { return Layer::init(); }

void Finish::initBack(const std::string& name) { addMenuBackground(this, name, -1); }
