/*
 * Sets up a frog and hands its behaviour to the Body template shared through MonsterBody.h. init
 * chooses the starting movement, loads the animations and places the frog before beginBirth starts
 * its life. The remaining methods forward to Body, passing the frog itself and, for walking and
 * jumping, a direction of -1 or +1.
 */
#include "enemies/Frog.h"

#include "enemies/MonsterBody.h"
#include "engine/core/Assert.h"

using namespace eng;
using Body = monster::Body<Frog>;

Frog* Frog::create(Node* layer, float x, float y, MapManager* mapManager, bool isJumper, Hero* hero) {
    return createAutoreleased<Frog>(layer, x, y, mapManager, isJumper, hero);
}

bool Frog::init(Node* layer, float x, float y, MapManager* map, bool isJumper, Hero* hero_) {
    mapManager = map;
    hero = hero_;
    // A jumper sets off in the jumping status, any other frog walking; both start to the left.
    status = isJumper ? MS_JUMP_LEFT : MS_LEFT;
    Body::observe(*this);
    // Every frame probes the map and tests the hero: without them the frog is not built.
    if (!ENG_CHECK(map != nullptr) || !hero) return false;

    if (!Utils::sharedUtils()->addSprite("frog1_g1") || !initWithSpriteFrameName("frog1_g1.png")) return false;
    birthAnimation = Utils::frameAnimation("frog1_b%d.png", 1, 3, 0.5f);
    walkAnimation = Utils::frameAnimation("frog1_g%d.png", 1, 3, 0.08f);
    deathAnimation = Utils::frameAnimation("frog1_d%d.png", 1, 4, 0.06f);
    Body::join(*this, layer, "frog1_g1.png");
    // x is the left edge, and the centre sits ten points below y plus the full height: x 100, y
    // 200 and a size of 40 by 30 give (120, 220).
    birthPoint = Vec2(x + contentSize_.width / 2, y + contentSize_.height - 10);
    setPosition(birthPoint);
    setFlippedX(true);  // the frames face right; it sets off to the left
    scheduleUpdate();
    isDead = false;
    // Comes last, once the animations, the layer and the birth point are in place.
    beginBirth();
    return true;
}

Frog::~Frog() { NotificationCenter::instance().removeAllObservers(this); }

Rect Frog::getRect() const { return Body::getRect(*this); }
void Frog::beginBirth() { Body::beginBirth(*this); }
void Frog::endBirth() { Body::endBirth(*this); }
void Frog::toBoomDeath() { Body::toBoomDeath(*this); }
void Frog::beginDeath() { Body::beginDeath(*this); }
void Frog::endDeath() { Body::endDeath(*this); }
void Frog::onWakeUpCommand(Ref*) { Body::onWakeUp(*this); }
void Frog::onSleepCommand(Ref*) { Body::onSleep(*this); }
void Frog::onTerminate(Ref*) { Body::onTerminate(*this); }
void Frog::update(double dt) { Body::update(*this, dt); }
void Frog::goStay() { Body::goStay(*this); }
void Frog::goLeft() { Body::walk(*this, -1); }
void Frog::goRight() { Body::walk(*this, +1); }
void Frog::goJumpLeft() { Body::jump(*this, -1); }
void Frog::goJumpRight() { Body::jump(*this, +1); }
