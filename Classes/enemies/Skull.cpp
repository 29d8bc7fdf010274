/*
 * Builds an enemy that walks, or jumps when it is created as a jumper, and leaves its behaviour to
 * monster::Body<Skull>. init stores the map and the hero, loads the frames and starts the birth;
 * from then on the scheduled update goes straight to Body. The remaining methods are thin forwards
 * that hand over *this, with -1 for left and +1 for right.
 */
#include "enemies/Skull.h"

#include "enemies/MonsterBody.h"
#include "engine/core/Assert.h"

using namespace eng;
using Body = monster::Body<Skull>;

Skull* Skull::create(Node* layer, float x, float y, MapManager* mapManager, bool isJumper, Hero* hero) {
    return createAutoreleased<Skull>(layer, x, y, mapManager, isJumper, hero);
}

bool Skull::init(Node* layer, float x, float y, MapManager* map, bool isJumper, Hero* hero_) {
    mapManager = map;
    hero = hero_;
    status = isJumper ? MS_JUMP_LEFT : MS_LEFT;
    Body::observe(*this);
    // Every frame probes the map and tests the hero: without them the skull is not built.
    if (!ENG_CHECK(map != nullptr) || !hero) return false;

    if (!Utils::sharedUtils()->addSprite("skull1") || !initWithSpriteFrameName("skull1.png")) return false;
    birthAnimation = Utils::frameAnimation("skullb%d.png", 1, 7, 0.15f);
    walkAnimation = Utils::frameAnimation("skull%d.png", 1, 4, 0.12f);
    deathAnimation = Utils::frameAnimation("boom_skull%d.png", 0, 3, 0.08f);
    Body::join(*this, layer, "skull1.png");
    // Half a width is added across but a full height upwards: with x = 100, y = 50 and a frame of
    // 30 by 40, the skull is born at (115, 90).
    birthPoint = Vec2(x + contentSize_.width / 2, y + contentSize_.height);
    setPosition(birthPoint);
    scheduleUpdate();
    isDead = false;
    beginBirth();
    return true;
}

Skull::~Skull() { NotificationCenter::instance().removeAllObservers(this); }

Rect Skull::getRect() const { return Body::getRect(*this); }
void Skull::beginBirth() { Body::beginBirth(*this); }
void Skull::endBirth() { Body::endBirth(*this); }
void Skull::toBoomDeath() { Body::toBoomDeath(*this); }
void Skull::beginDeath() { Body::beginDeath(*this); }
void Skull::endDeath() { Body::endDeath(*this); }
void Skull::onWakeUpCommand(Ref*) { Body::onWakeUp(*this); }
void Skull::onSleepCommand(Ref*) { Body::onSleep(*this); }
void Skull::onTerminate(Ref*) { Body::onTerminate(*this); }
void Skull::update(double dt) { Body::update(*this, dt); }
void Skull::goStay() { Body::goStay(*this); }
void Skull::goLeft() { Body::walk(*this, -1); }
void Skull::goRight() { Body::walk(*this, +1); }
void Skull::goJumpLeft() { Body::jump(*this, -1); }
void Skull::goJumpRight() { Body::jump(*this, +1); }
