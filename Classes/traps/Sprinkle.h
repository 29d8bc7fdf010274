#pragma once
// An endless dripping from the ceiling: a drop forms for 3 s, falls, splashes where it meets the
// floor or the hero, and forms again at the same place a second after the splash.

#include "engine/core/Ref.h"
#include "engine/render/Animation.h"
#include "engine/render/Sprite.h"

class Hero;
class MapManager;

class Sprinkle : public eng::Sprite {
public:
    enum State { kNone = 0, kForming = 1, kFalling = 2, kSplashing = 3 };

    // (x, y) is the map object's bottom-left corner; fallStep is points per frame.
    static Sprinkle* create(eng::Node* layer, float x, float y, float fallStep, MapManager* mapManager, Hero* hero);
    bool init(eng::Node* layer, float x, float y, float fallStep, MapManager* mapManager, Hero* hero);
    ~Sprinkle() override;

    void update(double dt) override;
    void beginSprinkle();
    void beginFall();
    void goDown();
    void brokeSprinkle();
    void onTerminate(eng::Ref*);

    int getDropState() const { return dropState; }
    const eng::Vec2& getStartPosition() const { return startPosition; }

private:
    float fallStep = 0;
    int dropState = kNone;
    eng::Vec2 startPosition;
    eng::RefPtr<eng::SpriteFrame> firstFrame;
    eng::RefPtr<eng::Animation> formAnimation, dropAnimation, splashAnimation;
    MapManager* mapManager = nullptr;
    Hero* hero = nullptr;
};
