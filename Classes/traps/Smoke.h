#pragma once
// A puff of hot steam out of a wall: hidden for a period, then 1.4 s of steam drifting 10 points
// away from the wall, then hidden again. Entering its room restarts the wait.

#include "engine/core/Ref.h"
#include "engine/render/Animation.h"
#include "engine/render/Sprite.h"

class Hero;

class Smoke : public eng::Sprite {
public:
    // (x, y) is the map object's bottom-left corner; isRight: it blows to the right (mirrored).
    static Smoke* create(eng::Node* layer, float x, float y, float period, bool isRight, Hero* hero);
    bool init(eng::Node* layer, float x, float y, float period, bool isRight, Hero* hero);
    ~Smoke() override;

    void update(double dt) override;
    void beginBirth();
    void endBirth();
    void onWakeUp(eng::Ref*);

    eng::Rect getRect() const;
    bool getIsPuffing() const { return isPuffing; }
    bool getIsRight() const { return isRight; }
    double getCountdown() const { return countdown; }
    const eng::Vec2& getHome() const { return home; }

private:
    double period = 0;
    double countdown = 0;
    bool isRight = false;
    bool isPuffing = false;
    eng::Vec2 home;
    eng::RefPtr<eng::Animation> animation;
    Hero* hero = nullptr;
};
