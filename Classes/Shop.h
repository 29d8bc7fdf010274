#pragma once
// The shop: coins buy equipment and one level of immortality.

#include <string>

#include "engine/core/Node.h"
#include "engine/input/InputNode.h"

class Shop : public eng::InputEnabled<eng::Layer> {
public:
    static eng::Scene* scene();
    static Shop* create();
    static Shop* thisLayer;  // the layer the last scene() built
    bool init() override;
    void initBack(const std::string& name);
};
