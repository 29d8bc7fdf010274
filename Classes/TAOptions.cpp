/*
 * Builds the options scene from its layout and keeps the resulting layer in thisLayer. The
 * background goes in afterwards, and is skipped when the cast leaves thisLayer null.
 */
#include "TAOptions.h"

#include "SceneLoaders.h"

using namespace eng;

TAOptions* TAOptions::thisLayer = nullptr;

Scene* TAOptions::scene() {
    Node* layer = nullptr;
    Scene* scene = buildMenuScene("intro1136.ccbi", "Intro", std::make_shared<OptionsSceneLoader>(), &layer);
    thisLayer = dynamic_cast<TAOptions*>(layer);
    if (thisLayer) thisLayer->initBack("Tiles/45/bk1_256");
    return scene;
}

TAOptions* TAOptions::create() { return createAutoreleased<TAOptions>(); }

bool TAOptions::init() { return Layer::init(); }

void TAOptions::initBack(const std::string& name) { addMenuBackground(this, name, -1); }
