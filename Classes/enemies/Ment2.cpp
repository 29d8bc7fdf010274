/*
 * Forwards nearly every call on this actor to the guardian body template, instantiated for this
 * class, with the actor itself as first argument. The state therefore lives in the actor's own
 * fields, which the body can reach as a friend. Written out here are the parts that differ: the
 * choice at a fork, the shot and the state after the knife.
 */
#include "enemies/Ment2.h"

#include "enemies/Bullet.h"
#include "enemies/GuardianBody.h"

using namespace eng;

using guardian::Choice;
using Body = guardian::Body<Ment2>;

Ment2* Ment2::create(Node* layer, float x, float y, MapManager* mapManager, Hero* hero) {
    return createAutoreleased<Ment2>(layer, x, y, mapManager, hero);
}

bool Ment2::init(Node* layer_, float x, float y, MapManager* map, Hero* hero_) {
    return Body::init(*this, layer_, x, y, map, hero_);
}
// Drops every registration held for this object, so that no message is sent to a destroyed actor.
Ment2::~Ment2() { NotificationCenter::instance().removeAllObservers(this); }

void Ment2::createGoAnimation(float delay) { Body::createGoAnimation(*this, delay); }
void Ment2::onTerminate(Ref*) { Body::onTerminate(*this); }
Rect Ment2::getRect() const { return Body::getRect(*this); }
void Ment2::update(double dt) { Body::update(*this, dt); }
void Ment2::goStay() { Body::goStay(*this); }
// The sign carries the direction: -1 is left or down, +1 is right or up.
void Ment2::goLeft() { Body::walk(*this, -1); }
void Ment2::goRight() { Body::walk(*this, +1); }
void Ment2::goUp() { Body::climb(*this, +1); }
void Ment2::goDown() { Body::climb(*this, -1); }
void Ment2::checkFalling() { Body::checkFalling(*this); }
void Ment2::goFalling() { Body::goFalling(*this); }
void Ment2::goJumpLeft() { Body::jump(*this, -1); }
void Ment2::goJumpRight() { Body::jump(*this, +1); }
void Ment2::goFire1() { Body::goFire1(*this); }
void Ment2::goFire2() { Body::goFire2(*this); }
void Ment2::onEndFire() { status = MS_STAY; }
void Ment2::goFailed() { Body::goFailed(*this); }
void Ment2::goBoiled() { Body::goBoiled(*this); }
void Ment2::goIdleBoiled() { Body::goIdleBoiled(*this); }
void Ment2::aiStep(double dt) { Body::aiStep(*this, dt); }
void Ment2::aiStep1() { Body::aiCommon(*this, false); }
void Ment2::aiStep2() { Body::aiCommon(*this, true); }

// The guard's mixed rule, but most forks lean plainly towards the hero.
Choice Ment2::mixedRule(TAIMarker marker, guardian::Sense s) {
    // Each draw becomes 1 to 10, so the generator must not return negatives. Draws of 17 and 3
    // give 8 > 4, true; a tie is false, so even draws come out true in 45 of 100 pairs.
    const auto twoDraws = [this] {
        const int d1 = draw() % 10 + 1, d2 = draw() % 10 + 1;
        return d1 > d2;
    };
    switch (marker) {
        case guardian::M_L_U: return s.right && s.above ? Choice::Up : Choice::Left;
        case guardian::M_R_U: return !s.right && s.above ? Choice::Right : Choice::Up;
        case guardian::M_L_D: return s.right && !s.above ? Choice::Left : Choice::Down;
        case guardian::M_R_D: return !s.right && !s.above ? Choice::Right : Choice::Down;
        case guardian::M_L_R_U: return twoDraws() ? Choice::Towards : Choice::UpIf;
        case guardian::M_L_R_D: return twoDraws() ? Choice::Towards : Choice::DownIf;
        case guardian::M_L_R: return Choice::Towards;
        case guardian::M_U_D: return s.above ? Choice::Down : Choice::Up;
        // Single directions, the four-way fork and the jump markers end here and use the same
        // generator. The qualified name is needed because the member hides the free function.
        default: return guardian::mixedRule(marker, s, draw);
    }
}

// Its shot leaves from its hands, below the centre, trailing smoke.
void Ment2::shoot() { Bullet::create("bullet1", layer, position_.x, position_.y - 25, mapManager, hero, true); }

// Back above where it was placed, quietly: it does not shoot on its return.
void Ment2::onEndBoiled() {
    Body::reappear(*this);
    // Set after reappear, so that it ends up standing whatever state that call left.
    status = MS_STAY;
}
