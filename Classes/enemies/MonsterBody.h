#pragma once
// What the skull, the frog, the scorpion, the skeleton and the bat do alike: they are born from
// their birth point, die with a boom and come back five seconds later while their room is shown,
// sleep when the hero leaves the room, die to the knife, the kick and a falling weight, and hurt
// by touch. The walkers also share their walk between walls and barriers, the jumpers their hop
// and the strikers their attack. Each monster keeps its own node class and forwards to these;
// what sets them apart comes from the monster's class:
//   kDeathMessage, kDamageMessage, kKnifeFirst (the knife's message before the boom-death one),
//   kFramesFaceRight, kJumps, kAttacks, kTurnsToHero (at birth), kDeathOnGround, kHopEachJump.

#include <string>

#include "hero/Hero.h"
#include "hero/Knife.h"
#include "shell/Messages.h"
#include "shell/Utils.h"
#include "traps/Weight.h"
#include "world/MapManager.h"
#include "engine/core/Action.h"
#include "engine/core/Notifications.h"
#include "engine/render/Animation.h"
#include "engine/render/Sprite.h"

namespace monster {

template <class G>
struct Body {
    static eng::NotificationCenter& bus() { return eng::NotificationCenter::instance(); }

    static void observe(G& g) {
        bus().addObserver(&g, &G::onWakeUpCommand, MSG_WAKEUP);
        bus().addObserver(&g, &G::onSleepCommand, MSG_SLEEP);
        bus().addObserver(&g, &G::onTerminate, MSG_TERMINATE);
    }

    // Joins the batch of its atlas, which joins the layer under the hero if it has no parent yet.
    static void join(G& g, eng::Node* layer, const std::string& firstFrame) {
        Utils::joinAtlasBatch(&g, firstFrame, layer, 3);
    }

    // Each animation's endless action is made once per actor and run again.
    static void runForever(G& g, eng::Animation* a) { g.loops.run(&g, a); }

    static eng::Rect getRect(const G& g) {
        const eng::Size s = g.getContentSize();
        const eng::Vec2 p = g.getPosition();
        return eng::Rect(p.x - s.width / 2, p.y - s.height / 2, s.width, s.height);
    }

    // ---- birth and death ----

    // Rises out of the ground at its birth point; walks once the birth frames have played.
    static void beginBirth(G& g) {
        using namespace eng;
        g.setVisible(true);
        g.stopAllActions();
        g.isDead = false;
        g.isBusy = true;
        // An attack cut short by death or a room change never reaches its end: without this the
        // monster would come back unable to attack and hurting by touch.
        if constexpr (G::kAttacks) g.isAttacking = false;
        g.setAnchorPoint(Vec2(0.5f, 0));
        g.setPosition(g.birthPoint.x, g.birthPoint.y - 20);
        G* self = &g;
        g.runAction(
            Sequence::create(Animate::create(g.birthAnimation.get()), CallFunc::create([self] { self->endBirth(); })));
    }

    static void endBirth(G& g) {
        g.setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        g.setPosition(g.getPositionX(), g.birthPoint.y);
        g.isBusy = false;
        runForever(g, g.walkAnimation.get());
        if constexpr (G::kTurnsToHero) turnToHero(g);
    }

    static void turnToHero(G& g) {
        if (g.getPositionX() > g.hero->getPositionX()) g.goLeft();
        else g.goRight();
    }

    static void toBoomDeath(G& g) {
        g.isDead = true;
        g.beginDeath();
    }

    static void beginDeath(G& g) {
        using namespace eng;
        g.stopAllActions();
        if constexpr (G::kDeathOnGround) {
            // The death frames stand on the ground the monster walked on.
            g.setAnchorPoint(Vec2(0.5f, 0));
            g.setPosition(g.getPositionX(), g.getPositionY() - g.getContentSize().height / 2);
        }
        G* self = &g;
        g.runAction(
            Sequence::create(Animate::create(g.deathAnimation.get()), CallFunc::create([self] { self->endDeath(); })));
        g.respawnTime = 5.0;
        g.isBusy = true;
    }

    static void endDeath(G& g) {
        g.setVisible(false);
        if constexpr (G::kDeathOnGround) g.setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        g.setPosition(g.birthPoint);
    }

    // ---- room changes ----

    static void onWakeUp(G& g) {
        if (!Utils::isInShownRoom(g.getPosition())) return;
        g.setPosition(g.birthPoint);
        g.respawnTime = 0;
        g.isAwake = true;
        g.beginBirth();
    }

    static void onSleep(G& g) {
        if (!Utils::isInShownRoom(g.getPosition())) g.isAwake = false;
    }

    static void onTerminate(G& g) {
        g.stopAllActions();
        g.unscheduleAllCallbacks();
        g.unscheduleUpdate();
    }

    // ---- the frame ----

    // A weight landing on its head kills it, with no reward. The registry is asked with the
    // monster's own rectangle, as the hero and the guardians ask it. The frame goes on with the
    // move and the hit tests (which no longer hurt the hero: it is dead from here on); the death
    // itself starts when they are done, so that a turn in that move cannot cut its frames short.
    static bool crushTest(G& g, const eng::Rect& rect) {
        if (!Weight::crushes(g.mapManager, rect, eng::Vec2(rect.getMidX(), rect.getMaxY()))) return false;
        g.isDead = true;
        return true;
    }

    // The knife, the kick, the monster's own attack, and last its touch. `rect` and `reach` (its
    // attack's) are where the monster stood at the start of the frame.
    static void hitTests(G& g, const eng::Rect& rect, const eng::Rect& reach) {
        Hero* hero = g.hero;
        const eng::Rect knife = Knife::heroKnifeRect(hero);
        if (knife.size.width > 1 && rect.intersectsRect(knife)) {
            if constexpr (G::kKnifeFirst) bus().post(MSG_KNIFE_SETDEATH, &g);
            bus().post(G::kDeathMessage, &g);
            if constexpr (!G::kKnifeFirst) bus().post(MSG_KNIFE_SETDEATH, &g);
            return;
        }
        if (hero->isKickStrike && rect.intersectsRect(hero->kickRect)) {
            bus().post(G::kDeathMessage, &g);
            return;
        }
        if constexpr (G::kAttacks) {
            if (reach.intersectsRect(hero->getRect()) && !g.isAttacking && !g.isDead) {
                g.goAttack();
                return;
            }
        }
        if (rect.intersectsRect(hero->getRect()) && !g.isDead) bus().post(G::kDamageMessage, &g);
    }

    // The frame of the walkers and jumpers: nothing outside the shown room, asleep or frozen;
    // waits out its death, then is born again; then moves and tests the hero.
    static void update(G& g, double dt) {
        if (!Utils::isLiveAt(g.getPosition())) return;
        const eng::Rect rect = getRect(g);
        eng::Rect reach = rect;
        if constexpr (G::kAttacks) reach = g.getAttackRect();
        if (!g.isAwake) return;
        if constexpr (G::kAttacks) {
            if (g.attackCooldown > 0) g.attackCooldown -= dt;
        }
        if (g.respawnTime > 0) {
            g.respawnTime -= dt;
            return;
        }
        if (g.isDead) g.beginBirth();
        if (g.isBusy) return;
        const bool crushed = crushTest(g, rect);

        switch (g.status) {
            case MS_STAY: g.goStay(); break;
            case MS_LEFT: g.goLeft(); break;
            case MS_RIGHT: g.goRight(); break;
            case MS_JUMP_LEFT:
                if constexpr (G::kJumps) g.goJumpLeft();
                break;
            case MS_JUMP_RIGHT:
                if constexpr (G::kJumps) g.goJumpRight();
                break;
            default: break;
        }
        hitTests(g, rect, reach);
        if (crushed) g.toBoomDeath();
    }

    // ---- walking ----

    static void goStay(G& g) {
        if (g.status != MS_STAY) {
            g.status = MS_STAY;
            g.stopAllActions();
            runForever(g, g.walkAnimation.get());
        }
        if constexpr (G::kJumps) g.jumpCounter = 0;
    }

    // One step towards dir, or a turn when the tile ahead is solid or a barrier. A turn tries the
    // other side once only, so a monster boxed in on both sides stands still.
    static void walk(G& g, int dir, bool mayTurn = true) {
        const TMoveStatus mine = dir < 0 ? MS_LEFT : MS_RIGHT;
        if (dir > 0 && (g.status == MS_JUMP_RIGHT || g.status == MS_FALLING)) return;
        const eng::Vec2 p = g.getPosition();
        const eng::Vec2 probe(p.x + dir * (g.speed + g.getContentSize().width / 2), p.y);
        const bool open = g.mapManager->is(probe, MO_NONE) || g.mapManager->is(probe, MO_STAIR);
        if (!open || g.mapManager->isR(probe, MO_RESTRICT)) {
            if (mayTurn) walk(g, -dir, false);
            return;
        }
        if (g.status == mine) {
            g.setPosition(p.x + dir * g.speed, p.y);
            return;
        }
        g.status = mine;
        g.stopAllActions();
        face(g, dir);
        runForever(g, g.walkAnimation.get());
    }

    // The sprite is mirrored while the monster moves against the way its frames look.
    static void face(G& g, int dir) { g.setFlippedX(G::kFramesFaceRight ? dir < 0 : dir > 0); }

    // ---- jumping ----

    // A trapezoid: rise for the first third, fly level, then fall until below the birth line.
    static void jump(G& g, int dir) {
        using eng::Vec2;
        const TMoveStatus mine = dir < 0 ? MS_JUMP_LEFT : MS_JUMP_RIGHT;
        const eng::Size s = g.getContentSize();
        const int n = g.jumpLength, t = n / 3, c = g.jumpCounter;
        const float x = g.getPositionX(), y = g.getPositionY();
        Vec2 probe(x + dir * (g.jumpDx + s.width / 2), y);
        Vec2 next(x + dir * g.jumpDx, y);
        if (c <= t) {
            next.y = y + g.jumpDy;
        } else if (c > n - t) {
            probe.y = y - g.jumpDy - s.height / 2;
            next.y = y - g.jumpDy;
        }
        ++g.jumpCounter;
        if constexpr (G::kHopEachJump) {
            // Each hop plays the hop frames once.
            if (g.jumpCounter == 1) {
                g.stopAllActions();
                if (g.walkAnimation) g.runAction(eng::Animate::create(g.walkAnimation.get()));
            }
        }

        if ((y >= g.birthPoint.y || g.status != mine) && !g.mapManager->isR(probe, MO_RESTRICT)) {
            if constexpr (G::kHopEachJump) {
                // It moves on every frame, the turning one included, and turns as the other
                // jumpers do: a fresh walk loop in place of the hop it was playing.
                if (g.status != mine) {
                    g.status = mine;
                    g.stopAllActions();
                    face(g, dir);
                    runForever(g, g.walkAnimation.get());
                }
                g.setPosition(next);
            } else {
                if (g.status == mine) {
                    g.setPosition(next);
                    return;
                }
                g.status = mine;
                g.stopAllActions();
                face(g, dir);
                runForever(g, g.walkAnimation.get());
                if (dir > 0) g.setPosition(next);
            }
            return;
        }
        if (g.jumpCounter == 1) {
            // Took off facing a barrier: turn and come down on the other side.
            g.jumpCounter = n;
            jump(g, -dir);
        } else {
            g.setPosition(x, g.birthPoint.y + 2);
            g.jumpCounter = 0;
        }
    }

    // ---- attacking ----

    // Stands still and plays its attack once; the walk it had resumes at the end.
    static void goAttack(G& g) {
        using namespace eng;
        if (g.isAttacking || g.attackCooldown > 0) return;
        g.stopAllActions();
        g.savedStatus = g.status;
        g.goStay();
        g.stopAllActions();  // the attack, not the walk, shows while it stands
        g.isAttacking = true;
        G* self = &g;
        g.runAction(Sequence::create(Animate::create(g.attackAnimation.get()),
                                     CallFunc::create([self] { self->endAttack(); })));
    }

    static void finishAttack(G& g, double cooldown) {
        g.stopAllActions();
        g.isAttacking = false;
        g.attackCooldown = cooldown;
    }

    static void resumeWalk(G& g) {
        switch (g.savedStatus) {
            case MS_LEFT: g.goLeft(); break;
            case MS_RIGHT: g.goRight(); break;
            case MS_STAY: g.goStay(); break;
            default: break;
        }
    }
};

}  // namespace monster
