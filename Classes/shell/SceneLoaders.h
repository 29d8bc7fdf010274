#pragma once
// The layout-file loaders of the menu scenes: each builds its scene's layer when the reader meets
// the class name it was registered under.

#include "engine/layout/Layout.h"

// Defined beside the loaders for the six scenes, so no file needs every scene's definition (clang
// builds a template's virtual functions wherever the loader classes are seen).
template <class Scene>
eng::Node* createSceneLayer();

template <class Scene>
class SceneLoaderOf : public eng::NodeLoader {
public:
    eng::Node* create(const eng::LayoutNode&, eng::LayoutReader&) override { return createSceneLayer<Scene>(); }
};

class PreIntro;
class Intro;
class LevMap;
class TAOptions;
class Shop;
class Finish;

class PreIntroSceneLoader : public SceneLoaderOf<PreIntro> {};
class MainMenuSceneLoader : public SceneLoaderOf<Intro> {};
class LevMapSceneLoader : public SceneLoaderOf<LevMap> {};
class OptionsSceneLoader : public SceneLoaderOf<TAOptions> {};
class ShopSceneLoader : public SceneLoaderOf<Shop> {};
class FinishAndSceneLoader : public SceneLoaderOf<Finish> {};

// Builds the scene's layer from `layoutFile` through `loader` registered as `className`, inside a
// new scene. The layer (nullptr when the file could not be read) goes to `layerOut`.
eng::Scene* buildMenuScene(const char* layoutFile, const char* className, std::shared_ptr<eng::NodeLoader> loader,
                           eng::Node** layerOut);

// The common background of the secondary menu scenes: `name` + ".png" stretched over the design
// area, behind everything at `zOrder`.
void addMenuBackground(eng::Node* layer, const std::string& name, int zOrder);

// What a secondary menu scene does when it is left: every child stops its work and goes.
void clearMenuLayer(eng::Node* layer);
