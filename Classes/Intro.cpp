/*
 * Builds the main menu scene from its layout and remembers the layer, or null if that layer is no
 * Intro.
 */
#include "Intro.h"

#include "SceneLoaders.h"

using namespace eng;

Intro* Intro::thisLayer = nullptr;

Scene* Intro::scene() {
    Node* layer = nullptr;
    Scene* scene = buildMenuScene("intro1136.ccbi", "Intro", std::make_shared<MainMenuSceneLoader>(), &layer);
    thisLayer = dynamic_cast<Intro*>(layer);

    return scene;
}

Intro* Intro::create() { return createAutoreleased<Intro>(); }

bool Intro::init() { return Layer::init(); }

