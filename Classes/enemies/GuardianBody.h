#pragma once
// What the crossbow guard and the warlock do alike: build themselves from their frames, walk,
// climb, fall and jump over the map, take the knife, the kick and a weight, look around and fire,
// and follow the level's ai markers. Each guard keeps its own node class and forwards to these;
// what sets them apart comes from the guard's class:
//   kFrames (the frame prefix), kWalkDelay, kBoiledMessage, kFailedMessage, kDefeatLock,
//   kKnockedLock, kShakesWhenDown, kLadderFirst, the speeds, mixedRule(), shoot() and
//   onEndBoiled().

#include <algorithm>
#include <string>

#include "enemies/Ment1.h"
#include "hero/Hero.h"
#include "hero/Knife.h"
#include "shell/Messages.h"
#include "shell/Utils.h"
#include "traps/Weight.h"
#include "world/MapManager.h"
#include "engine/core/Action.h"
#include "engine/core/Assert.h"
#include "engine/core/Notifications.h"
#include "engine/core/Random.h"
#include "engine/render/Sprite.h"

namespace guardian {

template <class G>
struct Body {
    static constexpr float kFireCooldown = 6.0f;
    static constexpr float kTouchPause = 0.2f;
    static constexpr float kDecisionPause = 0.2f;

    static eng::NotificationCenter& bus() { return eng::NotificationCenter::instance(); }
    static std::string frame(const char* rest) { return std::string(G::kFrames) + rest; }

    static bool init(G& g, eng::Node* layer, float x, float y, MapManager* map, Hero* hero) {
        using namespace eng;
        g.mapManager = map;
        g.hero = hero;
        g.draw = [] { return randomInt(); };
        // Every frame probes the map and watches the hero: without them the guard is not built.
        if (!ENG_CHECK(map != nullptr) || !hero) return false;

        Utils* u = Utils::sharedUtils();
        const std::string first = frame("_g1.png");
        if (!u->addSprite(frame("_g1").c_str()) || !g.initWithSpriteFrameName(first)) return false;
        g.standAnimation = Utils::frameAnimation(frame("_s%d.png").c_str(), 1, 1, 0.5f);
        g.createGoAnimation(G::kWalkDelay);
        g.climbAnimation = Utils::frameAnimation(frame("_gu%d.png").c_str(), 1, 2, 0.08f);
        g.jumpAnimation = Utils::frameAnimation(frame("_j%d.png").c_str(), 1, 2, 0.08f);
        g.defeatAnimation = Utils::frameAnimation(frame("_b%d.png").c_str(), 1, 4, 0.05f);
        g.firePoseAnimation = Utils::frameAnimation(frame("_kc%d.png").c_str(), 2, 2, 0.5f);
        Utils::joinAtlasBatch(&g, first, layer, 6);
        g.layer = layer;
        const Rect box = g.getBoundingBox();
        g.birthPoint = Vec2(x + box.size.width / 2, y - box.size.height / 2);
        g.setPosition(g.birthPoint);
        runStand(g);
        g.setScaleX(1.2f);
        g.setScaleY(1.0f);
        bus().addObserver(&g, &G::onTerminate, MSG_TERMINATE);
        g.scheduleUpdate();
        return true;
    }

    static void createGoAnimation(G& g, float delay) {
        g.walkAnimation = Utils::frameAnimation(frame("_g%d.png").c_str(), 1, 4, delay);
    }

    static void onTerminate(G& g) {
        g.stopAllActions();
        g.unscheduleAllCallbacks();
        g.unscheduleUpdate();
    }

    static eng::Rect getRect(const G& g) {
        const eng::Size s = g.getContentSize();
        const eng::Vec2 p = g.getPosition();
        return eng::Rect(p.x - s.width / 2, p.y - s.height / 2, s.width, s.height);
    }

    static void stopActions(G& g) {
        g.stopAllActions();
        g.setOpacity(255);
    }

    static void runStand(G& g) {
        if (!g.standAnimation) return;
        eng::Animate* there = eng::Animate::create(g.standAnimation.get());
        g.runAction(eng::Sequence::create(there, there->reverse()));
    }

    // Each animation's endless action is made once per actor and run again.
    static void runForever(G& g, eng::Animation* a) { g.loops.run(&g, a); }

    // Beyond the map's edges counts as solid, so a guard can neither walk, jump nor fall out of it.
    static bool onMap(const G& g, eng::Vec2 p) {
        const eng::TmxTiledMap* m = g.mapManager->getTileMap();
        if (!m) return false;
        const eng::Size tiles = m->getMapSize(), tile = m->getTileSize();
        return p.x >= 0 && p.y >= 0 && p.x < tiles.width * tile.width && p.y < tiles.height * tile.height;
    }
    static bool empty(const G& g, eng::Vec2 p) { return onMap(g, p) && g.mapManager->is(p, MO_NONE); }
    static bool passable(const G& g, eng::Vec2 p) {
        return onMap(g, p) && (g.mapManager->is(p, MO_NONE) || g.mapManager->is(p, MO_STAIR));
    }

    // Snapped to the middle of its tile, standing 12 points higher so its feet meet the floor.
    static void correctPos(G& g) {
        const eng::Vec2 c = g.mapManager->getPositionForIJ(g.mapManager->getIJForPosition(g.getPosition()));
        g.setPosition(c.x, c.y + 12);
    }
    static void correctPosY(G& g) {
        const eng::Vec2 c = g.mapManager->getPositionForIJ(g.mapManager->getIJForPosition(g.getPosition()));
        g.setPosition(g.getPositionX(), c.y + 12);
    }

    static Sense sense(const G& g) {
        return {g.getPositionY() > g.hero->getPositionY(), g.getPositionX() > g.hero->getPositionX()};
    }

    // ---- the frame ----

    static void update(G& g, double dt) {
        using namespace eng;
        if (Utils::sharedUtils()->isFrozen) return;
        if (g.fireCooldown > 0) g.fireCooldown -= float(dt);

        const Rect rect = getRect(g);
        const float h = g.getContentSize().height;
        const Vec2 p = g.getPosition();
        g.topPoint = Vec2(p.x, p.y + h / 2);
        g.bottomPoint = Vec2(p.x, p.y - h / 2);

        if (RoomObject* under = g.mapManager->roomObjectUnder(rect)) g.setPosition(p.x, under->rect.getMaxY() + h / 2);
        if (Weight::crushes(g.mapManager, rect, g.topPoint)) g.goBoiled();
        if (g.status == MS_DEFEATED) return;

        if (g.status != MS_FIRE) {
            if (g.status != MS_JUMP_LEFT && g.status != MS_JUMP_RIGHT) g.checkFalling();
            switch (g.status) {
                case MS_STAY: g.goStay(); break;
                case MS_LEFT: g.goLeft(); break;
                case MS_RIGHT: g.goRight(); break;
                case MS_UP: g.goUp(); break;
                case MS_DOWN: g.goDown(); break;
                case MS_JUMP_LEFT: g.goJumpLeft(); break;
                case MS_JUMP_RIGHT: g.goJumpRight(); break;
                default: break;
            }
        }

        Hero* hero = g.hero;
        const Rect knife = Knife::heroKnifeRect(hero);
        if (knife.size.width > 1 && rect.intersectsRect(knife)) {
            bus().post(G::kBoiledMessage, &g);
            bus().post(MSG_KNIFE_SETDEATH, &g);
        } else if (hero->isKickStrike && rect.intersectsRect(hero->kickRect)) {
            bus().post(G::kFailedMessage, &g);
        } else if (rect.intersectsRect(hero->getRect()) && g.aiTime <= 0 && g.defeatLock <= 0) {
            // Both guards hurt the hero under the one name.
            bus().post(MSG_MENT1_HERO_DAMAGE, &g);
            g.aiTime = kTouchPause;
            const float hx = hero->getPositionX(), hy = hero->getPositionY(), x = g.getPositionX();
            switch (g.status) {
                case MS_STAY:
                    if (hx < x) g.goRight();
                    else g.goLeft();
                    break;
                case MS_LEFT:
                    g.goRight();
                    hero->setPosition(hx - 10, hy);
                    if (hero->status == MS_STAY) hero->status = MS_PUSHED_LEFT;
                    break;
                case MS_RIGHT:
                    g.goLeft();
                    hero->setPosition(hx + 10, hy);
                    if (hero->status == MS_STAY) hero->status = MS_PUSHED_RIGHT;
                    break;
                case MS_UP: g.goDown(); break;
                case MS_DOWN: g.goUp(); break;
                default: break;
            }
        }

        // Knifed or kicked in this frame: no decision (a turn to fire, a marker's walk) may stop
        // its defeat before it has begun.
        if (g.status == MS_DEFEATED) return;
        g.aiStep(dt);
    }

    // ---- walking ----

    static void goStay(G& g) {
        g.defeatLock = 0;
        if (g.status != MS_STAY) {
            g.status = MS_STAY;
            stopActions(g);
            runStand(g);
        }
        g.jumpCounter = 0;
    }

    static void walk(G& g, int dir) {
        const TMoveStatus mine = dir < 0 ? MS_LEFT : MS_RIGHT;
        if (g.status == MS_FALLING || (dir > 0 && g.status == MS_JUMP_RIGHT)) return;
        const float w = g.getContentSize().width;
        const eng::Vec2 p = g.getPosition();
        const eng::Vec2 probe(p.x + dir * (g.speed + w / 2), p.y);
        const eng::Rect rect = getRect(g);
        const bool blocked =
            dir < 0 ? g.mapManager->roomObjectLeft(rect) != nullptr : g.mapManager->roomObjectRight(rect) != nullptr;
        const bool allowed =
            passable(g, probe) && !blocked && g.status != MS_STAY_STAIR && g.status != MS_UP && g.status != MS_DOWN;
        if (!allowed) {
            g.goStay();
            return;
        }
        if (g.status == mine) {
            g.setPosition(p.x + dir * g.speed, p.y);
            return;
        }
        g.status = mine;
        stopActions(g);
        g.setFlippedX(dir < 0);
        runForever(g, g.walkAnimation.get());
        if (g.mapManager->is(g.bottomPoint, MO_STAIR)) correctPos(g);
    }

    // ---- climbing and falling ----

    static void climb(G& g, int dir) {
        const TMoveStatus mine = dir > 0 ? MS_UP : MS_DOWN;
        const float h = g.getContentSize().height;
        const eng::Vec2 p = g.getPosition();
        const eng::Vec2 probe(p.x, p.y + dir * (g.climbStep + h / 2));
        // Up needs a ladder here; down only room below.
        const bool allowed = passable(g, probe) && (dir < 0 || g.mapManager->is(p, MO_STAIR));
        if (!allowed) {
            g.goStay();
            if (dir > 0 && g.mapManager->is(g.bottomPoint, MO_STAIR)) correctPos(g);
            return;
        }
        if (g.status == mine) {
            g.setPosition(p.x, p.y + dir * g.climbStep);
            return;
        }
        g.status = mine;
        stopActions(g);
        correctPos(g);
        runForever(g, g.climbAnimation.get());
    }

    static bool roomBelow(const G& g) {
        const eng::Vec2 below(g.getPositionX(), g.getPositionY() - g.getContentSize().height / 2 - g.fallStep);
        return empty(g, below) && !g.mapManager->roomObjectUnder(getRect(g));
    }

    static void checkFalling(G& g) {
        if (g.status == MS_FALLING) g.goFalling();
        else if (roomBelow(g)) g.goFalling();
    }

    static void goFalling(G& g) {
        if (g.status != MS_FALLING) {
            g.status = MS_FALLING;
            stopActions(g);
            runStand(g);
        }
        if (roomBelow(g)) {
            g.setPosition(g.getPositionX(), g.getPositionY() - g.fallStep);
        } else {
            correctPosY(g);
            g.goStay();
        }
    }

    // ---- jumping ----

    // Up for the first third, level for the second, then down until the front foot meets something.
    static void jump(G& g, int dir) {
        const TMoveStatus mine = dir < 0 ? MS_JUMP_LEFT : MS_JUMP_RIGHT;
        const eng::Size s = g.getContentSize();
        const float w = s.width, h = s.height;
        const int n = g.jumpLength, t = n / 3, c = g.jumpCounter;
        const float x = g.getPositionX(), y = g.getPositionY();
        eng::Vec2 probe(x + dir * (g.jumpDx + w / 2), y);
        eng::Vec2 next(x + dir * g.jumpDx, y);
        if (c <= t) {
            probe.y = y + g.jumpDy + h / 2;
            next.y = y + g.jumpDy;
        } else if (c > n - t) {
            probe.y = y - g.jumpDy - h / 2;
            next.y = y - g.jumpDy;
        }
        ++g.jumpCounter;
        const eng::Rect rect = getRect(g);
        const bool blocked =
            dir < 0 ? g.mapManager->roomObjectLeft(rect) != nullptr : g.mapManager->roomObjectRight(rect) != nullptr;
        const bool goesOn =
            !blocked &&
            (empty(g, probe) || (onMap(g, probe) && g.mapManager->is(probe, MO_STAIR) && g.jumpCounter < n - t));
        if (!goesOn) {
            g.goStay();
            correctPosY(g);
            return;
        }
        if (g.status == mine) {
            g.setPosition(next);
            return;
        }
        g.status = mine;
        stopActions(g);
        g.setFlippedX(dir < 0);
        if (g.jumpAnimation) g.runAction(eng::Animate::create(g.jumpAnimation.get()));
        if (dir > 0) g.setPosition(next);
    }

    // ---- firing ----

    static void goFire1(G& g) {
        using namespace eng;
        if (g.fireCooldown > 0) return;
        stopActions(g);
        g.status = MS_FIRE;
        g.setSpriteFrame(frame("_s0.png"));
        // Looks over its shoulder and back before it shoots.
        G* self = &g;
        g.runAction(Sequence::create(FlipX::create(true), DelayTime::create(0.5), FlipX::create(false),
                                     DelayTime::create(0.5), CallFunc::create([self] { self->goFire2(); })));
        g.fireCooldown = kFireCooldown;
    }

    static void goFire2(G& g) {
        using namespace eng;
        g.setFlippedX(g.hero->getPositionX() < g.getPositionX());
        G* self = &g;
        if (g.firePoseAnimation)
            g.runAction(Sequence::create(Animate::create(g.firePoseAnimation.get()),
                                         CallFunc::create([self] { self->onEndFire(); })));
        else g.onEndFire();
        g.shoot();
        Utils::sharedUtils()->play_HIT();
    }

    // ---- knocked down and defeated ----

    static void goFailed(G& g) {
        using namespace eng;
        if (g.defeatLock > 0) return;
        g.stopAllActions();
        const float hy = g.hero->getPositionY(), x = g.getPositionX();
        g.setPosition(x, hy);
        g.status = MS_DEFEATED;
        g.setSpriteFrame(frame("_f1.png"));
        // Lies a little lower for 16 rounds of 0.4 s, shaking if the guard shakes, then gets up.
        Action* round = G::kShakesWhenDown
                            ? static_cast<Action*>(Sequence::create(FlipY::create(true), DelayTime::create(0.2),
                                                                    FlipY::create(false), DelayTime::create(0.2)))
                            : static_cast<Action*>(DelayTime::create(0.2));
        G* self = &g;
        g.runAction(Sequence::create(MoveTo::create(0.01, Vec2(x, hy - 20)), Repeat::create(round, 16),
                                     MoveTo::create(0.01, Vec2(x, hy)), CallFunc::create([self] { self->goStay(); })));
        g.defeatLock = G::kKnockedLock;
    }

    static void goBoiled(G& g) {
        using namespace eng;
        if (g.defeatLock > 0) return;
        g.stopAllActions();
        g.status = MS_DEFEATED;
        g.setSpriteFrame(frame("_b1.png"));
        G* self = &g;
        if (g.defeatAnimation)
            g.runAction(Sequence::create(Animate::create(g.defeatAnimation.get()),
                                         CallFunc::create([self] { self->goIdleBoiled(); })));
        else g.runAction(CallFunc::create([self] { self->goIdleBoiled(); }));
        g.defeatLock = G::kDefeatLock;
    }

    static void goIdleBoiled(G& g) {
        using namespace eng;
        g.setVisible(false);
        G* self = &g;
        g.runAction(
            Sequence::create(DelayTime::create(g.defeatLock), CallFunc::create([self] { self->onEndBoiled(); })));
    }

    // Back above where it was placed, 2.5 h over the birth point, from where it drops onto its
    // floor. Under two cells of headroom, or near the map's top, that point has the guard's feet
    // in the wall above, where the fall test finds no air and it would hang for good; it comes
    // back instead at the highest point of the open shaft straight above its birth point, whole
    // below what closes it, and drops from there onto its own floor.
    static void reappear(G& g) {
        g.setVisible(true);
        g.setPosition(g.birthPoint.x, returnHeight(g));
    }

    // Whether the guard's body, centred at (x, y), lies in passable cells of the map alone.
    static bool bodyFits(const G& g, float x, float y) {
        const float h = g.getContentSize().height;
        const eng::TmxTiledMap* m = g.mapManager->getTileMap();
        const float step = m ? m->getTileSize().height : h;
        if (step <= 0) return false;
        for (float py = y - h / 2; py < y + h / 2; py += step)
            if (!passable(g, eng::Vec2(x, py))) return false;
        return passable(g, eng::Vec2(x, y + h / 2));
    }

    static float returnHeight(const G& g) {
        const float x = g.birthPoint.x, from = g.birthPoint.y, h = g.getContentSize().height;
        const float designed = from + 2.5f * h;
        // The lowest place above the birth point where the body fits (the birth point itself
        // lies in the floor the guard stands on), then up the open shaft as far as it goes.
        float y = from;
        while (y < designed && !bodyFits(g, x, y)) y = std::min(y + 1, designed);
        if (!bodyFits(g, x, y)) return designed;  // no room anywhere above: nothing better to offer
        while (y < designed) {
            const float next = std::min(y + 1, designed);
            if (!bodyFits(g, x, next)) break;
            y = next;
        }
        // The designed point stands while its feet are in the shaft: the guard falls from there.
        return designed - h / 2 < y + h / 2 ? designed : y;
    }

    // ---- the AI ----

    static void aiStep(G& g, double dt) {
        if (g.aiTime > 0) {
            g.aiTime -= float(dt);
            return;
        }
        if (g.draw() % 5 < 2) g.aiStep2();
        else g.aiStep1();
    }

    static void apply(G& g, Choice c, Sense s) {
        switch (c) {
            case Choice::Left: g.goLeft(); break;
            case Choice::Right: g.goRight(); break;
            case Choice::Up: g.goUp(); break;
            case Choice::Down: g.goDown(); break;
            case Choice::UpIf:
                if (g.lastAiDir != MS_STAY && g.lastAiDir != MS_DOWN) g.goUp();
                break;
            case Choice::DownIf:
                if (g.lastAiDir != MS_STAY && g.lastAiDir != MS_UP) g.goDown();
                break;
            case Choice::Towards:
                if (s.right) g.goLeft();
                else g.goRight();
                break;
            case Choice::JumpLeft: g.goJumpLeft(); break;
            case Choice::JumpRight: g.goJumpRight(); break;
            case Choice::None: break;
        }
    }

    static void aiCommon(G& g, bool pursuit) {
        if (g.isFirstStep) {
            g.goLeft();
            g.isFirstStep = false;
        }
        const Sense s = sense(g);
        const eng::Vec2 p = g.getPosition();
        const TAIMarker marker = g.mapManager->getAIObject(p);
        const bool jumping = g.status == MS_JUMP_LEFT || g.status == MS_JUMP_RIGHT;
        const bool midJump = jumping && (marker == M_L_J || marker == M_R_J);
        if (marker != 0 && !midJump) {
            apply(g, pursuit ? pursuitRule(marker, s) : g.mixedRule(marker, s), s);
            switch (marker) {
                case M_L: g.lastAiDir = MS_LEFT; break;
                case M_R: g.lastAiDir = MS_RIGHT; break;
                case M_U: g.lastAiDir = MS_UP; break;
                case M_D: g.lastAiDir = MS_DOWN; break;
                default: g.lastAiDir = g.status; break;
            }
            g.aiTime = kDecisionPause;
        }
        if (!midJump && g.status == MS_STAY) {
            if (pursuit) {
                // A guard with kLadderFirst tries the ladder towards the hero's floor first.
                if (G::kLadderFirst) {
                    if (s.above) g.goDown();
                    else g.goUp();
                }
                apply(g, Choice::Towards, s);
            } else if (g.draw() % 2 == 1) {
                g.goLeft();
            } else {
                g.goRight();
            }
        }

        const float hy = g.hero->getPositionY();
        const TMoveStatus st = g.status;
        if (Utils::isInShownRoom(g.getPosition()) && hy >= g.getPositionY() - 10 && hy <= g.getPositionY() + 10 &&
            g.fireCooldown <= 0 && st != MS_UP && st != MS_DOWN && st != MS_JUMP_LEFT && st != MS_JUMP_RIGHT &&
            st != MS_FALLING) {
            correctPos(g);
            g.goFire1();
        }
    }
};

}  // namespace guardian
