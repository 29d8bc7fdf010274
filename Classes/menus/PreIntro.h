#pragma once
// The splash: three seconds of the splash layout, then the main menu. Touches and the back key
// are taken and ignored, so nothing can skip it.

#include "engine/core/Node.h"
#include "engine/input/InputNode.h"

class PreIntro : public eng::InputEnabled<eng::LayerColor> {
public:
    static eng::Scene* scene();
    static PreIntro* create();
    static PreIntro* thisLayer;
    bool init() override;
    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(const eng::Touch&) override { return true; }
    void visit(eng::Renderer& renderer, const eng::Affine& parentTransform, float parentOpacity) override;
    void runIntro();
};
