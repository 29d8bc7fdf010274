#include "hud/CBattery.h"

using namespace eng;

CBattery* CBattery::create(const std::string& powerName, const std::string& frameName, float maxPower, float drain) {
    return createAutoreleased<CBattery>(powerName, frameName, maxPower, drain);
}

bool CBattery::init(const std::string& powerName, const std::string& frameName, float maxP, float d) {
    if (!Node::init()) return false;
    maxPower = maxP;
    power = maxP;
    drain = d;
    setAnchorPoint(Vec2(0, 1));
    // A gauge without its pictures still counts; it only shows nothing.
    frame = Sprite::create(frameName + ".png");
    bar = Sprite::create(powerName + ".png");
    if (frame) {
        frame->setAnchorPoint(Vec2(0, 1));
        frame->setPosition(0, 0);
        addChild(frame);
    }
    if (bar) {
        bar->setAnchorPoint(Vec2(0, 1));
        bar->setPosition(22, 0);
        addChild(bar);
        barRect = Rect(0, 0, bar->getContentSize().width, bar->getContentSize().height);
        unitWidth = maxPower > 0 ? barRect.size.width / maxPower : 0;
    }
    scheduleUpdate();
    return true;
}

void CBattery::setCurrentPower(float x) {
    if (x > maxPower) return;
    power = x;
}

void CBattery::update(double) {
    float w = power * unitWidth;
    if (w < 0) w = 0;
    if (bar) {
        // The bar is anchored at its top-left corner, so cutting its width keeps it in place.
        bar->setTextureRect(Rect(0, 0, w, barRect.size.height));
    }
    if (power > 0) power -= drain;
}
