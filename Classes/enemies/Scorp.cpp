/*
 * Sets up the scorpion's frames, birth point and attack reach, and leaves its life cycle, walk and
 * hit tests to the shared monster body. Each frame update goes to that body, which calls back into
 * this class for the moves and the attack. Birth, death and attack each play an animation whose
 * last action calls the matching end method.
 */
#include "enemies/Scorp.h"

#include "enemies/MonsterBody.h"
#include "engine/core/Assert.h"

using namespace eng;
using Body = monster::Body<Scorp>;

namespace {
constexpr float kReach = 5.0f;
constexpr double kCooldown = 1.0;
}  // namespace

Scorp* Scorp::create(Node* layer, float x, float y, const std::string& spriteName, float speed, MapManager* mapManager,
                     bool isJumper, Hero* hero) {
    return createAutoreleased<Scorp>(layer, x, y, spriteName, speed, mapManager, isJumper, hero);
}

bool Scorp::init(Node* layer, float x, float y, const std::string& name, float speed_, MapManager* map, bool,
                 Hero* hero_) {
    mapManager = map;
    hero = hero_;
    // The level's defaults, here too: a step of 0 or less would have it probe behind itself.
    const std::string spriteName = name.empty() ? "scorp1" : name;
    speed = speed_ > 0 ? speed_ : 2.0f;
    // With this status the first goLeft takes a step without setting the mirroring, so the flip
    // set below has to match it.
    status = MS_LEFT;  // a scorpion never jumps
    Body::observe(*this);
    if (!ENG_CHECK(map != nullptr) || !hero) return false;

    const std::string first = spriteName + "_1";
    // The sprite's frames are requested before the sprite is initialised from the first of them.
    if (!Utils::sharedUtils()->addSprite(first) || !initWithSpriteFrameName(first + ".png")) return false;
    birthAnimation = Utils::frameAnimation("%s_b%d.png", spriteName, 1, 3, 0.5f);
    walkAnimation = Utils::frameAnimation("%s_%d.png", spriteName, 1, 3, 0.08f);
    attackAnimation = Utils::frameAnimation("%s_a%d.png", spriteName, 1, 3, 0.1f);
    deathAnimation = Utils::frameAnimation("%s_d%d.png", spriteName, 1, 5, 0.06f);
    Body::join(*this, layer, first + ".png");
    // Needs the content size, so it comes after the frame is set. A 40 by 30 frame placed at (100,
    // 200) gives (120, 220).
    birthPoint = Vec2(x + contentSize_.width / 2, y + contentSize_.height - 10);
    setPosition(birthPoint);
    setFlippedX(true);  // the frames face right; it sets off to the left
    scheduleUpdate();
    isDead = false;
    // Comes last because it uses the birth animation and birth point; it also marks the scorpion
    // busy, which holds back its moves until endBirth.
    beginBirth();
    return true;
}

Scorp::~Scorp() { NotificationCenter::instance().removeAllObservers(this); }

Rect Scorp::getRect() const { return Body::getRect(*this); }
void Scorp::beginBirth() { Body::beginBirth(*this); }
void Scorp::endBirth() { Body::endBirth(*this); }
void Scorp::toBoomDeath() { Body::toBoomDeath(*this); }
void Scorp::beginDeath() { Body::beginDeath(*this); }
void Scorp::endDeath() { Body::endDeath(*this); }
void Scorp::onWakeUpCommand(Ref*) { Body::onWakeUp(*this); }
void Scorp::onSleepCommand(Ref*) { Body::onSleep(*this); }
void Scorp::onTerminate(Ref*) { Body::onTerminate(*this); }
void Scorp::update(double dt) { Body::update(*this, dt); }
void Scorp::goStay() { Body::goStay(*this); }
void Scorp::goLeft() { Body::walk(*this, -1); }
void Scorp::goRight() { Body::walk(*this, +1); }

Rect Scorp::getAttackRect() const {
    const float w = contentSize_.width, h = contentSize_.height;
    // Wider than the body by kReach on each side, so the strike is tried before touch is tested.
    // Touch then hurts only while an attack is playing.
    return Rect(position_.x - w / 2 - kReach, position_.y - h / 2, w + 2 * kReach, h);
}

void Scorp::goAttack() { Body::goAttack(*this); }

void Scorp::endAttack() {
    // Must precede resumeWalk: it stops all actions and would otherwise cut off the walk loop just
    // restarted.
    Body::finishAttack(*this, kCooldown);
    Body::resumeWalk(*this);
}
