#pragma once
// The finish screen after the last level: the win, the fireworks, and playing again.

#include <string>

#include "engine/core/Node.h"
#include "engine/input/InputNode.h"

class Finish : public eng::InputEnabled<eng::Layer> {
public:
    static eng::Scene* scene();
    static Finish* create();
    static Finish* thisLayer;  // the layer the last scene() built
    bool init() override;
    void initBack(const std::string& name);
};
