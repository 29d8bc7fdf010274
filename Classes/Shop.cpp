/*
 * Builds the shop's menu scene, remembers its layer in thisLayer and gives that layer a
 * background.
 */
#include "Shop.h"

#include "SceneLoaders.h"

using namespace eng;

Shop* Shop::thisLayer = nullptr;

Scene* Shop::scene() {
    Node* layer = nullptr;
    Scene* scene = buildMenuScene("intro1136.ccbi", "Intro", std::make_shared<ShopSceneLoader>(), &layer);
    // Becomes null if the layer built is not a Shop.
    thisLayer = dynamic_cast<Shop*>(layer);
    if (thisLayer) thisLayer->initBack("Tiles/45/bk1_256");
    return scene;
}

Shop* Shop::create() { return createAutoreleased<Shop>(); }

bool Shop::init() { return Layer::init(); }

void Shop::initBack(const std::string& name) { addMenuBackground(this, name, -2); }
