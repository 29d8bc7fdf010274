#pragma once
// A hidden treasure. While its room is shown it appears at a random moment, then rolls along the
// floor, drops down ledges, turns back once at an obstacle and vanishes at the next one. Touching
// the hero, it asks to be taken (MSG_COIN); a weight landing on it crushes it away unpaid.

#include "shell/GameTypes.h"
#include "shell/Messages.h"
#include "engine/core/Ref.h"
#include "engine/render/Animation.h"
#include "engine/render/Sprite.h"

class Hero;
class MapManager;

class Coin : public eng::Sprite {
public:
    // (x, y) is the map object's bottom-left corner; chance is its "rnd" (0 appears at once,
    // n about once in n + 1 shown frames). The flag is not used.
    static Coin* create(eng::Node* layer, float x, float y, int chance, MapManager* mapManager, bool flag, Hero* hero);
    using eng::Sprite::init;
    bool init(eng::Node* layer, float x, float y, int chance, MapManager* mapManager, bool flag, Hero* hero);
    ~Coin() override;

    void update(double dt) override;
    void goLeft();
    void goRight();
    void checkFalling();
    void goFalling();
    // Takes the coin out of the level; calling it again does nothing.
    void toBoomDeath();

    void onSleep(eng::Ref*) {}
    void onWakeUp(eng::Ref*) {}
    void onTerminate(eng::Ref*);

    int getCoins() const { return value; }
    void setCoins(int v) { value = v; }
    float getSpeed() const { return speed; }
    int getChance() const { return chance; }
    int getLuckyNumber() const { return luckyNumber; }
    TMoveStatus getLastDirection() const { return lastDirection; }
    bool getHasBounced() const { return hasBounced; }
    eng::Rect getRect() const;

    TMoveStatus status = MS_STAY;

private:
    void appear();
    bool isFreeBelow() const;

    MapManager* mapManager = nullptr;  // the level's, not owned
    Hero* hero = nullptr;              // the level's, not owned
    int value = 10;
    float speed = 1.f;
    int chance = 0;
    int luckyNumber = 0;
    TMoveStatus lastDirection = MS_STAY;
    bool hasBounced = false;
    eng::RefPtr<eng::Animation> spinAnimation;
};
