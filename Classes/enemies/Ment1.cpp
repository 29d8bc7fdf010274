/*
 * Turns ai markers into moves and drives the Ment1 guard with them. In a frame, Body moves the
 * guard by its status, settles hits and touches, then aiStep draws for aiStep1, the weighted rule
 * (three in five), or aiStep2, the pursuit rule. The rule's Choice is applied through the guard's
 * own go methods: Body calls back into the guard, so the one-line forwarders are links in that
 * path.
 */
#include "enemies/Ment1.h"

#include <vector>

#include "enemies/Bullet.h"
#include "enemies/GuardianBody.h"

using namespace eng;

// ---- the shared marker rules ----

namespace guardian {

namespace {
// d(k): the k-th number of a rule, 1 to 10.
std::vector<int> drawN(const Draw& draw, int n) {
    // All n numbers are drawn up front, so a marker uses the same count whichever branch follows.
    // Slot 0 is only padding.
    std::vector<int> d(n + 1, 0);
    for (int k = 1; k <= n; ++k) d[k] = draw() % 10 + 1;
    return d;
}
}  // namespace

// Rolls run from 1 to 10, provided draw() is never negative, and weights are 1 or 9: roll < 9
// holds for eight values in ten, roll < 1 for none, roll >= 9 for two.
Choice mixedRule(TAIMarker marker, Sense s, const Draw& draw) {
    // One weight of each pair is 9, the other 1: the likely way is away from the hero.
    const int U = s.above ? 1 : 9, D = 10 - U, L = s.right ? 9 : 1, R = 10 - L;
    switch (marker) {
        case M_L: return Choice::Left;
        case M_R: return Choice::Right;
        case M_U: return Choice::Up;
        case M_D: return Choice::Down;
        // With the guard above and right of the hero, U = 1 and L = 9: a roll of 1 to 8 gives Up,
        // 9 or 10 gives Left. Equal weights take the second return, where U = 1 can only end in
        // UpIf.
        case M_L_U: {
            const auto d = drawN(draw, 2);
            if (L > U) return d[1] < L ? Choice::Up : Choice::Left;
            return d[2] < U ? Choice::Left : Choice::UpIf;
        }
        case M_R_U: {
            const auto d = drawN(draw, 2);
            if (R > U) return d[1] < R ? Choice::Up : Choice::Right;
            return d[2] < U ? Choice::Right : Choice::UpIf;
        }
        case M_L_D: {
            const auto d = drawN(draw, 2);
            if (L > D) return d[1] < L ? Choice::Down : Choice::Left;
            return d[2] < D ? Choice::Left : Choice::DownIf;
        }
        case M_R_D: {
            const auto d = drawN(draw, 2);
            if (R > D) return d[1] < R ? Choice::Down : Choice::Right;
            return d[2] < D ? Choice::Right : Choice::DownIf;
        }
        case M_L_R_U_D: {
            const auto d = drawN(draw, 6);
            // True for 45 of the 100 pairs; ties go to the vertical branch. None leaves the status
            // alone, so a moving guard carries on as it was.
            if (d[1] > d[2]) {
                if (R > L) return d[3] >= R ? Choice::Right : Choice::None;
                return d[4] >= L ? Choice::Left : Choice::None;
            }
            if (U > D) return d[5] < U ? Choice::Down : Choice::Up;
            return d[6] < D ? Choice::UpIf : Choice::DownIf;
        }
        case M_L_R_U:
        case M_L_R_D: {
            const auto d = drawN(draw, 4);
            if (d[1] > d[2]) {
                if (R > L) return d[3] >= R ? Choice::Right : Choice::None;
                return d[4] >= L ? Choice::Left : Choice::None;
            }
            return marker == M_L_R_U ? Choice::UpIf : Choice::DownIf;
        }
        case M_L_R: {
            const auto d = drawN(draw, 2);
            if (L > R) return d[1] < L ? Choice::Right : Choice::Left;
            return d[2] < R ? Choice::Left : Choice::Right;
        }
        case M_U_D: {
            const auto d = drawN(draw, 2);
            if (U > D) return d[1] < U ? Choice::Down : Choice::Up;
            return d[2] < D ? Choice::Up : Choice::Down;
        }
        case M_L_J: return Choice::JumpLeft;
        case M_R_J: return Choice::JumpRight;
        default: return Choice::None;
    }
}

// Nothing is rolled here. A guard level with the hero counts as not above. UpIf and DownIf do
// nothing in apply after a stay or the opposite move, so the guard doesn't turn straight back.
Choice pursuitRule(TAIMarker marker, Sense s) {
    switch (marker) {
        case M_L: return Choice::Left;
        case M_R: return Choice::Right;
        case M_U: return Choice::Up;
        case M_D: return Choice::Down;
        case M_L_U: return s.above ? Choice::Left : Choice::UpIf;
        case M_R_U: return s.above ? Choice::Right : Choice::UpIf;
        case M_L_D: return s.above ? Choice::DownIf : Choice::Left;
        case M_R_D: return s.above ? Choice::DownIf : Choice::Right;
        case M_L_R_U_D: return s.above ? Choice::Down : Choice::UpIf;
        case M_L_R_U: return s.above ? Choice::Towards : Choice::UpIf;
        case M_L_R_D: return s.above ? Choice::DownIf : Choice::Towards;
        case M_L_R: return Choice::Towards;
        case M_U_D: return s.above ? Choice::DownIf : Choice::UpIf;
        case M_L_J: return Choice::JumpLeft;
        case M_R_J: return Choice::JumpRight;
        default: return Choice::None;
    }
}

}  // namespace guardian

using guardian::Choice;
using Body = guardian::Body<Ment1>;

Ment1* Ment1::create(Node* layer, float x, float y, MapManager* mapManager, Hero* hero) {
    return createAutoreleased<Ment1>(layer, x, y, mapManager, hero);
}

bool Ment1::init(Node* layer_, float x, float y, MapManager* map, Hero* hero_) {
    return Body::init(*this, layer_, x, y, map, hero_);
}
// init registered this guard for MSG_TERMINATE; the entry must not outlive it.
Ment1::~Ment1() { NotificationCenter::instance().removeAllObservers(this); }

void Ment1::createGoAnimation(float delay) { Body::createGoAnimation(*this, delay); }
void Ment1::onTerminate(Ref*) { Body::onTerminate(*this); }
Rect Ment1::getRect() const { return Body::getRect(*this); }
void Ment1::update(double dt) { Body::update(*this, dt); }
void Ment1::goStay() { Body::goStay(*this); }
void Ment1::goLeft() { Body::walk(*this, -1); }
void Ment1::goRight() { Body::walk(*this, +1); }
void Ment1::goUp() { Body::climb(*this, +1); }
void Ment1::goDown() { Body::climb(*this, -1); }
void Ment1::checkFalling() { Body::checkFalling(*this); }
void Ment1::goFalling() { Body::goFalling(*this); }
void Ment1::goJumpLeft() { Body::jump(*this, -1); }
void Ment1::goJumpRight() { Body::jump(*this, +1); }
void Ment1::goFire1() { Body::goFire1(*this); }
void Ment1::goFire2() { Body::goFire2(*this); }
// After a return this is what ends MS_DEFEATED: until the firing pose is over, update leaves the
// guard hanging where it reappeared, and the next one lets it fall.
void Ment1::onEndFire() { status = MS_STAY; }
void Ment1::goFailed() { Body::goFailed(*this); }
void Ment1::goBoiled() { Body::goBoiled(*this); }
void Ment1::goIdleBoiled() { Body::goIdleBoiled(*this); }
void Ment1::aiStep(double dt) { Body::aiStep(*this, dt); }
void Ment1::aiStep1() { Body::aiCommon(*this, false); }
void Ment1::aiStep2() { Body::aiCommon(*this, true); }

Choice Ment1::mixedRule(TAIMarker marker, guardian::Sense s) { return guardian::mixedRule(marker, s, draw); }

void Ment1::shoot() { Bullet::create(layer, position_.x, position_.y, mapManager, hero); }

// Back above where it was placed, shooting at once.
void Ment1::onEndBoiled() {
    // Must come first: goFire2 takes its facing and the bullet's start from the position.
    Body::reappear(*this);
    // Skips the cooldown and the look over the shoulder of goFire1. defeatLock still holds, so
    // goBoiled and goFailed are ignored until goStay clears it.
    goFire2();
}
