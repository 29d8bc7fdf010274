/*
 * Builds menu scenes from layout files and supplies their shared background and clean-up. The
 * loaders reach each scene class through createSceneLayer, which is instantiated here for six
 * classes; a further menu scene needs its own line there, or its loader will not link.
 */
#include "shell/SceneLoaders.h"

#include "menus/Finish.h"
#include "menus/Intro.h"
#include "menus/LevMap.h"
#include "menus/PreIntro.h"
#include "menus/Shop.h"
#include "menus/TAOptions.h"
#include "shell/Utils.h"
#include "shell/VisibleRect.h"
#include "engine/core/Log.h"
#include "engine/render/Sprite.h"

using namespace eng;

template <class Scene>
Node* createSceneLayer() {
    return Scene::create();
}
template Node* createSceneLayer<PreIntro>();
template Node* createSceneLayer<Intro>();
template Node* createSceneLayer<LevMap>();
template Node* createSceneLayer<TAOptions>();
template Node* createSceneLayer<Shop>();
template Node* createSceneLayer<Finish>();

Scene* buildMenuScene(const char* layoutFile, const char* className, std::shared_ptr<NodeLoader> loader,
                      Node** layerOut) {
    Scene* scene = Scene::create();
    NodeLoaderLibrary library;
    library.registerLoader(className, std::move(loader));
    LayoutReader reader(library);
    Node* layer = reader.readFile(layoutFile);
    if (!layer) {
        // Without its decoration the scene still works: build the bare layer.
        ENG_LOGE("%s: the scene is built without its decoration", layoutFile);
        LayoutNode bare;
        bare.className = className;
        // The loader registered above is used directly, with a node that carries only the class
        // name, and layerOut receives this layer too.
        layer = library.find(className)->create(bare, reader);
    }
    if (layer) scene->addChild(layer);
    if (layerOut) *layerOut = layer;
    return scene;
}

void addMenuBackground(Node* layer, const std::string& name, int zOrder) {
    if (!layer) return;
    Sprite* back = Sprite::create(name + ".png");
    if (!back) return;
    back->setPosition(VisibleRect::center());
    Rect box = back->getBoundingBox();
    if (box.size.width > 0 && box.size.height > 0) {
        // Each axis is scaled on its own, so the proportions may change: a 568 by 640 picture on
        // the 1136 by 640 design area gets 2 and 1.
        back->setScaleX(Utils::sharedUtils()->designWidth / box.size.width);
        back->setScaleY(Utils::sharedUtils()->designHeight / box.size.height);
    }
    layer->addChild(back, zOrder);
}

void clearMenuLayer(Node* layer) {
    for (Node* child : layer->getChildren()) {
        child->unscheduleUpdate();
        child->stopAllActions();
        child->unscheduleAllCallbacks();
    }
    // Removal waits until the loop is over, so the child list does not change while it is walked.
    layer->removeAllChildren(true);
}
