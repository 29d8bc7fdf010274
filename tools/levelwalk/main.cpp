// levelwalk: walks a level with the real hero, headless, to find what a player can reach.
//
//   levelwalk ASSET_ROOT LEVEL.tmx...
//
// From the spawn point it tries every move the controls give from every place the hero comes to
// rest: a step left or right, jumps left and right (straight away or after a run-up, holding the
// direction or letting go in the air), a jump on the spot, a climb up or down, and up at a skull
// door. Each try is the game's own hero on the game's own map, stepped at 1/60 s, so what counts
// as reachable cannot drift from the rules the player lives by. Every brother, key, lock and the
// level door must be touched by some try; there must be keys enough for the locks. Prison doors
// and weights do not block here: the locks and the keys stand for the doors.
//
// Exit status 0 when every level passes; each fault is printed on its own line.

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "hero/Hero.h"
#include "items/Item.h"
#include "items/LevelDoor.h"
#include "items/Lock.h"
#include "items/PristonDoor.h"
#include "items/SkullDoor.h"
#include "scene/LevelPopulation.h"
#include "shell/Utils.h"
#include "world/MapManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Director.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Notifications.h"
#include "engine/core/Settings.h"
#include "engine/platform/HeadlessApp.h"
#include "engine/tilemap/TmxMap.h"

using namespace eng;

namespace {

constexpr float kCell = 45.f;

struct Target {
    std::string what;
    Rect rect;                   // touched by the hero's rectangle: reached
    Vec2 at;                     // where it stands, for the message
    const void* door = nullptr;  // a lock's prison door
    bool reached = false;
};

void post(const char* name) { NotificationCenter::instance().post(name, nullptr); }

// The level's map with the hero and the skull doors, nothing else. Each try starts a fresh hero
// (and fresh doors, which hold him) on the same map.
class Walk {
public:
    Walk(HeadlessApp& app, const std::string& level) : app_(app), level_(level) {}
    ~Walk() {
        clearTry();
        NotificationCenter::instance().removeAll();
        Director::instance().end();
        Utils::sharedUtils()->purgeMem();
    }

    // The things to reach, read from the real actors of a throwaway copy of the level.
    bool targets(std::vector<Target>* out, int* keys, std::string* error) {
        Layer* layer = stage(error);
        if (!layer) return false;
        Hero* hero = Hero::create(layer, 0, 0, map_);
        if (!hero) {
            *error = "the hero cannot be made";
            return false;
        }
        LevelPopulation::items(layer, map_, hero);
        LevelPopulation::pristonDoors(layer, map_, hero);
        LevelPopulation::levelDoors(layer, map_, hero);
        LevelPopulation::skullDoors(layer, map_, hero);
        *keys = 0;
        visitActors(layer, [&](Node* n) {
            if (auto* item = dynamic_cast<Item*>(n)) {
                if (item->getType() == IT_BROTHER) out->push_back({"a brother", item->getRect(), item->getPosition()});
                if (item->getType() == IT_KEY) {
                    out->push_back({"a key", item->getRect(), item->getPosition()});
                    ++*keys;
                }
            } else if (auto* lock = dynamic_cast<Lock*>(n)) {
                out->push_back({"a lock", lock->getRect(), lock->getPosition(), lock->getDoor()});
            } else if (auto* door = dynamic_cast<LevelDoor*>(n)) {
                out->push_back({"the level door", door->getEntranceArea(), door->getPosition()});
            } else if (auto* skull = dynamic_cast<SkullDoor*>(n)) {
                const Rect b = skull->getBoundingBox();
                skullDoors_.push_back(Rect(b.origin.x - 20, b.origin.y - 10, b.size.width + 40, b.size.height + 20));
            }
        });
        return true;
    }

    // The world the tries run in; false with `error` set when the level cannot be read.
    bool open(std::string* error) { return (layer_ = stage(error)) != nullptr; }

    // Where the hero comes to rest at the start, or false when he never does.
    bool spawn(Vec2* at) {
        newTry(map_->getHeroMapPos(), true);
        if (!hero_ || !settle([](const Rect&) {})) return false;
        *at = hero_->getPosition();
        return true;
    }

    struct Move {
        int dir = 0;       // -1 left (or up), +1 right (or down)
        int kind = 0;      // 0 step, 1 jump, 2 jump on the spot, 3 climb, 4 door
        int runUp = 0;     // frames of walking before the jump
        bool hold = true;  // keeps the direction held in the air
    };

    // Puts the hero at rest at `from`, makes the move, and says where he comes to rest; every
    // frame's rectangle goes to `touch`. False when he does not come to rest on the map, dry.
    template <class Touch>
    bool tryMove(Vec2 from, const Move& mv, Vec2* to, Touch&& touch) {
        newTry(from, false);
        if (!hero_ || !settle([](const Rect&) {}) || hero_->getPosition().distance(from) > 1) return false;
        const char* side = mv.dir < 0 ? "MSG_PRESS_LEFT" : "MSG_PRESS_RIGHT";
        const char* unside = mv.dir < 0 ? "MSG_UNPRESS_LEFT" : "MSG_UNPRESS_RIGHT";
        auto frame = [&] {
            step();
            touch(hero_->getRect());
        };
        switch (mv.kind) {
            case 0:  // a cell's walk
                post(side);
                for (int i = 0; i < 60 && std::fabs(hero_->getPositionX() - from.x) < kCell; ++i) frame();
                post(unside);
                break;
            case 1:
                post(side);
                for (int i = 0; i < std::max(1, mv.runUp); ++i) frame();
                post("MSG_PRESS_JUMP");
                frame();
                if (!mv.hold) {
                    frame();
                    post(unside);
                }
                for (int i = 0; i < 120 && !landed(); ++i) frame();
                post(unside);
                break;
            case 2:
                post("MSG_PRESS_JUMP");
                frame();
                for (int i = 0; i < 120 && !landed(); ++i) frame();
                break;
            case 3: {
                const char* press = mv.dir < 0 ? "MSG_PRESS_UP" : "MSG_PRESS_DOWN";
                const char* unpress = mv.dir < 0 ? "MSG_UNPRESS_UP" : "MSG_UNPRESS_DOWN";
                post(press);
                for (int i = 0; i < 60 && std::fabs(hero_->getPositionY() - from.y) < kCell; ++i) frame();
                post(unpress);
                break;
            }
            case 4:
                for (int i = 0; i < 40; ++i) frame();  // the door opens as he comes near
                post("MSG_PRESS_UP");
                frame();
                post("MSG_UNPRESS_UP");
                for (int i = 0; i < 240 && (hero_->getInDoor() || !resting()); ++i) frame();
                break;
        }
        if (!settle(touch)) return false;
        *to = hero_->getPosition();
        return onMap(*to) && !map_->is(*to, MO_SEA);
    }

    bool nearSkullDoor(Vec2 p) const {
        for (const Rect& r : skullDoors_)
            if (r.containsPoint(p)) return true;
        return false;
    }
    int rows() const { return int(mapH_ / kCell); }

private:
    Layer* stage(std::string* error) {
        clearTry();
        NotificationCenter::instance().removeAll();
        Utils* u = Utils::sharedUtils();
        u->purgeMem();
        u->isFrozen = false;
        Scene* scene = Scene::create();
        Director::instance().runWithScene(scene);
        Layer* layer = Layer::create();
        scene->addChild(layer);
        map_ = MapManager::create();
        if (!map_ || !map_->loadLevel(level_) || !map_->getTileMap()) {
            *error = "the level cannot be read";
            return nullptr;
        }
        layer->addChild(map_, -10);
        map_->setVisible(false);  // nobody looks: the tiles need not be drawn
        const Size tiles = map_->getTileMap()->getMapSize();
        mapW_ = tiles.width * kCell;
        mapH_ = tiles.height * kCell;
        // The whole level is the room: nothing here changes rooms.
        u->roomLeft = 0, u->roomRight = mapW_, u->roomBottom = 0, u->roomTop = mapH_;
        step();  // the new scene takes the stage
        return layer;
    }

    void clearTry() {
        for (Node* n : doors_) n->removeFromParent(true);
        doors_.clear();
        if (hero_) hero_->removeFromParent(true);
        hero_ = nullptr;
    }

    // `corner`: placed as the level places him at the spawn point, by his lower-left corner.
    void newTry(Vec2 at, bool corner) {
        clearTry();
        hero_ = Hero::create(layer_, 0, 0, map_);
        if (!hero_) return;
        const Size hs = hero_->getContentSize();
        hero_->setPosition(corner ? at + Vec2(hs.width / 2, hs.height / 2) : at);
        LevelPopulation::skullDoors(layer_, map_, hero_);
        visitActors(layer_, [&](Node* n) {
            if (dynamic_cast<SkullDoor*>(n)) doors_.push_back(n);
        });
    }

    template <class F>
    void visitActors(Node* n, F&& f) {
        for (Node* c : n->getChildren()) {
            f(c);
            visitActors(c, f);
        }
    }

    void step() { app_.step(); }
    // Steps until he has stood still for a few frames: a frame of standing at the top of a jump
    // is no place to start from.
    template <class Touch>
    bool settle(Touch&& touch) {
        int still = 0;
        Vec2 last = hero_ ? hero_->getPosition() : Vec2();
        for (int i = 0; i < 300 && still < 4; ++i) {
            step();
            touch(hero_->getRect());
            const Vec2 now = hero_->getPosition();
            still = resting() && now == last ? still + 1 : 0;
            last = now;
        }
        return still >= 4;
    }
    bool resting() const {
        return hero_ && !hero_->getInDoor() && (hero_->status == MS_STAY || hero_->status == MS_STAY_STAIR);
    }
    bool landed() const {
        return hero_ && hero_->status != MS_JUMP && hero_->status != MS_JUMP_LEFT && hero_->status != MS_JUMP_RIGHT;
    }
    bool onMap(Vec2 p) const { return p.x >= 0 && p.y >= 0 && p.x < mapW_ && p.y < mapH_; }

    HeadlessApp& app_;
    std::string level_;
    Layer* layer_ = nullptr;
    MapManager* map_ = nullptr;
    Hero* hero_ = nullptr;
    std::vector<Node*> doors_;
    float mapW_ = 0, mapH_ = 0;
    std::vector<Rect> skullDoors_;
};

// A resting place, by the cell of the hero's centre.
std::pair<int, int> cellOf(Vec2 p) { return {int(std::floor(p.x / kCell)), int(std::floor(p.y / kCell))}; }

int walkLevel(HeadlessApp& app, const std::string& level) {
    int faults = 0;
    auto fault = [&](const std::string& why) {
        ++faults;
        std::fprintf(stderr, "levelwalk: %s: %s\n", level.c_str(), why.c_str());
    };
    Walk walk(app, level);
    std::string error;
    int keys = 0;
    std::vector<Target> targets;
    if (!walk.targets(&targets, &keys, &error) || !walk.open(&error)) {
        fault(error);
        return faults;
    }
    Vec2 start;
    if (!walk.spawn(&start)) {
        fault("the hero cannot stand at the spawn point");
        return faults;
    }

    std::vector<Walk::Move> moves;
    for (int d : {-1, 1}) {
        moves.push_back({d, 0});
        for (int run : {1, 14})
            for (bool hold : {true, false}) moves.push_back({d, 1, run, hold});
        moves.push_back({d, 3});
    }
    moves.push_back({0, 2});

    auto touch = [&](const Rect& r) {
        for (Target& t : targets)
            if (!t.reached && r.intersectsRect(t.rect)) t.reached = true;
    };
    std::map<std::pair<int, int>, Vec2> seen;
    std::vector<Vec2> todo{start};
    seen[cellOf(start)] = start;
    int tries = 0;
    while (!todo.empty()) {
        const Vec2 at = todo.back();
        todo.pop_back();
        std::vector<Walk::Move> here = moves;
        if (walk.nearSkullDoor(at)) here.push_back({0, 4});
        for (const Walk::Move& mv : here) {
            Vec2 to;
            ++tries;
            if (!walk.tryMove(at, mv, &to, touch)) continue;
            if (seen.emplace(cellOf(to), to).second) todo.push_back(to);
        }
    }

    int locks = 0;
    for (const Target& t : targets) {
        if (t.door) ++locks;
        if (!t.reached) {
            const auto [c, r] = cellOf(t.at);
            fault(t.what + " at column " + std::to_string(c + 1) + ", row " + std::to_string(int(walk.rows()) - r) +
                  " cannot be reached from the spawn point");
        }
    }
    if (keys < locks) fault(std::to_string(locks) + " locks but keys for " + std::to_string(keys));
    if (std::getenv("LEVELWALK_PLACES"))
        for (const auto& [cell, p] : seen)
            std::printf("  rests at column %d, row %d\n", cell.first + 1, walk.rows() - cell.second);
    std::printf("levelwalk: %s: %zu resting places, %d tries, %zu targets\n", level.c_str(), seen.size(), tries,
                targets.size());
    return faults;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: levelwalk ASSET_ROOT LEVEL.tmx...\n");
        return 2;
    }
    setLogLevel(LogLevel::Error);
    // The walk never plays a sound nor keeps a setting: both go nowhere.
    AudioEngine::instance().useBackend(std::make_unique<NullAudioBackend>());
    char dir[] = "/tmp/levelwalk-XXXXXX";
    if (!::mkdtemp(dir)) return 2;
    SettingsStore::instance().setFilePath(std::string(dir) + "/settings.txt");
    HeadlessApp app;
    if (!Files::instance().setRoot(argv[1])) {
        std::fprintf(stderr, "levelwalk: no resource root at %s\n", argv[1]);
        return 2;
    }
    Utils::sharedUtils();
    int faults = 0;
    for (int i = 2; i < argc; ++i) faults += walkLevel(app, argv[i]);
    std::filesystem::remove_all(dir);
    return faults == 0 ? 0 : 1;
}
