#pragma once
// The level selection: a door per level, open once the level before it is done.

#include <string>

#include "engine/core/Node.h"
#include "engine/input/InputNode.h"

class LevMap : public eng::InputEnabled<eng::Layer> {
public:
    static eng::Scene* scene();
    static LevMap* create();
    static LevMap* thisLayer;  // the layer the last scene() built
    bool init() override;
    void initBack(const std::string& name);
};
