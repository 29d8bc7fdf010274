#pragma once
// One 25-point row of a running waterfall. Every third row (index 0, 3, 6 ...) tests the hero in
// every frame, wherever the camera is; its wet area sits one row height above where it is drawn.

#include <string>

#include "engine/core/Ref.h"
#include "engine/render/Animation.h"
#include "engine/render/Sprite.h"

class Hero;

class WaterFallElement : public eng::Sprite {
public:
    static WaterFallElement* create(eng::Node* layer, float x, float y, const std::string& elementName, Hero* hero,
                                    int index);
    bool init(eng::Node* layer, float x, float y, const std::string& elementName, Hero* hero, int index);

    void update(double dt) override;
    eng::Rect hitRect() const;
    int getIndex() const { return index; }

private:
    Hero* hero = nullptr;
    int index = 0;
    eng::RefPtr<eng::Animation> animation;
};
