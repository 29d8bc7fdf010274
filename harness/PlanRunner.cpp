#include "PlanRunner.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <queue>
#include <sstream>
#include <typeinfo>

#include "enemies/Bat.h"
#include "enemies/Bone.h"
#include "enemies/Bullet.h"
#include "traps/Fire.h"
#include "enemies/Frog.h"
#include "scene/GameLayer.h"
#include "GameState.h"
#include "enemies/Ghost.h"
#include "hero/Hero.h"
#include "items/Item.h"
#include "items/LevelDoor.h"
#include "items/Lock.h"
#include "world/MapManager.h"
#include "enemies/Ment1.h"
#include "enemies/Ment2.h"
#include "enemies/Scorp.h"
#include "enemies/Skeleton.h"
#include "enemies/Skull.h"
#include "items/SkullDoor.h"
#include "shell/Utils.h"
#include "traps/Weight.h"
#include "engine/core/Director.h"
#include "engine/core/Notifications.h"
#include "engine/input/Replay.h"
#include "engine/input/Touch.h"
#include "engine/render/Label.h"
#include "engine/tilemap/TmxTiledMap.h"
#include "engine/ui/MenuItem.h"

using namespace eng;

namespace {

constexpr int kMaxIncludeDepth = 8;

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        if (line[i] == '"') {
            size_t end = line.find('"', i + 1);
            if (end == std::string::npos) end = line.size();
            out.push_back(line.substr(i, end - i + (end < line.size() ? 1 : 0)));
            i = end + 1;
        } else {
            size_t end = line.find_first_of(" \t", i);
            if (end == std::string::npos) end = line.size();
            out.push_back(line.substr(i, end - i));
            i = end;
        }
    }
    return out;
}

bool number(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end && *end == 0 && std::isfinite(out);
}

// A plan names the plans it includes by plain file name, beside itself.
bool plainName(const std::string& s) {
    if (s.empty() || s.find("..") != std::string::npos) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) return false;
    return true;
}

void collect(Node* n, std::vector<Node*>& out) {
    out.push_back(n);
    // Letters and tiles hold no actors.
    if (dynamic_cast<LabelBMFont*>(n) || dynamic_cast<TmxTiledMap*>(n)) return;
    for (Node* c : n->getChildren()) collect(c, out);
}

std::vector<Node*> sceneNodes() {
    std::vector<Node*> out;
    if (Scene* s = Director::instance().getRunningScene()) collect(s, out);
    return out;
}


Key dirKey(int d) { return d < 0 ? Key::Left : Key::Right; }

bool jumping(TMoveStatus s) { return s == MS_JUMP || s == MS_JUMP_LEFT || s == MS_JUMP_RIGHT || s == MS_FALLING; }

// The level's cells as the hero's moves see them, read once per map.
struct Grid {
    const MapManager* map = nullptr;
    int W = 0, H = 0;
    std::vector<uint8_t> kind;  // 0 open, 1 wall, 2 stair, 3 water
    std::vector<uint8_t> hot;   // cells that burn
    std::vector<uint8_t> heavy;  // cells under a weight: gone round where there is a way round
    void build(const MapManager* m) {
        map = m;
        Size s = m->getTileMap() ? m->getTileMap()->getMapSize() : Size();
        W = int(s.width), H = int(s.height);
        kind.assign(size_t(W * H), 0);
        hot.assign(size_t(W * H), 0);
        heavy.assign(size_t(W * H), 0);
        for (int j = 0; j < H; ++j)
            for (int i = 0; i < W; ++i) {
                TMapObject k = m->getMapObject(m->getPositionForIJ({i, j}));
                kind[size_t(j * W + i)] = k == MO_WALL ? 1 : k == MO_STAIR ? 2 : k == MO_SEA ? 3 : 0;
            }
    }
    int at(int i, int j) const { return i < 0 || j < 0 || i >= W || j >= H ? 1 : kind[size_t(j * W + i)]; }
    bool solid(int i, int j) const { return at(i, j) == 1; }
    bool stair(int i, int j) const { return at(i, j) == 2; }
    bool open(int i, int j) const { return at(i, j) == 0 || at(i, j) == 2; }
    bool water(int i, int j) const { return at(i, j) == 3; }
    bool underWeight(int i, int j) const { return i >= 0 && j >= 0 && i < W && j < H && heavy[size_t(j * W + i)]; }
    bool burns(int i, int j) const { return i >= 0 && j >= 0 && i < W && j < H && hot[size_t(j * W + i)]; }
    bool holds(int i, int j) const { return open(i, j) && (solid(i, j + 1) || stair(i, j + 1) || stair(i, j)); }
    // Where a hero let go in (i, j) comes to rest; -1 for water, fire or nowhere.
    int settle(int i, int j) const {
        while (j < H && open(i, j) && !holds(i, j)) ++j;
        if (j >= H || !open(i, j) || burns(i, j)) return -1;
        return j;
    }
};

enum class Move { Walk, Jump, Up, Down, Door };
struct Edge {
    int to;
    Move move;
    int dir;
    int cost;
    float x = 0;  // a skull door's x
};

}  // namespace

// ---- reading plans ----

namespace {
bool parseCond(const std::vector<std::string>& w, size_t at, PlanRunner::Cond& c, std::string& why) {
    c = {};
    if (at < w.size() && w[at] == "not") {
        c.negate = true;
        ++at;
    }
    if (at >= w.size()) {
        why = "a condition is missing";
        return false;
    }
    const std::string& a = w[at];
    auto last = [&](size_t n) {
        if (w.size() != at + n) {
            why = "unexpected words after the condition";
            return false;
        }
        return true;
    };
    if (a == "standing") {
        c.kind = PlanRunner::Cond::Standing;
        return last(1);
    }
    if (a == "key") {
        c.kind = PlanRunner::Cond::HasKey;
        return last(1);
    }
    if (a == "frozen") {
        c.kind = PlanRunner::Cond::Frozen;
        return last(1);
    }
    if (a == "playing") {
        c.kind = PlanRunner::Cond::Playing;
        return last(1);
    }
    if (a == "scene" || a == "level") {
        if (at + 1 >= w.size()) {
            why = a + " needs a name";
            return false;
        }
        c.kind = a == "scene" ? PlanRunner::Cond::Scene : PlanRunner::Cond::Level;
        c.what = w[at + 1];
        return last(2);
    }
    static const std::set<std::string> quantities = {"x", "y", "col", "row", "brothers", "life", "guardian"};
    static const std::set<std::string> ops = {"<", ">", "=", "<=", ">="};
    if (quantities.count(a)) {
        // "guardian at x < 300" reads as well as "guardian < 300".
        size_t k = at + 1;
        if (a == "guardian" && k + 1 < w.size() && w[k] == "at" && w[k + 1] == "x") k += 2;
        if (k + 1 >= w.size() || !ops.count(w[k]) || !number(w[k + 1], c.value)) {
            why = "expected '" + a + " < N', '> N', '= N', '<= N' or '>= N'";
            return false;
        }
        c.kind = PlanRunner::Cond::Compare;
        c.what = a;
        c.op = w[k];
        return last(k + 2 - at);
    }
    why = "unknown condition '" + a + "'";
    return false;
}

// The pick-ups a plan may go for by name.
int itemType(const std::string& name) {
    static const std::pair<const char*, int> kinds[] = {{"key", IT_KEY},       {"boots", IT_BOOTS},   {"helmet", IT_HELMET},
                                                        {"poison", IT_POISON}, {"brother", IT_BROTHER}, {"knife", IT_KNIFE},
                                                        {"klever", IT_KLEVER}, {"armor", IT_ARMOR}};
    for (const auto& [n, t] : kinds)
        if (name == n) return t;
    return -1;
}

std::string unquote(const std::string& s) {
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
    return s;
}

bool parseFile(const std::string& text, const std::string& name, const std::filesystem::path& folder, int depth,
               std::vector<PlanRunner::Step>& out, std::string* error) {
    using Step = PlanRunner::Step;
    using Op = PlanRunner::Op;
    std::istringstream in(text);
    std::string line;
    int no = 0;
    while (std::getline(in, line)) {
        ++no;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> w = words(line);
        if (w.empty() || w[0][0] == '#') continue;
        const std::string where = name + ":" + std::to_string(no);
        auto bad = [&](const std::string& why) {
            if (error) *error = where + ": " + why + " (" + line + ")";
            return false;
        };
        Step s;
        s.where = where;
        s.text = line.substr(line.find_first_not_of(" \t"));
        // "... within N" gives the step its own frame limit.
        if (w.size() >= 3 && w[w.size() - 2] == "within") {
            double n = 0;
            if (!number(w.back(), n) || n < 1) return bad("within takes a number of frames");
            s.limit = uint64_t(n);
            w.resize(w.size() - 2);
        }
        const std::string& op = w[0];
        std::string why;
        if (op == "include") {
            if (w.size() != 2 || !plainName(w[1])) return bad("include takes the plain file name of a plan beside this one");
            if (depth >= kMaxIncludeDepth) return bad("plans include each other too deeply");
            std::ifstream f(folder / w[1], std::ios::binary);
            if (!f) return bad("the plan " + w[1] + " cannot be read");
            std::stringstream ss;
            ss << f.rdbuf();
            if (!parseFile(ss.str(), w[1], folder, depth + 1, out, error)) return false;
            continue;
        } else if (op == "tap") {
            double x = 0, y = 0;
            if (w.size() == 2 && w[1].size() >= 2 && w[1].front() == '"') {
                s.op = Op::Tap;
                s.label = unquote(w[1]);
                s.limit = s.limit ? s.limit : 900;
            } else if (w.size() == 3 && number(w[1], x) && number(w[2], y)) {
                s.op = Op::TapAt;
                s.point = Vec2(float(x), float(y));
            } else {
                return bad("tap takes \"Label\" or x y");
            }
        } else if (op == "press" || op == "release") {
            if (w.size() != 2 || Replay::keyFromName(w[1]) == Key::Unknown) return bad(op + " takes a key name");
            s.op = op == "press" ? Op::Press : Op::Release;
            s.key = Replay::keyFromName(w[1]);
        } else if (op == "walk") {
            if (w.size() < 4 || (w[1] != "left" && w[1] != "right") || w[2] != "until")
                return bad("expected 'walk left|right until CONDITION'");
            s.op = Op::Walk;
            s.dir = w[1] == "left" ? -1 : 1;
            if (!parseCond(w, 3, s.cond, why)) return bad(why);
            s.hasCond = true;
            s.limit = s.limit ? s.limit : 1800;
        } else if (op == "climb") {
            if (w.size() < 2 || (w[1] != "up" && w[1] != "down")) return bad("expected 'climb up|down [until CONDITION]'");
            s.op = Op::Climb;
            s.dir = w[1] == "up" ? -1 : 1;
            if (w.size() > 2) {
                if (w[2] != "until" || !parseCond(w, 3, s.cond, why)) return bad(why.empty() ? "expected 'until'" : why);
                s.hasCond = true;
            }
            s.limit = s.limit ? s.limit : 900;
        } else if (op == "jump") {
            if (w.size() > 2 || (w.size() == 2 && w[1] != "left" && w[1] != "right"))
                return bad("expected 'jump', 'jump left' or 'jump right'");
            s.op = Op::Jump;
            s.dir = w.size() == 1 ? 0 : w[1] == "left" ? -1 : 1;
            s.limit = s.limit ? s.limit : 240;
        } else if (op == "kick" || op == "throw") {
            if (w.size() != 1) return bad(op + " takes nothing");
            s.op = Op::Kick;  // a knife in hand flies with the kick
        } else if (op == "checkpoint") {
            double n = 3;
            if (w.size() > 2 || (w.size() == 2 && (!number(w[1], n) || n < 0 || n > 20)))
                return bad("checkpoint takes the number of tries again after a game over (3 if none)");
            s.op = Op::Checkpoint;
            s.frames = uint64_t(n);
        } else if (op == "enter") {
            if (w.size() != 1) return bad("enter takes nothing");
            s.op = Op::Enter;
            s.limit = s.limit ? s.limit : 600;
        } else if (op == "wait") {
            double n = 0;
            if (w.size() == 3 && w[1] == "frames" && number(w[2], n) && n >= 0) {
                s.op = Op::WaitFrames;
                s.frames = uint64_t(n);
            } else if (w.size() >= 3 && w[1] == "until") {
                s.op = Op::WaitUntil;
                if (!parseCond(w, 2, s.cond, why)) return bad(why);
                s.hasCond = true;
                s.limit = s.limit ? s.limit : 3600;
            } else {
                return bad("expected 'wait frames N' or 'wait until CONDITION'");
            }
        } else if (op == "expect") {
            s.op = Op::Expect;
            if (!parseCond(w, 1, s.cond, why)) return bad(why);
            s.hasCond = true;
        } else if (op == "goto") {
            s.op = Op::Goto;
            s.limit = s.limit ? s.limit : 5400;
            double c = 0, r = 0;
            using T = PlanRunner::Target;
            if (w.size() == 2 && w[1] == "brother") s.target = T::Brother;
            else if (w.size() == 2 && w[1] == "brothers") s.target = T::Brothers;
            else if (w.size() == 3 && w[1] == "item" && itemType(w[2]) >= 0) {
                s.target = T::Item;
                s.item = itemType(w[2]);
            }
            else if (w.size() == 2 && w[1] == "key") s.target = T::Key;
            else if (w.size() == 2 && (w[1] == "locks" || w[1] == "lock")) s.target = T::Locks;
            else if (w.size() == 2 && w[1] == "door") s.target = T::Door;
            else if (w.size() == 3 && w[1] == "skull" && w[2] == "door") s.target = T::SkullDoor;
            else if (w.size() == 5 && w[1] == "col" && w[3] == "row" && number(w[2], c) && number(w[4], r) && c >= 1 &&
                     r >= 1) {
                s.target = T::Cell;
                s.col = int(c);
                s.row = int(r);
            } else {
                return bad("goto takes brother, brothers, key, item KIND, locks, door, skull door or col C row R");
            }
        } else {
            return bad("unknown step '" + op + "'");
        }
        if (!s.limit) s.limit = 600;
        out.push_back(std::move(s));
    }
    return true;
}
}  // namespace

std::unique_ptr<PlanRunner> PlanRunner::parse(const std::string& text, const std::string& name, std::string* error) {
    auto r = std::unique_ptr<PlanRunner>(new PlanRunner());
    if (!parseFile(text, name, std::filesystem::path(name).parent_path(), 0, r->steps_, error)) return nullptr;
    return r;
}

std::unique_ptr<PlanRunner> PlanRunner::load(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = path + ": cannot be read";
        return nullptr;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    auto r = std::unique_ptr<PlanRunner>(new PlanRunner());
    const char* trace = std::getenv("TUMBLEKIN_PLAN_TRACE");
    r->trace_ = trace && *trace && std::string(trace) != "0";
    const std::filesystem::path p(path);
    if (!parseFile(ss.str(), p.filename().string(), p.parent_path(), 0, r->steps_, error)) return nullptr;
    return r;
}

// ---- input ----

void PlanRunner::down(Key k) {
    if (held_.count(k)) return;
    held_.insert(k);
    InputEvents::instance().dispatchKey(KeyEvent{k, true, false, 0});
}

void PlanRunner::up(Key k) {
    if (!held_.count(k)) return;
    held_.erase(k);
    InputEvents::instance().dispatchKey(KeyEvent{k, false, false, 0});
}

void PlanRunner::holdOnly(std::set<Key> keys) {
    std::vector<Key> drop;
    for (Key k : held_)
        if (!keys.count(k)) drop.push_back(k);
    for (Key k : drop) up(k);
    for (Key k : keys) down(k);
}

void PlanRunner::tapKey(Key k) {
    up(k);
    down(k);
    pendingUp_.push_back(k);
}

// ---- the world as the plan sees it ----

namespace {
Hero* hero() {
    GameLayer* g = gameLayer();
    return g ? g->getPlayer() : nullptr;
}

// The hero takes input: a level is on, not frozen, paused, over or being left.
bool heroCanAct() {
    GameLayer* g = gameLayer();
    Hero* h = g ? g->getPlayer() : nullptr;
    return h && !Utils::sharedUtils()->isFrozen && !h->getInDoor() && !g->getIsGameOver() && !g->getIsLeavingLevel() &&
           !Director::instance().isPaused();
}

PointIJ cellOf(const MapManager* m, Vec2 p) { return m->getIJForPosition(p); }
}  // namespace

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

void PlanRunner::fail(const Step& s, const std::string& why) {
    error_ = "plan " + s.where + ": " + s.text + ": " + why + "; " + whereIsHero();
}

bool PlanRunner::test(const Cond& c, std::string* why) {
    bool v = false;
    Hero* h = hero();
    Utils* u = Utils::sharedUtils();
    switch (c.kind) {
        case Cond::Standing:
            v = h && heroCanAct() && (h->status == MS_STAY || h->status == MS_STAY_STAIR);
            break;
        case Cond::HasKey: v = h && h->getIsKey(); break;
        case Cond::Frozen: v = u->isFrozen; break;
        case Cond::Playing: v = heroCanAct(); break;
        case Cond::Scene: v = sceneName() == c.what; break;
        case Cond::Level: v = u->levelFile == c.what; break;
        case Cond::Compare: {
            double q = 0;
            bool known = true;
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
                known = false;
                for (Node* n : sceneNodes())
                    if (dynamic_cast<Ment1*>(n) || dynamic_cast<Ment2*>(n) || dynamic_cast<Ghost*>(n)) {
                        double d = std::fabs(n->getPositionX() - h->getPositionX()) +
                                   std::fabs(n->getPositionY() - h->getPositionY());
                        if (d < best) {
                            best = d;
                            q = n->getPositionX();
                            known = true;
                        }
                    }
            }
            if (!known) {
                v = false;
                break;
            }
            v = c.op == "<" ? q < c.value : c.op == ">" ? q > c.value : c.op == "<=" ? q <= c.value
                : c.op == ">=" ? q >= c.value : std::fabs(q - c.value) < 1e-6;
            break;
        }
    }
    if (why && !(v != c.negate)) *why = "the condition does not hold";
    return v != c.negate;
}

// ---- running ----

void PlanRunner::resetStep() {
    phase_ = 0;
    counter_ = 0;
    stepStart_ = 0;
    tracked_ = nullptr;
    detour_ = nullptr;
    faced_ = nullptr;
}

bool PlanRunner::play(uint64_t frame) {
    frame_ = frame;
    for (Key k : pendingUp_) up(k);
    pendingUp_.clear();
    if (failed()) return false;
    // Nothing is held through a pause of the game: the controls forget what they held then.
    if (!heroCanAct() && !held_.empty()) {
        GameLayer* g = gameLayer();
        if (!g || Utils::sharedUtils()->isFrozen || (g->getPlayer() && g->getPlayer()->getInDoor()) ||
            g->getIsGameOver())
            releaseAll();
    }
    if (Hero* h = hero(); h && h->getLife()) lowestLife_ = std::min(lowestLife_, double(h->getLife()->getBatteryPower()));
    if (trace_ && !damageWatch_) {
        // What hurts the hero, for mending a plan.
        damageWatch_ = std::make_unique<Ref>();
        for (const char* m : {"MSG_SKULL_HERO_DAMAGE", "MSG_SPRINKLE_HERO_DAMAGE", "MSG_STONEFALL_HERO_DAMAGE",
                              "MSG_WATERFALL_HERO_DAMAGE", "MSG_SKULL_WEIGHT_DAMAGE", "MSG_MENT1_HERO_DAMAGE",
                              "MSG_BULLET_HERO_DAMAGE", "MSG_BAT_HERO_DAMAGE", "MSG_SMOKE_HERO_DAMAGE",
                              "MSG_SKELETON_HERO_DAMAGE", "MSG_BONE_HERO_DAMAGE", "MSG_GHOST_HERO_DAMAGE",
                              "MSG_FIRE_HERO_DAMAGE"}) {
            std::string name = m;
            NotificationCenter::instance().addObserver(damageWatch_.get(), [this, name](Ref* sender) {
                GameLayer* g = gameLayer();
                if (g && g->getDamageCooldown() <= 0 && sender)
                    std::fprintf(stderr, "plan trace: hurt by %s (%s) at frame %llu\n", name.c_str(), typeid(*sender).name(),
                                 static_cast<unsigned long long>(frame_));
            }, name);
        }
    }
    // For mending a plan: where the hero is, ten times a second.
    if (trace_ && frame % 6 == 0) std::fprintf(stderr, "plan trace: %s\n", whereIsHero().c_str());
    for (int guard = 0; guard < 64 && pc_ < steps_.size(); ++guard) {
        Step& s = steps_[pc_];
        if (phase_ == 0 && counter_ == 0 && stepStart_ == 0) stepStart_ = frame;
        if (GameLayer* g = gameLayer(); g && g->getIsGameOver()) {
            releaseAll();
            if (checkpoint_ == SIZE_MAX || (triesLeft_ <= 0 && retryPhase_ == 0)) {
                fail(s, "the hero was killed");
                return false;
            }
            // "Replay" on the game-over menu, then the steps after the checkpoint again.
            if (retryPhase_ == 0) {
                for (Node* n : sceneNodes())
                    if (auto* item = dynamic_cast<MenuItemLabel*>(n); item && item->getTag() == 8 && item->isEnabled()) {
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
                pc_ = checkpoint_ + 1;
                resetStep();
            }
            return true;
        }
        if (s.op != Op::WaitFrames && s.op != Op::Expect && s.op != Op::Press && s.op != Op::Release &&
            s.op != Op::Checkpoint && frame - stepStart_ > s.limit) {
            fail(s, "not done within " + std::to_string(s.limit) + " frames");
            releaseAll();
            return false;
        }
        Result r = run(s, frame);
        if (r == Result::Fail) {
            releaseAll();
            return false;
        }
        if (r == Result::Running) return true;
        ++pc_;
        resetStep();
    }
    if (pc_ < steps_.size()) return true;
    releaseAll();
    std::fprintf(stderr, "plan: done before frame %llu; the hero's life went down to %.0f at the lowest\n",
                 static_cast<unsigned long long>(frame), lowestLife_);
    return false;
}

PlanRunner::Result PlanRunner::run(Step& s, uint64_t frame) {
    Hero* h = hero();
    const bool movement = s.op == Op::Walk || s.op == Op::Climb || s.op == Op::Jump || s.op == Op::Kick ||
                          s.op == Op::Enter || s.op == Op::Goto;
    // Moves wait for the level to be played: the title, the door's announcement, a skull door.
    if (movement && phase_ == 0 && !heroCanAct()) return Result::Running;
    switch (s.op) {
        case Op::Checkpoint:
            checkpoint_ = pc_;
            triesLeft_ = int(s.frames);
            return Result::Done;
        case Op::Press: down(s.key); return Result::Done;
        case Op::Release: up(s.key); return Result::Done;
        case Op::Kick: tapKey(Key::X); lastKick_ = frame; return Result::Done;
        case Op::WaitFrames: return frame - stepStart_ >= s.frames ? Result::Done : Result::Running;
        case Op::WaitUntil: return test(s.cond) ? Result::Done : Result::Running;
        case Op::Expect:
            if (test(s.cond)) return Result::Done;
            fail(s, "not so");
            return Result::Fail;
        case Op::Tap:
        case Op::TapAt: {
            TouchDispatcher& touches = TouchDispatcher::instance();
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
                    auto* label = item ? dynamic_cast<LabelBMFont*>(item->getLabel()) : nullptr;
                    if (!label || label->getString() != s.label || !item->isEnabled() || !item->isVisible()) continue;
                    Size cs = item->getContentSize();
                    targetPoint_ = item->convertToWorldSpace(Vec2(cs.width / 2, cs.height / 2));
                    found = true;
                    break;
                }
                if (!found) return Result::Running;
            }
            touches.touchBegan(0, targetPoint_);
            phase_ = 1;
            return Result::Running;
        }
        case Op::Walk:
            if (test(s.cond)) {
                if (!h || !jumping(h->status)) {
                    releaseAll();
                    return Result::Done;
                }
                return Result::Running;  // let go only on the ground: a release mid-air ends the jump
            }
            if (heroCanAct()) holdOnly({dirKey(s.dir)});
            phase_ = 1;
            return Result::Running;
        case Op::Climb: {
            const Key k = s.dir < 0 ? Key::Up : Key::Down;
            if (!h) return Result::Running;
            if (s.hasCond && test(s.cond)) {
                releaseAll();
                return Result::Done;
            }
            if (phase_ == 0) {
                holdOnly({k});
                lastClimb_ = k;
                phase_ = 1;
                return Result::Running;
            }
            const bool climbing = h->status == MS_UP || h->status == MS_DOWN;
            if (phase_ == 1) {
                if (climbing) phase_ = 2;
                else if (++counter_ > 6) {
                    fail(s, "there is no ladder to climb here");
                    return Result::Fail;
                }
                return Result::Running;
            }
            if (!climbing && !s.hasCond) {
                releaseAll();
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
                if (s.dir) holdOnly({dirKey(s.dir)});
                else releaseAll();
                phase_ = 1;
                return Result::Running;
            }
            if (phase_ == 1) {
                const TMoveStatus want = s.dir < 0 ? MS_LEFT : s.dir > 0 ? MS_RIGHT : MS_STAY;
                if (h->status != want) {
                    if (++counter_ > 30) {
                        fail(s, "the hero is not walking that way to jump");
                        return Result::Fail;
                    }
                    return Result::Running;
                }
                tapKey(Key::Space);
                phase_ = 2;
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
            releaseAll();
            return Result::Done;
        }
        case Op::Enter: {
            if (phase_ == 0) {
                releaseAll();
                tapKey(Key::Up);
                tracked_ = gameLayer();
                phase_ = 1;
                return Result::Running;
            }
            GameLayer* g = gameLayer();
            if (g != tracked_) return Result::Done;  // a level door: the next scene is up
            if (phase_ == 1) {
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

// Where each monster was a frame ago, for which way and how fast it goes.
void PlanRunner::trackMonsters(const std::vector<Node*>& nodes) {
    std::map<const void*, Vec2> now;
    for (Node* n : nodes)
        if (dynamic_cast<Skull*>(n) || dynamic_cast<Frog*>(n) || dynamic_cast<Scorp*>(n) || dynamic_cast<Skeleton*>(n) ||
            dynamic_cast<Bat*>(n) || dynamic_cast<Bone*>(n) || dynamic_cast<Bullet*>(n) || dynamic_cast<Ghost*>(n) ||
            dynamic_cast<Ment1*>(n) || dynamic_cast<Ment2*>(n))
            now[n] = n->getPosition();
    previous_ = frame_ == trackedFrame_ + 1 ? std::move(current_) : std::map<const void*, Vec2>();
    current_ = std::move(now);
    trackedFrame_ = frame_;
}

Vec2 PlanRunner::velocity(const Node* n) const {
    auto was = previous_.find(n);
    return was == previous_.end() ? Vec2() : n->getPosition() - was->second;
}

// A bat, a ghost or a guard close by is faced and kicked, the kick timed for where it will be
// when the kick lands; they come after the hero, so walking on only brings them along.
bool PlanRunner::fightBat(Hero* h, const std::vector<Node*>& nodes) {
    const TMoveStatus st = h->status;
    if (!(st == MS_STAY || st == MS_LEFT || st == MS_RIGHT) || h->getIsOnStair()) return false;
    if (frame_ < batsIgnoredUntil_) return false;
    if (frame_ < kickUntil_) {
        releaseAll();
        return true;
    }
    const Utils* u = Utils::sharedUtils();
    Node* bat = nullptr;
    float best = 120.f;
    for (Node* n : nodes) {
        if (!(dynamic_cast<Bat*>(n) || dynamic_cast<Ghost*>(n) || dynamic_cast<Ment1*>(n) || dynamic_cast<Ment2*>(n)) ||
            !n->isVisible())
            continue;
        const Vec2 p = n->getPosition();
        if (p.x < u->roomLeft || p.x > u->roomRight || p.y < u->roomBottom || p.y > u->roomTop) continue;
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
        if (held_.empty()) tapKey(dirKey(int(side)));
        else releaseAll();
        return true;
    }
    releaseAll();
    // Its flight turns too often to foresee: close by, it gets one kick after another.
    const Vec2 at = bat->getPosition() + velocity(bat) * 8.f;
    const Vec2 strike(h->getPositionX() + face * h->getContentSize().width / 2, h->getPositionY() + 1.5f);
    const Size bs = bat->getContentSize();
    if (st == MS_STAY && std::fabs(strike.x - at.x) < bs.width && std::fabs(strike.y - at.y) < bs.height) {
        tapKey(Key::X);
        kickUntil_ = frame_ + 20;
        lastKick_ = frame_;
    }
    return true;
}

// A bone or a bullet flying at the hero is jumped over, as it is about to reach him.
bool PlanRunner::dodge(Hero* h, const std::vector<Node*>& nodes) {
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
            releaseAll();
            return true;
        }
        if (t <= 12.f) {
            releaseAll();
            tapKey(Key::Space);
        }
        return true;
    }
    return false;
}

// A monster on the way is met standing: he waits for one coming at him and kicks so that the
// kick lands as it reaches his foot, and walks up to one standing or walking away.
bool PlanRunner::faceMonster(Hero* h, int dir, const std::vector<Node*>& nodes) {
    const TMoveStatus st = h->status;
    if (!(st == MS_STAY || st == MS_LEFT || st == MS_RIGHT)) return false;
    if (frame_ < kickUntil_) {
        releaseAll();
        return true;
    }
    const float front = h->getPositionX() + float(dir) * h->getContentSize().width / 2;
    const Utils* u = Utils::sharedUtils();
    Node* threat = nullptr;
    float gap = 0, closing = 0;
    for (Node* n : nodes) {
        if (!(dynamic_cast<Skull*>(n) || dynamic_cast<Frog*>(n) || dynamic_cast<Scorp*>(n) || dynamic_cast<Skeleton*>(n) ||
              dynamic_cast<Bat*>(n)) ||
            !n->isVisible() || std::fabs(n->getPositionY() - h->getPositionY()) > 35.f)
            continue;
        // Monsters of other rooms sleep: a kick does nothing to them, and they wake as he comes in.
        if (n->getPositionX() < u->roomLeft || n->getPositionX() > u->roomRight || n->getPositionY() < u->roomBottom ||
            n->getPositionY() > u->roomTop)
            continue;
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
        releaseAll();
        if (gap - closing * 16.f <= -2.f && st == MS_STAY) {
            tapKey(Key::X);
            kickUntil_ = frame_ + 20;
            lastKick_ = frame_;
        }
        return true;
    }
    if (gap <= 1.f) {
        releaseAll();
        if (st == MS_STAY) {
            tapKey(Key::X);
            kickUntil_ = frame_ + 20;
            lastKick_ = frame_;
        }
        return true;
    }
    return false;
}

// Holds a direction; a hero stopped by something in his way (he then lets go by himself) is
// pressed on again, as a player would.
void PlanRunner::walkOn(Hero* h, int dir) {
    const Key k = dirKey(dir);
    if (held_.count(k) && held_.size() == 1 && h->status == MS_STAY) {
        if (++stalled_ > 2) {
            stalled_ = 0;
            up(k);
            return;
        }
    }
    holdOnly({k});
}

// A weight on the way is passed under only while it rises with room to spare: it drops from the
// top of its shaft at once, and kills whoever is under it.
bool PlanRunner::weightLetsPass(Hero* h, int dir, const std::vector<Node*>& nodes) {
    const Rect hr = h->getRect();
    const float heroTop = hr.getMaxY();
    GameLayer* g = gameLayer();
    MapManager* m = g->getMapManager();
    for (Node* n : nodes) {
        auto* w = dynamic_cast<Weight*>(n);
        if (!w) continue;
        const Rect wr = w->getRect();
        // Only a shaft across the way ahead, over the hero's floor, counts.
        const float nearEdge = dir > 0 ? wr.getMinX() - hr.getMaxX() : hr.getMinX() - wr.getMaxX();
        const float farEdge = dir > 0 ? wr.getMaxX() - hr.getMinX() : hr.getMaxX() - wr.getMinX();
        if (farEdge < 0 || nearEdge > 40) continue;
        if (wr.getMaxY() < hr.getMinY() || wr.getMinY() > hr.getMaxY() + 140) continue;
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
        if (nearEdge < 4) holdOnly({dirKey(-dir)});
        else releaseAll();
        return false;
    }
    return true;
}

// Walks the hero to a place over the moves he has: walking, falling, jumping a one-cell gap,
// ladders and skull doors; the way is found again whenever he stands somewhere new, so a push
// or a slip only changes the way, not the plan.
PlanRunner::Result PlanRunner::runGoto(Step& s) {
    GameLayer* g = gameLayer();
    Hero* h = g ? g->getPlayer() : nullptr;
    if (!h || !heroCanAct()) return Result::Running;
    MapManager* m = g->getMapManager();
    static Grid grid;
    static std::string gridLevel;
    if (grid.map != m || gridLevel != Utils::sharedUtils()->levelFile) {
        grid.build(m);
        gridLevel = Utils::sharedUtils()->levelFile;
    }
    std::fill(grid.hot.begin(), grid.hot.end(), 0);
    std::fill(grid.heavy.begin(), grid.heavy.end(), 0);
    const std::vector<Node*> nodes = sceneNodes();
    for (Node* n : nodes)
        if (auto* w = dynamic_cast<Weight*>(n)) {
            PointIJ ij = cellOf(m, w->getPosition());
            int j = grid.settle(ij.i, ij.j);
            if (j >= 0) grid.heavy[size_t(j * grid.W + ij.i)] = 1;
        }
    for (Node* n : nodes)
        if (dynamic_cast<Fire*>(n)) {
            PointIJ ij = cellOf(m, n->getPosition());
            if (ij.i >= 0 && ij.j >= 0 && ij.i < grid.W && ij.j < grid.H) grid.hot[size_t(ij.j * grid.W + ij.i)] = 1;
        }
    const int W = grid.W, H = grid.H;
    auto id = [W](int i, int j) { return j * W + i; };

    // Skull doors: where each is entered and where it lets the hero out.
    struct Door {
        int from, to;
        float x;
    };
    std::vector<Door> doors;
    for (Node* n : nodes)
        if (auto* d = dynamic_cast<SkullDoor*>(n)) {
            PointIJ a = cellOf(m, d->getPosition());
            if (!grid.holds(a.i, a.j)) a.j += 1;
            PointIJ b = d->getToTile();
            int bj = grid.settle(b.i, b.j);
            if (grid.holds(a.i, a.j) && bj >= 0) doors.push_back({id(a.i, a.j), id(b.i, bj), d->getPositionX()});
        }

    // The goal: a cell, and the exact x to stop at; or done already.
    int goal = -1;
    float goalX = 0;
    auto settleAt = [&](Vec2 p) {
        PointIJ ij = cellOf(m, p);
        int j = grid.settle(ij.i, ij.j);
        return j < 0 ? -1 : id(ij.i, j);
    };
    const PointIJ here = cellOf(m, h->getPosition());
    const int start = grid.holds(here.i, here.j) ? id(here.i, here.j) : -1;

    // Ways out of a cell.
    auto edges = [&](int c, std::vector<Edge>& out) {
        out.clear();
        const int i = c % W, j = c / W;
        const bool onStair = grid.stair(i, j);
        const bool bottom = grid.solid(i, j + 1);
        for (int d : {-1, 1}) {
            if (grid.open(i + d, j) && (!onStair || bottom || grid.holds(i + d, j))) {
                int tj = grid.settle(i + d, j);
                if (tj >= 0) out.push_back({id(i + d, tj), Move::Walk, d, 1 + (tj - j) + (grid.underWeight(i + d, tj) ? 200 : 0)});
            }
            // Over a gap, a pool or a fire, with room above for the arc.
            const bool gap = grid.water(i + d, j) || grid.burns(i + d, j) || (grid.open(i + d, j) && !grid.holds(i + d, j));
            bool free = !onStair && bottom && gap && grid.holds(i + 2 * d, j) && grid.solid(i + 2 * d, j + 1) &&
                        !grid.burns(i + 2 * d, j);
            for (int k = 0; k <= 2 && free; ++k)
                free = !grid.solid(i + k * d, j) && !grid.solid(i + k * d, j - 1) && !grid.solid(i + k * d, j - 2);
            if (free) out.push_back({id(i + 2 * d, j), Move::Jump, d, 4});
        }
        // Out of a pit one cell deep (a fire's, say): a running jump from its floor lands him on the rim.
        if (!onStair && bottom && grid.solid(i - 1, j) && grid.solid(i + 1, j) && grid.open(i, j - 1) &&
            grid.open(i, j - 2))
            for (int d : {-1, 1})
                if (grid.holds(i + d, j - 1) && grid.solid(i + d, j) && !grid.solid(i + d, j - 2))
                    out.push_back({id(i + d, j - 1), Move::Jump, d, 6});
        if (onStair && grid.open(i, j - 1)) out.push_back({id(i, j - 1), Move::Up, 0, 1});
        if (grid.stair(i, j + 1)) out.push_back({id(i, j + 1), Move::Down, 0, 1});
        for (const Door& d : doors)
            if (d.from == c) out.push_back({d.to, Move::Door, 0, 8, d.x});
    };
    // Cheapest ways from the hero's cell, counted again only when he stands somewhere new or a
    // fire or a weight has moved.
    static std::vector<int> dist, prev;
    static std::vector<Edge> via;
    static int cachedStart = -2;
    static const void* cachedMap = nullptr;
    static size_t cachedSig = 0;
    size_t sig = doors.size();
    for (size_t k = 0; k < grid.hot.size(); ++k)
        if (grid.hot[k] || grid.heavy[k]) sig = sig * 131 + k * 2 + grid.hot[k];
    const bool fresh = start != cachedStart || cachedMap != m || sig != cachedSig || dist.size() != size_t(W * H);
    if (fresh) {
        cachedStart = start;
        cachedMap = m;
        cachedSig = sig;
        dist.assign(size_t(W * H), INT_MAX);
        prev.assign(size_t(W * H), -1);
        via.assign(size_t(W * H), Edge{-1, Move::Walk, 0, 0});
    }
    if (fresh && start >= 0) {
        using QE = std::pair<int, int>;
        std::priority_queue<QE, std::vector<QE>, std::greater<QE>> q;
        dist[size_t(start)] = 0;
        q.push({0, start});
        std::vector<Edge> es;
        while (!q.empty()) {
            auto [dc, c] = q.top();
            q.pop();
            if (dc > dist[size_t(c)]) continue;
            edges(c, es);
            for (const Edge& e : es) {
                int nd = dc + e.cost;
                if (nd < dist[size_t(e.to)]) {
                    dist[size_t(e.to)] = nd;
                    prev[size_t(e.to)] = c;
                    via[size_t(e.to)] = e;
                    q.push({nd, e.to});
                }
            }
        }
    }

    // Low on life, he goes for a clover or a potion on the way first, if one is near.
    bool detour = false;
    if (detour_) {
        for (Node* n : nodes)
            if (n == detour_) {
                goal = settleAt(n->getPosition());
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
            if (!it || !it->isVisible() || !it->getParent() || (it->getType() != IT_KLEVER && it->getType() != IT_POISON))
                continue;
            int c = settleAt(it->getPosition());
            if (c >= 0 && dist[size_t(c)] < bestDist) {
                bestDist = dist[size_t(c)];
                detour_ = it;
                goal = c;
                goalX = it->getPositionX();
                detour = true;
            }
        }
    }
    // Choose (at the start) or follow the target.
    if (detour) {
        // the way to the clover is set
    } else if (s.target == Target::Cell) {
        goal = id(s.col - 1, s.row - 1);
        goalX = float((s.col - 1) * 45 + 22.5);
        if (s.col > W || s.row > H || !grid.holds(s.col - 1, s.row - 1)) {
            fail(s, "column " + std::to_string(s.col) + ", row " + std::to_string(s.row) + " is no place to stand");
            return Result::Fail;
        }
    } else {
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
                fits = it && it->isVisible() && it->getParent() && it->getType() == want;
            } else if (s.target == Target::Locks) {
                fits = dynamic_cast<Lock*>(n) != nullptr;
            } else if (s.target == Target::Door) {
                fits = dynamic_cast<LevelDoor*>(n) != nullptr;
            } else if (s.target == Target::SkullDoor) {
                fits = dynamic_cast<SkullDoor*>(n) != nullptr;
            }
            if (!fits) continue;
            if (n == tracked_) {
                trackedAlive = true;
                best = n;
                break;
            }
            if (!first) continue;
            int c = settleAt(n->getPosition());
            if (c >= 0 && dist[size_t(c)] < bestDist) {
                bestDist = dist[size_t(c)];
                best = n;
            }
        }
        if (!first && !trackedAlive) {
            // Picked up, or the lock opened; "brothers" goes on to the next until all seven are found.
            if (jumping(h->status)) return Result::Running;
            if (s.target == Target::Brothers && Utils::sharedUtils()->brothersFound < 7) {
                tracked_ = nullptr;
                counter_ = 0;
                return Result::Running;
            }
            releaseAll();
            return Result::Done;
        }
        if (first && s.target == Target::Brothers && Utils::sharedUtils()->brothersFound >= 7) {
            releaseAll();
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
            if (!best && s.target == Target::Item && (s.item == IT_KLEVER || s.item == IT_POISON)) {
                releaseAll();  // taken already on the way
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
        goal = settleAt(best->getPosition());
        goalX = best->getPositionX();
        if (goal < 0) {
            fail(s, "the target stands nowhere the hero can");
            return Result::Fail;
        }
    }

    const TMoveStatus st = h->status;
    trackMonsters(nodes);
    if (jumping(st)) return Result::Running;  // keep the keys as they are until he lands
    if (dodge(h, nodes) || fightBat(h, nodes)) return Result::Running;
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
        if (std::fabs(dx) <= (doors ? 4.f : 2.f) || (!detour && s.target == Target::Cell && std::fabs(dx) <= 10.f)) {
            if (doors || (!detour && s.target == Target::Cell)) {
                releaseAll();
                return Result::Done;
            }
            // On the spot: the pick-up or the lock answers on its own. A clover or a potion
            // stays where it is for a hero in full health: then there is nothing to do.
            releaseAll();
            if (!detour && s.target == Target::Item && (s.item == IT_KLEVER || s.item == IT_POISON) && counter_ > 10)
                return Result::Done;
            if (++counter_ > 90) {
                fail(s, "at the target, but nothing happened");
                return Result::Fail;
            }
            return Result::Running;
        }
        walkOn(h, dx < 0 ? -1 : 1);
        return Result::Running;
    }
    if (dist[size_t(goal)] == INT_MAX) {
        fail(s, "no way there from here");
        return Result::Fail;
    }
    // The first move of the way.
    int c = goal;
    while (prev[size_t(c)] != start) c = prev[size_t(c)];
    const Edge e = via[size_t(c)];
    const bool climbing = st == MS_UP || st == MS_DOWN;
    switch (e.move) {
        case Move::Walk:
        case Move::Jump: {
            // A ladder is left only at its ends: finish the climb first.
            if (climbing || st == MS_STAY_STAIR) {
                if (climbing) return Result::Running;
                holdOnly({lastClimb_});
                return Result::Running;
            }
            if (!weightLetsPass(h, e.dir, nodes)) return Result::Running;
            if (e.move == Move::Walk && faceMonster(h, e.dir, nodes)) return Result::Running;
            if (e.move == Move::Jump) {
                // The jump is taken walking: from a standstill at the edge he steps back first.
                const float cx = float(here.i * 45 + 22.5);
                const TMoveStatus walking = e.dir < 0 ? MS_LEFT : MS_RIGHT;
                if (backoff_ > 0) {
                    --backoff_;
                    holdOnly({dirKey(-e.dir)});
                    return Result::Running;
                }
                holdOnly({dirKey(e.dir)});
                if (st == walking && (h->getPositionX() - cx) * float(e.dir) >= -12.f) tapKey(Key::Space);
                if (st != walking && ++stalled_ > 2) {
                    stalled_ = 0;
                    backoff_ = 12;
                }
                return Result::Running;
            }
            walkOn(h, e.dir);
            return Result::Running;
        }
        case Move::Up:
        case Move::Down: {
            const Key k = e.move == Move::Up ? Key::Up : Key::Down;
            if (climbing && lastClimb_ != k) {
                // Turning round on a ladder: let go first.
                releaseAll();
                return Result::Running;
            }
            holdOnly({k});
            lastClimb_ = k;
            return Result::Running;
        }
        case Move::Door: {
            const float dx = e.x - h->getPositionX();
            if (std::fabs(dx) > 10.f) {
                holdOnly({dirKey(dx < 0 ? -1 : 1)});
                return Result::Running;
            }
            releaseAll();
            tapKey(Key::Up);
            return Result::Running;
        }
    }
    return Result::Running;
}
