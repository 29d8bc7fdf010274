// The demo level behind the main menu: only its eight kinds, a fixed camera, waterfalls at their
// corner, a hidden hero, and nothing outside its 2000-point square ever moving.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "FixtureRoot.h"
#include "enemies/Skull.h"
#include "hero/Hero.h"
#include "items/Coin.h"
#include "items/LevelDoor.h"
#include "scene/IntroGame.h"
#include "shell/Utils.h"
#include "support/TempDir.h"
#include "traps/WaterFall.h"
#include "world/MapManager.h"
#include "engine/core/Director.h"
#include "engine/core/Files.h"
#include "engine/core/Notifications.h"
#include "engine/platform/HeadlessApp.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {
template <class T>
std::vector<T*> all(Node* root) {
    std::vector<T*> out;
    std::function<void(Node*)> walk = [&](Node* n) {
        if (auto* t = dynamic_cast<T*>(n)) out.push_back(t);
        for (Node* c : n->getChildren()) walk(c);
    };
    walk(root);
    return out;
}
}  // namespace

TEST(DemoLevel, BuildsItsKindsWithAFixedCameraAndNoRules) {
    HeadlessApp app;
    test::TempDir root("demo");
    const fs::path fx = fixtures::dir();
    root.copyFiles(fx / "maps", {"meta.tsx", "meta.png"}, "Tiles/45");
    root.copy(fx / "level/demo.tmx", "Tiles/45/demo.tmx");
    root.copyFiles(fx / "hero/batch", {"hero.png", "hero.plist"}, "batch");
    root.copyFiles(fx / "monsters/batch", {"enimes.png", "enimes.plist"}, "batch");
    root.copyFiles(fx / "traps/batch", {"objects.png", "objects.plist"}, "batch");
    root.copy(fx / "../../assets/wfe.plist", "wfe.plist");
    ASSERT_TRUE(Files::instance().setRoot(root.string()));
    Utils* u = Utils::sharedUtils();
    u->purgeMem();
    u->levelFile = "demo.tmx";

    Scene* scene = Scene::create();
    Director::instance().runWithScene(scene);
    IntroGame* demo = IntroGame::create();
    ASSERT_NE(demo, nullptr);
    scene->addChild(demo, 0);
    EXPECT_EQ(demo->getPosition(), Vec2(-60, -50));
    ASSERT_NE(demo->getPlayer(), nullptr);
    EXPECT_FALSE(demo->getPlayer()->isVisible());
    EXPECT_FLOAT_EQ(u->roomRight, 2000);
    EXPECT_FLOAT_EQ(u->roomTop, 2000);

    EXPECT_TRUE(all<Coin>(demo).empty());
    EXPECT_TRUE(all<LevelDoor>(demo).empty());
    auto falls = all<WaterFall>(demo);
    ASSERT_EQ(falls.size(), 1u);
    // The same waterfall built at the object's corner by hand stands where the demo's stands.
    WaterFall* reference =
        WaterFall::create(demo, 100, 200, demo->getMapManager(), 2, "wfbase", "wfe", demo->getPlayer());
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(falls[0]->getPosition(), reference->getPosition());

    auto skulls = all<Skull>(demo);
    ASSERT_EQ(skulls.size(), 2u);
    Skull* far = skulls[0]->getPositionX() > skulls[1]->getPositionX() ? skulls[0] : skulls[1];
    app.stepFrames(90);  // its birth, out of the ground, runs wherever it is
    Vec2 before = far->getPosition();
    app.stepFrames(180);
    EXPECT_EQ(far->getPosition(), before);  // beyond x 2000: never walks

    NotificationCenter::instance().removeAll();
    Director::instance().end();
}
