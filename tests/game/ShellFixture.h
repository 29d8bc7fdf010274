#pragma once
// What every game test stands on: a temporary settings file, the null audio back end, and Utils
// created once for the whole run (as the game does at start-up).
#include <filesystem>
#include <vector>

#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"

namespace shell {
// The running scene's layer of class T (a menu scene may have its demo level beside it), or null.
template <class T>
T* sceneLayer() {
    eng::Scene* s = eng::Director::instance().getRunningScene();
    if (!s) return nullptr;
    for (eng::Node* n : s->getChildren())
        if (auto* t = dynamic_cast<T*>(n)) return t;
    return nullptr;
}
// The running scene's main layer: the last child, which the menus put above their demo.
inline eng::Node* mainLayer() {
    eng::Scene* s = eng::Director::instance().getRunningScene();
    return s && s->getChildrenCount() ? s->getChildren().back() : nullptr;
}
// The null back end Utils was created with; its requests since start-up.
eng::NullAudioBackend& audio();
// What Utils asked of the audio engine while it was created.
const std::vector<eng::NullAudioBackend::Request>& startupRequests();
// The folder holding the settings file of this run.
const std::filesystem::path& dataDir();
}  // namespace shell
