#pragma once
// A bar gauge: a frame picture with a power bar beside it whose shown width follows the power,
// optionally draining by itself every frame. The hero's life and experience are two of them.

#include <string>

#include "engine/core/Node.h"
#include "engine/render/Sprite.h"

class CBattery : public eng::Node {
public:
    static CBattery* create(const std::string& powerName, const std::string& frameName, float maxPower, float drain);
    bool init(const std::string& powerName, const std::string& frameName, float maxPower, float drain);

    float getBatteryPower() const { return power; }
    // Ignored above the maximum; values below 0 are taken.
    void setCurrentPower(float x);
    float getMaxPower() const { return maxPower; }

    eng::Sprite* getScale() const { return bar; }
    void setScale(eng::Sprite* s) { bar = s; }
    eng::Sprite* getFrame() const { return frame; }
    void setFrame(eng::Sprite* s) { frame = s; }

    void update(double dt) override;

private:
    eng::Sprite* frame = nullptr;  // children
    eng::Sprite* bar = nullptr;
    float maxPower = 0, drain = 0, power = 0, unitWidth = 0;
    eng::Rect barRect;
};
