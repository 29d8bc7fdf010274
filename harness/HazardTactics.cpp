#include "HazardTactics.h"

#include <algorithm>
#include <cmath>

#include "WayFinder.h"
#include "enemies/Bat.h"
#include "enemies/Bone.h"
#include "enemies/Bullet.h"
#include "enemies/Frog.h"
#include "enemies/Ghost.h"
#include "enemies/Ment1.h"
#include "enemies/Ment2.h"
#include "enemies/Scorp.h"
#include "enemies/Skeleton.h"
#include "enemies/Skull.h"
#include "hero/Hero.h"
#include "items/Item.h"
#include "shell/Utils.h"
#include "traps/Weight.h"
#include "world/MapManager.h"

using namespace eng;

// Where each monster was a frame ago, for which way and how fast it goes.
void HazardTactics::look(const std::vector<Node*>& nodes, uint64_t frame) {
    frame_ = frame;
    std::map<const void*, Vec2> now;
    for (Node* n : nodes)
        if (dynamic_cast<Skull*>(n) || dynamic_cast<Frog*>(n) || dynamic_cast<Scorp*>(n) ||
            dynamic_cast<Skeleton*>(n) || dynamic_cast<Bat*>(n) || dynamic_cast<Bone*>(n) || dynamic_cast<Bullet*>(n) ||
            dynamic_cast<Ghost*>(n) || dynamic_cast<Ment1*>(n) || dynamic_cast<Ment2*>(n))
            now[n] = n->getPosition();
    previous_ = frame_ == trackedFrame_ + 1 ? std::move(current_) : std::map<const void*, Vec2>();
    current_ = std::move(now);
    trackedFrame_ = frame_;
}

Vec2 HazardTactics::velocity(const Node* n) const {
    auto was = previous_.find(n);
    return was == previous_.end() ? Vec2() : n->getPosition() - was->second;
}

// A bat, a ghost or a guard close by is faced and kicked, the kick timed for where it will be
// when the kick lands; they come after the hero, so walking on only brings them along.
bool HazardTactics::fightBat(Hero* h, const std::vector<Node*>& nodes) {
    const TMoveStatus st = h->status;
    if (!(st == MS_STAY || st == MS_LEFT || st == MS_RIGHT) || h->getIsOnStair()) return false;
    if (frame_ < batsIgnoredUntil_) return false;
    if (frame_ < kickUntil_) {
        keys_.releaseAll();
        return true;
    }
    Node* bat = nullptr;
    float best = 120.f;
    for (Node* n : nodes) {
        if (!(dynamic_cast<Bat*>(n) || dynamic_cast<Ghost*>(n) || dynamic_cast<Ment1*>(n) || dynamic_cast<Ment2*>(n)) ||
            !n->isVisible())
            continue;
        const Vec2 p = n->getPosition();
        if (!Utils::isInShownRoom(p)) continue;
        const float d = std::hypot(p.x - h->getPositionX(), p.y - h->getPositionY());
        if (d < best) {
            best = d;
            bat = n;
        }
    }
    if (!bat) return false;
    if (bat != faced_) {
        faced_ = bat;
        facedSince_ = frame_;
    }
    if (frame_ - facedSince_ > 150) {
        batsIgnoredUntil_ = frame_ + 600;  // it keeps away: get on, and try again later
        return false;
    }
    const float face = h->isFlippedX() ? -1.f : 1.f;
    const float side = bat->getPositionX() < h->getPositionX() ? -1.f : 1.f;
    if (side != face && std::fabs(bat->getPositionX() - h->getPositionX()) > 10.f) {
        // Turn round: a tap the other way turns him (and steps him a point or two).
        if (keys_.held().empty()) keys_.tap(HeldKeys::toward(int(side)));
        else keys_.releaseAll();
        return true;
    }
    keys_.releaseAll();
    // Its flight turns too often to foresee: close by, it gets one kick after another.
    const Vec2 at = bat->getPosition() + velocity(bat) * 8.f;
    const Vec2 strike(h->getPositionX() + face * h->getContentSize().width / 2, h->getPositionY() + 1.5f);
    const Size bs = bat->getContentSize();
    if (st == MS_STAY && std::fabs(strike.x - at.x) < bs.width && std::fabs(strike.y - at.y) < bs.height) {
        keys_.tap(Key::X);
        kickUntil_ = frame_ + 20;
    }
    return true;
}

// A bone or a bullet flying at the hero is jumped over, as it is about to reach him.
bool HazardTactics::dodge(Hero* h, const std::vector<Node*>& nodes) {
    // Only from a standstill: a running jump could land anywhere, a fire's pit included; a
    // walking hero stops for it first.
    const TMoveStatus st = h->status;
    if (!(st == MS_STAY || st == MS_LEFT || st == MS_RIGHT) || h->getIsOnStair()) return false;
    const Rect hr = h->getRect();
    for (Node* n : nodes) {
        if (!(dynamic_cast<Bone*>(n) || dynamic_cast<Bullet*>(n)) || !n->isVisible()) continue;
        if (!previous_.count(n)) continue;
        const float vx = velocity(n).x;
        const float dx = h->getPositionX() - n->getPositionX();
        if (std::fabs(vx) < 0.5f || dx * vx <= 0) continue;  // still, or flying away
        const float half = n->getContentSize().width / 2, halfH = n->getContentSize().height / 2;
        if (n->getPositionY() + halfH < hr.getMinY() || n->getPositionY() - halfH > hr.getMaxY()) continue;
        const float closing = std::fabs(vx);
        const float t = (std::fabs(dx) - hr.size.width / 2 - half) / closing;
        if (t < 5.f || t > 18.f) continue;
        if (st != MS_STAY) {
            keys_.releaseAll();
            return true;
        }
        if (t <= 12.f) {
            keys_.releaseAll();
            keys_.tap(Key::Space);
        }
        return true;
    }
    return false;
}

namespace {
// Whether a walker's lane to the hero is closed, cell by cell at its mid height, by a barrier it
// turns at or by a wall: it never reaches him.
bool penned(const Hero* h, const Node* n, const MapManager* m) {
    if (!m || dynamic_cast<const Bat*>(n)) return false;
    const float y = n->getPositionY(), to = h->getPositionX();
    const float step = n->getPositionX() < to ? 45.f : -45.f;
    for (float x = n->getPositionX() + step; step > 0 ? x < to : x > to; x += step) {
        const Vec2 p(x, y);
        if (m->isR(p, MO_RESTRICT) || !(m->is(p, MO_NONE) || m->is(p, MO_STAIR))) return true;
    }
    return false;
}
}  // namespace

// A monster on the way is met standing: he waits for one coming at him and kicks so that the
// kick lands as it reaches his foot, and walks up to one standing or walking away.
bool HazardTactics::faceMonster(Hero* h, int dir, const std::vector<Node*>& nodes, const MapManager* m) {
    const TMoveStatus st = h->status;
    if (!(st == MS_STAY || st == MS_LEFT || st == MS_RIGHT)) return false;
    if (frame_ < kickUntil_) {
        keys_.releaseAll();
        return true;
    }
    const float front = h->getPositionX() + float(dir) * h->getContentSize().width / 2;
    Node* threat = nullptr;
    float gap = 0, closing = 0;
    for (Node* n : nodes) {
        if (!(dynamic_cast<Skull*>(n) || dynamic_cast<Frog*>(n) || dynamic_cast<Scorp*>(n) ||
              dynamic_cast<Skeleton*>(n) || dynamic_cast<Bat*>(n)) ||
            !n->isVisible() || std::fabs(n->getPositionY() - h->getPositionY()) > 35.f)
            continue;
        // Monsters of other rooms sleep: a kick does nothing to them, and they wake as he comes in.
        if (!Utils::isInShownRoom(n->getPosition())) continue;
        if (penned(h, n, m)) continue;
        const float half = n->getContentSize().width * std::fabs(n->getScaleX()) / 2;
        const float g = dir > 0 ? (n->getPositionX() - half) - front : front - (n->getPositionX() + half);
        if (g < -30.f || g > 160.f || (threat && g > gap)) continue;
        threat = n;
        gap = g;
        closing = -velocity(n).x * float(dir);
    }
    if (!threat) return false;
    if (threat != faced_) {
        faced_ = threat;
        facedSince_ = frame_;
    }
    if (frame_ - facedSince_ > 360) return false;  // it will not be met: walk on and take the knock
    // Standing, the kick lands 15 frames after the press.
    if (closing > 0.5f) {
        keys_.releaseAll();
        if (gap - closing * 16.f <= -2.f && st == MS_STAY) {
            keys_.tap(Key::X);
            kickUntil_ = frame_ + 20;
        }
        return true;
    }
    if (gap <= 1.f) {
        keys_.releaseAll();
        if (st == MS_STAY) {
            keys_.tap(Key::X);
            kickUntil_ = frame_ + 20;
        }
        return true;
    }
    return false;
}

// A weight on the way is passed under only while it rises with room to spare: it drops from the
// top of its shaft at once, and kills whoever is under it.
bool HazardTactics::weightLetsPass(const Hero* h, int dir, const std::vector<Node*>& nodes, const MapManager* m) {
    const Rect hr = h->getRect();
    const float heroTop = hr.getMaxY();
    for (Node* n : nodes) {
        auto* w = dynamic_cast<Weight*>(n);
        if (!w) continue;
        const Rect wr = w->getRect();
        // Only a shaft across the way ahead, over the hero's floor, counts.
        const float nearEdge = dir > 0 ? wr.getMinX() - hr.getMaxX() : hr.getMinX() - wr.getMaxX();
        const float farEdge = dir > 0 ? wr.getMaxX() - hr.getMinX() : hr.getMaxX() - wr.getMinX();
        if (farEdge < 0 || nearEdge > 40) continue;
        if (wr.getMaxY() < hr.getMinY() || wr.getMinY() > hr.getMaxY() + 140) continue;
        // A weight above a floor over his head drops onto that floor, not onto him.
        bool floored = false;
        for (float y = heroTop; y < wr.getMinY() && !floored; y += 45.f)
            floored = !m->is(Vec2(wr.getMidX(), y), MO_NONE) && !m->is(Vec2(wr.getMidX(), y), MO_STAIR);
        if (floored) continue;
        bool wait = w->status == MS_DOWN;
        if (!wait && wr.getMinY() < heroTop) {
            // Low enough to stop him: he may push against it, not stand under it.
            continue;
        }
        // Rising above his head: how long until it reaches the ceiling and drops.
        PointIJ ij = m->getIJForPosition(w->getPosition());
        int j = ij.j;
        while (j > 0 && m->isIJ({ij.i, j - 1}, MO_NONE)) --j;
        const float ceiling = m->getPositionForIJ({ij.i, j}).y + 22.5f;
        const float framesLeft = (ceiling - wr.getMaxY()) / std::max(0.1f, w->getRiseStep());
        const float framesNeeded = std::max(0.f, farEdge) / std::max(0.5f, h->getSpeed()) + 8;
        wait = wait || framesLeft < framesNeeded;
        if (!wait) continue;
        // Wait clear of the shaft; standing at its very edge is standing under it.
        if (nearEdge < 4) keys_.holdOnly({HeldKeys::toward(-dir)});
        else keys_.releaseAll();
        return false;
    }
    return true;
}

// Low on life, he goes for a clover or a potion on the way first, if one is near.
bool HazardTactics::detour(Hero* h, const std::vector<Node*>& nodes, const WayFinder& ways, int start, int& goal,
                           float& goalX) {
    bool detour = false;
    if (detour_) {
        for (Node* n : nodes)
            if (n == detour_) {
                goal = ways.settleAt(n->getPosition());
                goalX = n->getPositionX();
                detour = goal >= 0;
            }
        if (!detour) detour_ = nullptr;
    }
    const float life = h->getLife() ? h->getLife()->getBatteryPower() : 100.f;
    if (!detour && life <= 45.f && start >= 0) {
        int bestDist = 150;
        for (Node* n : nodes) {
            auto* it = dynamic_cast<Item*>(n);
            if (!it || !it->isVisible() || !it->getParent() ||
                (it->getType() != IT_KLEVER && it->getType() != IT_POISON))
                continue;
            int c = ways.settleAt(it->getPosition());
            if (c >= 0 && ways.distance(c) < bestDist) {
                bestDist = ways.distance(c);
                detour_ = it;
                goal = c;
                goalX = it->getPositionX();
                detour = true;
            }
        }
    }
    return detour;
}
