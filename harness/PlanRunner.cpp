/*
 * Plays a parsed plan against the running game by holding keys and sending touches, one call of
 * play() for each frame. play() deals with freezes, a game over and the step's time limit, then
 * lets run() work on the current step; a step that needs several frames returns Running and keeps
 * its place in phase_, counter_ and tracked_, which resetStep() clears before the next one.
 * Walking to a target is runGoto(), which works out the way afresh in each frame from ways_ and
 * lets tactics_ interrupt it. Checkpoint, tries left and lowest life outlive the steps. A failure
 * is written by fail() together with the hero's whereabouts, and play() then returns false.
 */
#include "PlanRunner.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <typeinfo>

#include "GameState.h"
#include "enemies/Ghost.h"
#include "enemies/Ment1.h"
#include "enemies/Ment2.h"
#include "hero/Hero.h"
#include "items/Item.h"
#include "items/LevelDoor.h"
#include "items/Lock.h"
#include "items/SkullDoor.h"
#include "scene/GameLayer.h"
#include "shell/Utils.h"
#include "world/MapManager.h"
#include "engine/core/Director.h"
#include "engine/core/Notifications.h"
#include "engine/input/Touch.h"
#include "engine/render/Label.h"
#include "engine/tilemap/TmxTiledMap.h"
#include "engine/ui/MenuItem.h"

using namespace eng;

namespace {

// Lists a node before its children, depth first. Labels and maps are listed themselves, but their
// children are not entered.
void collect(Node* n, std::vector<Node*>& out) {
    out.push_back(n);
    // Letters and tiles hold no actors.
    if (dynamic_cast<LabelBMFont*>(n) || dynamic_cast<TmxTiledMap*>(n)) return;
    for (Node* c : n->getChildren()) collect(c, out);
}

// The pointers are plain and good for the current frame, so callers gather the list anew instead
// of keeping it. With no running scene it is empty.
std::vector<Node*> sceneNodes() {
    std::vector<Node*> out;
    if (Scene* s = Director::instance().getRunningScene()) collect(s, out);
    return out;
}

// Falling counts as well, so a step that waits for this to end waits for the landing.
bool jumping(TMoveStatus s) { return s == MS_JUMP || s == MS_JUMP_LEFT || s == MS_JUMP_RIGHT || s == MS_FALLING; }

Hero* hero() {
    GameLayer* g = gameLayer();
    return g ? g->getPlayer() : nullptr;
}

// The hero takes input: a level is on, not frozen, paused, over or being left.
bool heroCanAct() {
    // A hero exists only if the layer does, and h is tested first, so the later uses of g need no
    // test of their own.
    GameLayer* g = gameLayer();
    Hero* h = g ? g->getPlayer() : nullptr;
    return h && !Utils::sharedUtils()->isFrozen && !h->getInDoor() && !g->getIsGameOver() && !g->getIsLeavingLevel() &&
           !Director::instance().isPaused();
}

// Counts from 0, while plans and messages count from 1; hence the + 1 wherever the result is shown
// or compared.
PointIJ cellOf(const MapManager* m, Vec2 p) { return m->getIJForPosition(p); }
}  // namespace

// Returns null with `error` filled when the plan cannot be read or parsed.
std::unique_ptr<PlanRunner> PlanRunner::load(const std::string& path, std::string* error) {
    std::optional<std::vector<PlanStep>> steps = PlanParser::load(path, error);
    if (!steps) return nullptr;
    auto r = std::unique_ptr<PlanRunner>(new PlanRunner(std::move(*steps)));
    const char* trace = std::getenv("TUMBLEKIN_PLAN_TRACE");
    // Any value but an empty one or "0" turns the trace on.
    r->trace_ = trace && *trace && std::string(trace) != "0";
    return r;
}

// Used for error messages and the trace. Outside a level the hero's part is left out, and the
// scene, room and frame are still given.
std::string PlanRunner::whereIsHero() {
    Utils* u = Utils::sharedUtils();
    char buf[320];
    std::string s = "scene " + sceneName() + ", level " + u->levelFile;
    GameLayer* g = gameLayer();
    if (Hero* h = hero()) {
        PointIJ ij = cellOf(g->getMapManager(), h->getPosition());
        std::snprintf(buf, sizeof buf, "; the hero at x %.1f, y %.1f (column %d, row %d), status %d, life %.0f",
                      h->getPositionX(), h->getPositionY(), ij.i + 1, ij.j + 1, int(h->status),
                      h->getLife() ? h->getLife()->getBatteryPower() : 0.f);
        s += buf;
    }
    std::snprintf(buf, sizeof buf, "; the room left %g, bottom %g; %d brothers; frame %llu", u->roomLeft, u->roomBottom,
                  u->brothersFound, static_cast<unsigned long long>(frame_));
    return s + buf;
}

// Records the message and nothing more; the caller still has to return Fail or false, and the keys
// are let go in play().
void PlanRunner::fail(const Step& s, const std::string& why) {
    error_ = "plan " + s.where + ": " + s.text + ": " + why + "; " + whereIsHero();
}

// Works out the plain condition in v and applies "not" once, at the end.
bool PlanRunner::test(const Cond& c, std::string* why) {
    bool v = false;
    Hero* h = hero();
    Utils* u = Utils::sharedUtils();
    switch (c.kind) {
        // Being at rest is not enough: during a freeze or in a door this is false even if the
        // status says he stands.
        case Cond::Standing: v = h && heroCanAct() && (h->status == MS_STAY || h->status == MS_STAY_STAIR); break;
        case Cond::HasKey: v = h && h->getIsKey(); break;
        case Cond::Frozen: v = u->isFrozen; break;
        case Cond::Playing: v = heroCanAct(); break;
        case Cond::Scene: v = sceneName() == c.what; break;
        case Cond::Level: v = u->levelFile == c.what; break;
        case Cond::Compare: {
            double q = 0;
            bool known = true;
            // Comes before the test for a hero because this count exists without one.
            if (c.what == "brothers") q = u->brothersFound;
            else if (!h) known = false;
            else if (c.what == "x") q = h->getPositionX();
            else if (c.what == "y") q = h->getPositionY();
            else if (c.what == "life") q = h->getLife() ? h->getLife()->getBatteryPower() : 0;
            else if (c.what == "col" || c.what == "row") {
                PointIJ ij = cellOf(gameLayer()->getMapManager(), h->getPosition());
                q = c.what == "col" ? ij.i + 1 : ij.j + 1;
            } else if (c.what == "guardian") {
                // The guardian nearest the hero.
                double best = 1e18;
                // With no guardian in the scene the comparison counts as false, so "guardian <
                // 300" fails and "not guardian < 300" holds.
                known = false;
                for (Node* n : sceneNodes())
                    if (dynamic_cast<Ment1*>(n) || dynamic_cast<Ment2*>(n) || dynamic_cast<Ghost*>(n)) {
                        double d = std::fabs(n->getPositionX() - h->getPositionX()) +
                                   std::fabs(n->getPositionY() - h->getPositionY());
                        if (d < best) {
                            best = d;
                            // Nearness is measured in x and y together, but the value compared is
                            // the guardian's x. With the hero at 100, 90 and guardians at 300, 90
                            // and 150, 300 the distances are 200 and 260, so q is 300.
                            q = n->getPositionX();
                            known = true;
                        }
                    }
            }
            if (!known) {
                v = false;
                break;
            }
            // The parser lets five operators through, so the last branch is "=", with a small
            // tolerance for fractions.
            v = c.op == "<"    ? q < c.value
                : c.op == ">"  ? q > c.value
                : c.op == "<=" ? q <= c.value
                : c.op == ">=" ? q >= c.value
                               : std::fabs(q - c.value) < 1e-6;
            break;
        }
    }
    if (why && !(v != c.negate)) *why = "the condition does not hold";
    return v != c.negate;
}

// ---- running ----

void PlanRunner::resetStep() {
    // A start of 0, together with phase and counter at 0, marks a step as not begun; play() then
    // notes the frame.
    phase_ = 0;
    counter_ = 0;
    stepStart_ = 0;
    tracked_ = nullptr;
    tactics_.forgetStep();
}

// Returns true while the plan wants more frames and false once it has ended or failed, after which
// the caller should stop calling.
bool PlanRunner::play(uint64_t frame) {
    frame_ = frame;
    // Comes before the step runs, or a tap made further down would be ended within the same call.
    keys_.endTaps();
    if (failed()) return false;
    // Nothing is held through a pause of the game: the controls forget what they held then.
    if (!heroCanAct() && !keys_.held().empty()) {
        GameLayer* g = gameLayer();
        // Not each reason for heroCanAct() to be false lets the keys go: a paused Director or a
        // level being left does not by itself.
        if (!g || Utils::sharedUtils()->isFrozen || (g->getPlayer() && g->getPlayer()->getInDoor()) ||
            g->getIsGameOver())
            keys_.releaseAll();
    }
    if (Hero* h = hero(); h && h->getLife())
        lowestLife_ = std::min(lowestLife_, double(h->getLife()->getBatteryPower()));
    // Set up once, in the first traced frame. The object made here serves as the observer's
    // identity for all the messages.
    if (trace_ && !damageWatch_) {
        // What hurts the hero, for mending a plan.
        damageWatch_ = std::make_unique<Ref>();
        for (const char* m :
             {"MSG_SKULL_HERO_DAMAGE", "MSG_SPRINKLE_HERO_DAMAGE", "MSG_STONEFALL_HERO_DAMAGE",
              "MSG_WATERFALL_HERO_DAMAGE", "MSG_SKULL_WEIGHT_DAMAGE", "MSG_MENT1_HERO_DAMAGE", "MSG_BULLET_HERO_DAMAGE",
              "MSG_BAT_HERO_DAMAGE", "MSG_SMOKE_HERO_DAMAGE", "MSG_SKELETON_HERO_DAMAGE", "MSG_BONE_HERO_DAMAGE",
              "MSG_GHOST_HERO_DAMAGE", "MSG_FIRE_HERO_DAMAGE"}) {
            std::string name = m;
            NotificationCenter::instance().addObserver(
                damageWatch_.get(),
                [this, name](Ref* sender) {
                    GameLayer* g = gameLayer();
                    // Messages that arrive while the damage cooldown still runs are left out of
                    // the trace.
                    if (g && g->getDamageCooldown() <= 0 && sender)
                        std::fprintf(stderr, "plan trace: hurt by %s (%s) at frame %llu\n", name.c_str(),
                                     typeid(*sender).name(), static_cast<unsigned long long>(frame_));
                },
                name);
        }
    }
    // For mending a plan: where the hero is, ten times a second.
    if (trace_ && frame % 6 == 0) std::fprintf(stderr, "plan trace: %s\n", whereIsHero().c_str());
    // Steps that finish at once follow each other within one frame, at most 64 of them; the rest
    // go on in the next frame.
    for (int guard = 0; guard < 64 && pc_ < steps_.size(); ++guard) {
        Step& s = steps_[pc_];
        if (phase_ == 0 && counter_ == 0 && stepStart_ == 0) stepStart_ = frame;
        if (GameLayer* g = gameLayer(); g && g->getIsGameOver()) {
            keys_.releaseAll();
            // The tries are counted down when the touch begins, so on the last one the count is
            // already 0 when the touch has to end. The test of retryPhase_ lets that second half
            // through.
            if (checkpoint_ == SIZE_MAX || (triesLeft_ <= 0 && retryPhase_ == 0)) {
                fail(s, "the hero was killed");
                return false;
            }
            // "Replay" on the game-over menu, then the steps after the checkpoint again.
            if (retryPhase_ == 0) {
                // If the menu is not up yet nothing matches, and the search is repeated in the
                // next frame without using up a try.
                for (Node* n : sceneNodes())
                    if (auto* item = dynamic_cast<MenuItemLabel*>(n);
                        item && item->getTag() == 8 && item->isEnabled()) {
                        Size cs = item->getContentSize();
                        retryPoint_ = item->convertToWorldSpace(Vec2(cs.width / 2, cs.height / 2));
                        std::fprintf(stderr, "plan: at %s the hero was killed (%s); again from %s, %d more tries\n",
                                     s.where.c_str(), whereIsHero().c_str(), steps_[checkpoint_].where.c_str(),
                                     triesLeft_ - 1);
                        --triesLeft_;
                        TouchDispatcher::instance().touchBegan(0, retryPoint_);
                        retryPhase_ = 1;
                        break;
                    }
            } else {
                TouchDispatcher::instance().touchEnded(0, retryPoint_);
                retryPhase_ = 0;
                // Goes to the step after the checkpoint, not to the checkpoint itself, which would
                // fill the tries up again and could repeat for ever.
                pc_ = checkpoint_ + 1;
                resetStep();
            }
            return true;
        }
        // The steps named here finish at once or count their own frames. For the others, time
        // spent waiting for the hero to be able to act counts too. A step begun at frame 100 with
        // a limit of 900 still runs at frame 1000 and fails at 1001.
        if (s.op != Op::WaitFrames && s.op != Op::Expect && s.op != Op::Press && s.op != Op::Release &&
            s.op != Op::Checkpoint && frame - stepStart_ > s.limit) {
            fail(s, "not done within " + std::to_string(s.limit) + " frames");
            keys_.releaseAll();
            return false;
        }
        Result r = run(s, frame);
        if (r == Result::Fail) {
            keys_.releaseAll();
            return false;
        }
        if (r == Result::Running) return true;
        ++pc_;
        resetStep();
    }
    // Steps can be left over here when the loop used up its 64 rounds.
    if (pc_ < steps_.size()) return true;
    keys_.releaseAll();
    std::fprintf(stderr, "plan: done before frame %llu; the hero's life went down to %.0f at the lowest\n",
                 static_cast<unsigned long long>(frame), lowestLife_);
    return false;
}

// Does one frame's work on a step. Only Done moves the plan on; Running brings the same step back
// in the next frame.
PlanRunner::Result PlanRunner::run(Step& s, uint64_t frame) {
    Hero* h = hero();
    // The wait below applies while phase_ is 0, so a walk, climb, jump or enter that has begun is
    // not held back by it. A goto stays at 0 and is held back each time.
    const bool movement = s.op == Op::Walk || s.op == Op::Climb || s.op == Op::Jump || s.op == Op::Kick ||
                          s.op == Op::Enter || s.op == Op::Goto;
    // Moves wait for the level to be played: the title, the door's announcement, a skull door.
    if (movement && phase_ == 0 && !heroCanAct()) return Result::Running;
    switch (s.op) {
        case Op::Checkpoint:
            // Remembers its own index. A later checkpoint replaces it and brings its own number of
            // tries.
            checkpoint_ = pc_;
            triesLeft_ = int(s.frames);
            return Result::Done;
        // The key stays down into the following steps, until a release, a step that sets its own
        // keys, or play() lets it go.
        case Op::Press: keys_.down(s.key); return Result::Done;
        case Op::Release: keys_.up(s.key); return Result::Done;
        case Op::Kick: keys_.tap(Key::X); return Result::Done;
        // A count of 0 is done at once; 30 frames begun at frame 100 are done at frame 130.
        case Op::WaitFrames: return frame - stepStart_ >= s.frames ? Result::Done : Result::Running;
        case Op::WaitUntil: return test(s.cond) ? Result::Done : Result::Running;
        case Op::Expect:
            if (test(s.cond)) return Result::Done;
            fail(s, "not so");
            return Result::Fail;
        case Op::Tap:
        case Op::TapAt: {
            TouchDispatcher& touches = TouchDispatcher::instance();
            // The touch begins in one frame and ends in the next, at the point kept from the
            // first, so an item that moves in between does not change it.
            if (phase_ == 1) {
                touches.touchEnded(0, targetPoint_);
                return Result::Done;
            }
            if (s.op == Op::TapAt) {
                targetPoint_ = s.point;
            } else {
                // The enabled menu item that reads the label, at its centre.
                bool found = false;
                for (Node* n : sceneNodes()) {
                    auto* item = dynamic_cast<MenuItemLabel*>(n);
                    // Items whose label is of another kind give null here and are passed over.
                    auto* label = item ? dynamic_cast<LabelBMFont*>(item->getLabel()) : nullptr;
                    if (!label || label->getString() != s.label || !item->isEnabled() || !item->isVisible()) continue;
                    Size cs = item->getContentSize();
                    targetPoint_ = item->convertToWorldSpace(Vec2(cs.width / 2, cs.height / 2));
                    found = true;
                    break;
                }
                // The label may not be on screen yet, so the step keeps looking until its limit.
                if (!found) return Result::Running;
            }
            touches.touchBegan(0, targetPoint_);
            phase_ = 1;
            return Result::Running;
        }
        case Op::Walk:
            if (test(s.cond)) {
                // Without a hero there is no landing to wait for, as when the condition was a
                // change of scene. In the air the condition is tested again each frame, so it must
                // still hold when he lands.
                if (!h || !jumping(h->status)) {
                    keys_.releaseAll();
                    return Result::Done;
                }
                return Result::Running;  // let go only on the ground: a release mid-air ends the jump
            }
            // Held anew each frame, because play() may have let the key go during a freeze.
            if (heroCanAct()) keys_.holdOnly({HeldKeys::toward(s.dir)});
            // Lifts the wait at the top of run(), so the condition is tested even while the hero
            // cannot act, for example when he has left the level.
            phase_ = 1;
            return Result::Running;
        case Op::Climb: {
            const Key k = s.dir < 0 ? Key::Up : Key::Down;
            if (!h) return Result::Running;
            // Tested before any key is pressed, so a climb whose condition holds already ends
            // without a move.
            if (s.hasCond && test(s.cond)) {
                keys_.releaseAll();
                return Result::Done;
            }
            if (phase_ == 0) {
                keys_.holdOnly({k});
                // Kept beyond this step: a goto that finds him resting on a ladder goes on in this
                // direction.
                lastClimb_ = k;
                phase_ = 1;
                return Result::Running;
            }
            const bool climbing = h->status == MS_UP || h->status == MS_DOWN;
            if (phase_ == 1) {
                // The climb may take a few frames to show in the status; the seventh frame without
                // it is a failure.
                if (climbing) phase_ = 2;
                else if (++counter_ > 6) {
                    fail(s, "there is no ladder to climb here");
                    return Result::Fail;
                }
                return Result::Running;
            }
            // With no condition, the end of the ladder is the end of the step; with one, coming
            // off early is a failure.
            if (!climbing && !s.hasCond) {
                keys_.releaseAll();
                return Result::Done;
            }
            if (!climbing && s.hasCond) {
                fail(s, "the ladder ended first");
                return Result::Fail;
            }
            return Result::Running;
        }
        case Op::Jump: {
            if (!h) return Result::Running;
            if (phase_ == 0) {
                // The direction is held from here until the landing; a jump on the spot needs all
                // keys up.
                if (s.dir) keys_.holdOnly({HeldKeys::toward(s.dir)});
                else keys_.releaseAll();
                phase_ = 1;
                return Result::Running;
            }
            if (phase_ == 1) {
                // The jump is given only once the status shows the wanted walk, or standing for a
                // jump on the spot, and the step waits up to 30 frames for that.
                const TMoveStatus want = s.dir < 0 ? MS_LEFT : s.dir > 0 ? MS_RIGHT : MS_STAY;
                if (h->status != want) {
                    if (++counter_ > 30) {
                        fail(s, "the hero is not walking that way to jump");
                        return Result::Fail;
                    }
                    return Result::Running;
                }
                keys_.tap(Key::Space);
                phase_ = 2;
                // The next phase counts its own frames, up to 3, for the jump to show.
                counter_ = 0;
                return Result::Running;
            }
            if (phase_ == 2) {
                if (jumping(h->status)) phase_ = 3;
                else if (++counter_ > 3) {
                    fail(s, "the hero did not jump (a wall or a ladder in the way?)");
                    return Result::Fail;
                }
                return Result::Running;
            }
            if (jumping(h->status)) return Result::Running;
            keys_.releaseAll();
            return Result::Done;
        }
        case Op::Enter: {
            if (phase_ == 0) {
                keys_.releaseAll();
                keys_.tap(Key::Up);
                // Kept for comparison alone: a different layer later on means that the level has
                // changed.
                tracked_ = gameLayer();
                phase_ = 1;
                return Result::Running;
            }
            GameLayer* g = gameLayer();
            if (g != tracked_) return Result::Done;  // a level door: the next scene is up
            if (phase_ == 1) {
                // A skull door keeps the layer, so entering shows on the hero himself, and the
                // step ends when he is out again.
                if (h && h->getInDoor()) phase_ = 2;
                else if (++counter_ > 4) {
                    fail(s, "there is no open door here");
                    return Result::Fail;
                }
                return Result::Running;
            }
            return h && !h->getInDoor() ? Result::Done : Result::Running;
        }
        case Op::Goto: return runGoto(s);
    }
    return Result::Running;
}

// Holds a direction; a hero stopped by something in his way (he then lets go by himself) is
// pressed on again, as a player would.
void PlanRunner::walkOn(Hero* h, int dir) {
    // Counts the frames in which he stands although just this key is held. The third lets the key
    // up, and the next call presses it again as a fresh press.
    const Key k = HeldKeys::toward(dir);
    if (keys_.held().count(k) && keys_.held().size() == 1 && h->status == MS_STAY) {
        if (++stalled_ > 2) {
            stalled_ = 0;
            keys_.up(k);
            return;
        }
    }
    keys_.holdOnly({k});
}

// Walks the hero to a place over the moves he has: walking, falling, jumping a one-cell gap,
// ladders and skull doors; the way is found again whenever he stands somewhere new, so a push
// or a slip only changes the way, not the plan.
PlanRunner::Result PlanRunner::runGoto(Step& s) {
    GameLayer* g = gameLayer();
    Hero* h = g ? g->getPlayer() : nullptr;
    // Also covers the time inside a door; the step's limit in play() still runs.
    if (!h || !heroCanAct()) return Result::Running;
    MapManager* m = g->getMapManager();
    ways_.readMap(m, Utils::sharedUtils()->levelFile);
    const std::vector<Node*> nodes = sceneNodes();
    // Hazards are placed again each frame, and this has to precede findWays(), whose result
    // distance() and way() read further down.
    ways_.place(WayFinder::hazardsIn(nodes));
    const int W = ways_.width(), H = ways_.height();

    // The goal: a cell, and the exact x to stop at; or done already.
    int goal = -1;
    float goalX = 0;
    const PointIJ here = ways_.cellOf(h->getPosition());
    // Negative when he stands in no cell, as in the air; the branches below wait for that to pass.
    const int start = ways_.standingCell(h->getPosition());
    ways_.findWays(start);

    // A detour sets the goal and its x itself and leaves tracked_ alone, so the step's own target
    // is taken up again afterwards.
    const bool detour = tactics_.detour(h, nodes, ways_, start, goal, goalX);
    // Choose (at the start) or follow the target.
    if (detour) {
        // the way to the clover is set
    } else if (s.target == Target::Cell) {
        goal = ways_.cell(s.col - 1, s.row - 1);
        // The middle of a cell 45 wide: column 3 gives 2 * 45 + 22.5 = 112.5.
        goalX = float((s.col - 1) * 45 + 22.5);
        if (s.col > W || s.row > H || !ways_.holds(s.col - 1, s.row - 1)) {
            fail(s, "column " + std::to_string(s.col) + ", row " + std::to_string(s.row) + " is no place to stand");
            return Result::Fail;
        }
    } else {
        // The nearest target is chosen once and then followed, so he does not turn back and forth
        // between two at similar distances.
        const bool first = tracked_ == nullptr;
        Node* best = nullptr;
        int bestDist = INT_MAX;
        bool trackedAlive = false;
        for (Node* n : nodes) {
            bool fits = false;
            if (s.target == Target::Brother || s.target == Target::Brothers || s.target == Target::Key ||
                s.target == Target::Item) {
                auto* it = dynamic_cast<Item*>(n);
                const int want = s.target == Target::Key ? IT_KEY : s.target == Target::Item ? s.item : IT_BROTHER;
                // A pick-up that is hidden or has left its parent no longer fits, which is how its
                // being taken is noticed below.
                fits = it && it->isVisible() && it->getParent() && it->getType() == want;
            } else if (s.target == Target::Locks) {
                fits = dynamic_cast<Lock*>(n) != nullptr;
            } else if (s.target == Target::Door) {
                fits = dynamic_cast<LevelDoor*>(n) != nullptr;
            } else if (s.target == Target::SkullDoor) {
                fits = dynamic_cast<SkullDoor*>(n) != nullptr;
            }
            if (!fits) continue;
            // tracked_ is compared by address with this frame's nodes and not followed, since the
            // node may be gone by now.
            if (n == tracked_) {
                trackedAlive = true;
                best = n;
                break;
            }
            if (!first) continue;
            int c = ways_.settleAt(n->getPosition());
            // Strictly less than INT_MAX at the start, so a target with no way to it is not
            // chosen.
            if (c >= 0 && ways_.distance(c) < bestDist) {
                bestDist = ways_.distance(c);
                best = n;
            }
        }
        if (!first && !trackedAlive) {
            // Picked up, or the lock opened; "brothers" goes on to the next until all seven are found.
            if (jumping(h->status)) return Result::Running;
            if (s.target == Target::Brothers && Utils::sharedUtils()->brothersFound < 7) {
                // Makes the next frame choose again. The step's start is kept, so one limit covers
                // all the brothers together.
                tracked_ = nullptr;
                counter_ = 0;
                return Result::Running;
            }
            keys_.releaseAll();
            return Result::Done;
        }
        if (first && s.target == Target::Brothers && Utils::sharedUtils()->brothersFound >= 7) {
            keys_.releaseAll();
            return Result::Done;
        }
        if (first && start < 0) {
            // Choose once he stands somewhere: the ways are counted from there.
            if (++counter_ > 120) {
                fail(s, "the hero is nowhere to stand");
                return Result::Fail;
            }
            return Result::Running;
        }
        if (first) {
            // For these two kinds, finding none within reach counts as done, where other targets
            // fail.
            if (!best && s.target == Target::Item && (s.item == IT_KLEVER || s.item == IT_POISON)) {
                keys_.releaseAll();  // taken already on the way
                return Result::Done;
            }
            if (!best) {
                fail(s, "none left within reach");
                return Result::Fail;
            }
            if (s.target == Target::Locks && !h->getIsKey()) {
                fail(s, "the hero holds no key for the lock");
                return Result::Fail;
            }
            tracked_ = best;
            if (trace_)
                std::fprintf(stderr, "plan trace: %s: %s goes for the one at x %.1f, y %.1f\n", s.where.c_str(),
                             s.text.c_str(), best->getPositionX(), best->getPositionY());
        }
        // Worked out from the node's present position each frame, so a target that moves is
        // followed.
        goal = ways_.settleAt(best->getPosition());
        goalX = best->getPositionX();
        if (goal < 0) {
            fail(s, "the target stands nowhere the hero can");
            return Result::Fail;
        }
    }

    const TMoveStatus st = h->status;
    // Comes before the return for a jump, so frames in the air are seen too.
    tactics_.look(nodes, frame_);
    if (jumping(st)) return Result::Running;  // keep the keys as they are until he lands
    // If either answers true, the way is left alone for this frame; the bat is not considered
    // while he dodges.
    if (tactics_.dodge(h, nodes) || tactics_.fightBat(h, nodes)) return Result::Running;
    if (start < 0) {
        // Between cells (just off a ladder's top): keep going as he goes.
        if (++counter_ > 120) {
            fail(s, "the hero is stuck where he cannot stand");
            return Result::Fail;
        }
        return Result::Running;
    }
    if (start == goal) {
        const float dx = goalX - h->getPositionX();
        const bool doors = !detour && (s.target == Target::Door || s.target == Target::SkullDoor);
        // How near is near enough depends on the target: 2 for a pick-up, a lock or a detour, 4
        // for a door, 10 for a cell. With a cell centred at 112.5, stopping at 104 is 8.5 off and
        // good enough.
        if (std::fabs(dx) <= (doors ? 4.f : 2.f) || (!detour && s.target == Target::Cell && std::fabs(dx) <= 10.f)) {
            // Reaching a door ends the step in front of it; going through is left to an enter
            // step.
            if (doors || (!detour && s.target == Target::Cell)) {
                keys_.releaseAll();
                return Result::Done;
            }
            // On the spot: the pick-up or the lock answers on its own. A clover or a potion
            // stays where it is for a hero in full health: then there is nothing to do.
            keys_.releaseAll();
            if (!detour && s.target == Target::Item && (s.item == IT_KLEVER || s.item == IT_POISON) && counter_ > 10)
                return Result::Done;
            // Success is not seen here but above, when the tracked node is no longer found.
            if (++counter_ > 90) {
                fail(s, "at the target, but nothing happened");
                return Result::Fail;
            }
            return Result::Running;
        }
        walkOn(h, dx < 0 ? -1 : 1);
        return Result::Running;
    }
    // Has to come before way(goal) is asked for its first move, as there is none to take without a
    // way.
    if (ways_.distance(goal) == INT_MAX) {
        fail(s, "no way there from here");
        return Result::Fail;
    }
    // The first move of the way.
    const WayFinder::Edge e = ways_.way(goal).front();
    // Only the first move is acted on; the rest of the way is worked out again in the next frame.
    const bool climbing = st == MS_UP || st == MS_DOWN;
    switch (e.move) {
        case WayFinder::Move::Walk:
        case WayFinder::Move::Jump: {
            // A ladder is left only at its ends: finish the climb first.
            if (climbing || st == MS_STAY_STAIR) {
                if (climbing) return Result::Running;
                // Resting partway on a ladder, he is sent on in the direction he last climbed,
                // even if the new way leads elsewhere.
                keys_.holdOnly({lastClimb_});
                return Result::Running;
            }
            if (!tactics_.weightLetsPass(h, e.dir, nodes, m)) return Result::Running;
            // Monsters are faced before a walk only; the weight above is checked before a jump
            // too.
            if (e.move == WayFinder::Move::Walk && tactics_.faceMonster(h, e.dir, nodes, m)) return Result::Running;
            if (e.move == WayFinder::Move::Jump) {
                // The jump is taken walking: from a standstill at the edge he steps back first.
                const float cx = float(here.i * 45 + 22.5);
                const TMoveStatus walking = e.dir < 0 ? MS_LEFT : MS_RIGHT;
                // Counts down the frames of stepping back, which give him room to be walking when
                // he reaches the edge.
                if (backoff_ > 0) {
                    --backoff_;
                    keys_.holdOnly({HeldKeys::toward(-e.dir)});
                    return Result::Running;
                }
                keys_.holdOnly({HeldKeys::toward(e.dir)});
                // Jumps from 12 before the middle of his cell onwards. In the cell with i = 4 the
                // middle is 202.5, so going right that is from x 190.5 up, and going left from
                // 214.5 down.
                if (st == walking && (h->getPositionX() - cx) * float(e.dir) >= -12.f) keys_.tap(Key::Space);
                // The third frame without walking starts a run-up of 12 frames the other way.
                if (st != walking && ++stalled_ > 2) {
                    stalled_ = 0;
                    backoff_ = 12;
                }
                return Result::Running;
            }
            walkOn(h, e.dir);
            return Result::Running;
        }
        case WayFinder::Move::Up:
        case WayFinder::Move::Down: {
            const Key k = e.move == WayFinder::Move::Up ? Key::Up : Key::Down;
            // Until he has stopped climbing the keys stay up; the new direction is pressed and
            // remembered after that.
            if (climbing && lastClimb_ != k) {
                // Turning round on a ladder: let go first.
                keys_.releaseAll();
                return Result::Running;
            }
            keys_.holdOnly({k});
            lastClimb_ = k;
            return Result::Running;
        }
        case WayFinder::Move::Door: {
            const float dx = e.x - h->getPositionX();
            // The way through a skull door starts within 10 of its x; farther off he walks there
            // first.
            if (std::fabs(dx) > 10.f) {
                keys_.holdOnly({HeldKeys::toward(dx < 0 ? -1 : 1)});
                return Result::Running;
            }
            keys_.releaseAll();
            // Once he is in the door the check at the top of this method waits, and when he comes
            // out the way is found from the new place.
            keys_.tap(Key::Up);
            return Result::Running;
        }
    }
    return Result::Running;
}
