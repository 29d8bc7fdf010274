#pragma once
// The options: volumes, the side of the controls and the language.

#include <string>

#include "engine/core/Node.h"
#include "engine/input/InputNode.h"

class TAOptions : public eng::InputEnabled<eng::Layer> {
public:
    static eng::Scene* scene();
    static TAOptions* create();
    static TAOptions* thisLayer;  // the layer the last scene() built
    bool init() override;
    void initBack(const std::string& name);
};
