#pragma once
// A level played by the real game layer over the built resource root: a shipped level as it is,
// or a small one written in the level source format and compiled here by the level compiler. So
// a fixture has the shipped levels' shape (floors three cells apart, two cells of headroom under
// the map's top and under a double floor, ladders, real neighbours) with the real art, HUD and
// game-over screen, instead of open sky.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "hero/Hero.h"
#include "hud/TAMainHUD.h"
#include "scene/GameLayer.h"
#include "shell/TAGameData.h"
#include "shell/Utils.h"
#include "support/TempDir.h"
#include "world/MapManager.h"
#include "engine/core/Director.h"
#include "engine/core/Files.h"
#include "engine/core/Notifications.h"
#include "engine/core/Random.h"
#include "engine/platform/HeadlessApp.h"

namespace played {

// The rows of a compiled fixture, counted from 0 at the top of its map as the level source is.
inline constexpr float kCell = 45;

struct PlayedLevel : ::testing::Test {
    eng::HeadlessApp app;
    std::unique_ptr<test::TempDir> root;  // a copy of the resource root, for a compiled level

    void SetUp() override {
        ASSERT_TRUE(eng::Files::instance().setRoot(TUMBLEKIN_ASSET_DIR));
        Utils* u = Utils::sharedUtils();
        u->purgeMem();
        u->isFrozen = false;
        eng::seedRandom(1);
    }
    void TearDown() override {
        eng::Director::instance().resume();
        eng::Director::instance().runWithScene(eng::Scene::create());
        app.step();
        eng::NotificationCenter::instance().removeAll();
        Utils* u = Utils::sharedUtils();
        u->isFrozen = false;
        u->isImmortal = false;
        TAGameData::sharedGameData()->setImmortality(false);
        u->purgeMem();
    }

    // Compiles a level source into Tiles/45/<name>.tmx of a copy of the resource root, which
    // becomes the root the game reads.
    void compile(const std::string& name, const std::string& source) {
        root = std::make_unique<test::TempDir>("played");
        root->copy(TUMBLEKIN_ASSET_DIR, "");
        const std::filesystem::path src = root->write(name + ".level", source);
        const std::string cmd = std::string("'") + TUMBLEKIN_LEVELC + "' '" + src.string() + "' '" +
                                (*root / "Tiles/45").string() + "' '" +
                                (*root / "Tiles/45" / (name + ".tmx")).string() + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        ASSERT_TRUE(eng::Files::instance().setRoot(root->string()));
    }

    // Starts the level and runs its 3.7 s intro: the hero stands at the spawn point.
    GameLayer* play(const std::string& file) {
        Utils::sharedUtils()->goToLevel(file);
        app.step();
        app.stepFrames(222);
        return game();
    }
    GameLayer* game() const { return shell::sceneLayer<GameLayer>(); }
    Hero* hero() const { return game() ? game()->getPlayer() : nullptr; }
    MapManager* map() const { return game() ? game()->getMapManager() : nullptr; }
    TAMainHUD* hud() const { return shell::sceneLayer<TAMainHUD>(); }
    void step(int n = 1) { app.stepFrames(n); }
    void post(const char* name, eng::Ref* object = nullptr) { eng::NotificationCenter::instance().post(name, object); }

    // Every actor of a class under the game layer, in the order they were built.
    template <class T>
    std::vector<T*> actors() const {
        std::vector<T*> out;
        std::function<void(eng::Node*)> walk = [&](eng::Node* n) {
            if (auto* t = dynamic_cast<T*>(n)) out.push_back(t);
            for (eng::Node* c : n->getChildren()) walk(c);
        };
        if (GameLayer* g = game()) walk(g);
        return out;
    }

    // The map's height in points, and the y of the top of a floor cell row of the map.
    float mapHeight() const {
        const eng::TmxTiledMap* m = map()->getTileMap();
        return m->getMapSize().height * m->getTileSize().height;
    }
    float floorTop(int row) const { return mapHeight() - kCell * float(row); }

    // The room around a point made the shown one, as the camera makes it when the hero walks in.
    void showRoomAround(eng::Vec2 p) {
        Utils* u = Utils::sharedUtils();
        const float MH = mapHeight();
        u->roomLeft = u->roomWidth * float(int(p.x / u->roomWidth));
        u->roomRight = u->roomLeft + u->roomWidth;
        u->roomTop = MH - u->roomHeight * float(int((MH - p.y) / u->roomHeight));
        u->roomBottom = u->roomTop - u->roomHeight;
        post("MSG_WAKEUP", game());
        post("MSG_SLEEP", game());
    }
    // A stand-in weight, registered with the level's room objects: put with its bottom `gap`
    // points above the top of a body (a negative gap: over its head), falling; then lifted away.
    eng::RefPtr<eng::Node> weight;
    void dropWeightOn(const eng::Node* body, float gap = -10, float height = 40) {
        if (!weight) {
            weight = eng::Node::create();
            map()->addRoomObject(weight.get(), MO_ROOM_OBJECT);
        }
        const float top = body->getPositionY() + body->getContentSize().height / 2;
        map()->updateRoomObjectRect(weight.get(), eng::Rect(body->getPositionX() - 20, top + gap, 40, height), MS_DOWN);
    }
    void liftWeight() {
        if (weight) map()->updateRoomObjectRect(weight.get(), eng::Rect(-500, -500, 1, 1), MS_UP);
    }

    // The hero standing at x on the floor whose top is at `top`, in the room shown.
    void heroStandsAt(float x, float top) {
        Hero* h = hero();
        h->status = MS_STAY;
        h->setPosition(x, top + h->getContentSize().height / 2);
    }
};

}  // namespace played
