#include "enemies/Skeleton.h"

#include "enemies/Bone.h"
#include "enemies/MonsterBody.h"
#include "engine/core/Assert.h"

using namespace eng;
using Body = monster::Body<Skeleton>;

namespace {
constexpr float kReach = 500.0f;
constexpr double kCooldown = 2.0;
}  // namespace

Skeleton* Skeleton::create(Node* layer, float x, float y, float dX, MapManager* mapManager, bool isJumper, Hero* hero) {
    return createAutoreleased<Skeleton>(layer, x, y, dX, mapManager, isJumper, hero);
}

bool Skeleton::init(Node* layer_, float x, float y, float, MapManager* map, bool, Hero* hero_) {
    layer = layer_;
    mapManager = map;
    hero = hero_;
    status = MS_LEFT;  // a skeleton never jumps
    Body::observe(*this);
    if (!ENG_CHECK(map != nullptr) || !hero) return false;

    if (!Utils::sharedUtils()->addSprite("skeleton1") || !initWithSpriteFrameName("skeleton1.png")) return false;
    birthAnimation = Utils::frameAnimation("skeletonb%d.png", 1, 3, 0.5f);
    walkAnimation = Utils::frameAnimation("skeleton%d.png", 1, 4, 0.08f);
    attackAnimation = Utils::frameAnimation("skeletona%d.png", 1, 5, 0.08f);
    deathAnimation = Utils::frameAnimation("skeletond%d.png", 1, 4, 0.1f);
    Body::join(*this, layer_, "skeleton1.png");
    birthPoint = Vec2(x + contentSize_.width / 2, y + contentSize_.height / 2);
    setPosition(birthPoint);
    setFlippedX(true);  // the frames face right; it sets off to the left
    scheduleUpdate();
    isDead = false;
    beginBirth();
    return true;
}

Skeleton::~Skeleton() { NotificationCenter::instance().removeAllObservers(this); }

Rect Skeleton::getRect() const { return Body::getRect(*this); }
void Skeleton::beginBirth() { Body::beginBirth(*this); }
void Skeleton::endBirth() { Body::endBirth(*this); }
void Skeleton::toBoomDeath() { Body::toBoomDeath(*this); }
void Skeleton::beginDeath() { Body::beginDeath(*this); }
void Skeleton::endDeath() { Body::endDeath(*this); }
void Skeleton::onWakeUpCommand(Ref*) { Body::onWakeUp(*this); }
void Skeleton::onSleepCommand(Ref*) { Body::onSleep(*this); }
void Skeleton::onTerminate(Ref*) { Body::onTerminate(*this); }
void Skeleton::update(double dt) { Body::update(*this, dt); }
void Skeleton::goStay() { Body::goStay(*this); }
void Skeleton::goLeft() { Body::walk(*this, -1); }
void Skeleton::goRight() { Body::walk(*this, +1); }

Rect Skeleton::getAttackRect() const {
    const float w = contentSize_.width, h = contentSize_.height;
    return Rect(position_.x - w / 2 - kReach, position_.y - h / 2, w + 2 * kReach, h);
}

void Skeleton::goAttack() {
    // A throw refused by the cool-down is no attack: turning then would step it towards the hero
    // on top of its walk, or mirror it back and forth beside a wall, in every frame of the wait.
    if (isAttacking || attackCooldown > 0) return;
    Body::turnToHero(*this);  // so that the walk it resumes after the throw leads towards the hero
    Body::goAttack(*this);
}

void Skeleton::endAttack() {
    Body::finishAttack(*this, kCooldown);
    Bone::create(layer, hero, "bone_g", position_.x, position_.y - 10, mapManager, false, isFlippedX());
    Body::resumeWalk(*this);
}
