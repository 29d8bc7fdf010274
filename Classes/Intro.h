#pragma once
// The main menu: the game's hub, over the demo level.

#include <string>

#include "engine/core/Node.h"
#include "engine/input/InputNode.h"

class Intro : public eng::InputEnabled<eng::Layer> {
public:
    static eng::Scene* scene();
    static Intro* create();
    static Intro* thisLayer;  // the layer the last scene() built
    bool init() override;

};
