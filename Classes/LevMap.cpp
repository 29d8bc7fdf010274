/*
 * Builds the level selection scene from a menu layout and keeps its layer for later access.
 */
#include "LevMap.h"

#include "SceneLoaders.h"

using namespace eng;

LevMap* LevMap::thisLayer = nullptr;

Scene* LevMap::scene() {
    Node* layer = nullptr;
    Scene* scene = buildMenuScene("intro1136.ccbi", "Intro", std::make_shared<LevMapSceneLoader>(), &layer);
    // Stays null when the layer is no LevMap; the background is then skipped.
    thisLayer = dynamic_cast<LevMap*>(layer);
    if (thisLayer) thisLayer->initBack("Tiles/45/bk1_256");
    return scene;
}

LevMap* LevMap::create() { return createAutoreleased<LevMap>(); }

bool LevMap::init() { return Layer::init(); }

void LevMap::initBack(const std::string& name) { addMenuBackground(this, name, -1); }
