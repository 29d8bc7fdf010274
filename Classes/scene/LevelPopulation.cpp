/*
 * Turns the objects of a level map into live actors. Each method asks the map manager for the
 * objects listed under one fixed name, reads an object's data through LevelObjects, and hands the
 * result with the layer and the hero to the actor's creation function. Nothing is kept between
 * calls, so the caller decides which kinds are built and in what order, and a second call to a
 * method would go through the same objects again. Only weights and guardians are adjusted after
 * their create call.
 */
#include "scene/LevelPopulation.h"

#include "enemies/Bat.h"
#include "enemies/Frog.h"
#include "enemies/Ghost.h"
#include "enemies/Ment1.h"
#include "enemies/Ment2.h"
#include "enemies/Scorp.h"
#include "enemies/Skeleton.h"
#include "enemies/Skull.h"
#include "items/Coin.h"
#include "items/ItemCreator.h"
#include "items/LevelDoor.h"
#include "items/PristonDoor.h"
#include "items/SkullDoor.h"
#include "scene/LevelObjects.h"
#include "shell/Utils.h"
#include "traps/Fire.h"
#include "traps/Smoke.h"
#include "traps/Sprinkle.h"
#include "traps/StoneFall.h"
#include "traps/WaterFall.h"
#include "traps/Weight.h"
#include "world/MapManager.h"
#include "engine/render/Sprite.h"

using namespace eng;

// The loop expects a variable called mapManager in the enclosing function and gives the body the
// current object as o. An empty list simply runs the body zero times.
#define FOR_EACH_OBJECT(name) for (const TmxObject* o : mapManager->getTMXObjects(name))

void LevelPopulation::sprinkles(Node* layer, MapManager* mapManager, Hero* player) {
    FOR_EACH_OBJECT("Sprinkle") {
        LevelObjects::SprinkleArgs a = LevelObjects::sprinkle(*o);
        Sprinkle::create(layer, a.at.x, a.at.y, a.dY, mapManager, player);
    }
}
void LevelPopulation::skulls(Node* layer, MapManager* mapManager, Hero* player) {
    FOR_EACH_OBJECT("Skull") {
        LevelObjects::SkullArgs a = LevelObjects::skull(*o);
        Skull::create(layer, a.at.x, a.at.y, mapManager, a.isJumper, player);
    }
}
void LevelPopulation::stoneFalls(Node* layer, MapManager* mapManager, Hero* player) {
    FOR_EACH_OBJECT("StoneFall") {
        LevelObjects::StoneFallArgs a = LevelObjects::stoneFall(*o);
        if (!a.isStill) {
            StoneFall::create(layer, a.spriteName, a.at.x, a.at.y, a.dY, mapManager, player);
            continue;
        }
        // A stone that never falls is only a picture on the wall.
        Utils* u = Utils::sharedUtils();
        SpriteBatchNode* batch = u->addSprite(a.spriteName);
        Sprite* still = batch ? u->getSprite(a.spriteName) : nullptr;
        // A batch draws its children with one texture, so a sprite whose texture differs from the
        // batch's is skipped, as is one that could not be made. A null batch leaves still null
        // too, so the comparison never reaches a null batch.
        if (!still || still->getTexture() != batch->getTexture()) continue;
        Size cs = still->getContentSize();
        // The picture moves right by half its width and up by a fifth of its height plus 10: for
        // an object at (100, 200), a 50 by 100 picture is placed at (125, 230).
        still->setPosition(a.at.x + cs.width / 2, a.at.y + cs.height / 5 + 10);
        batch->addChild(still);
        // Several still stones can share a batch, and a node that already has a parent must not be
        // added again, so it joins the layer just once.
        if (!batch->getParent()) layer->addChild(batch, 0);
    }
}
void LevelPopulation::weights(Node* layer, MapManager* mapManager, Hero* player) {
    FOR_EACH_OBJECT("Weight") {
        LevelObjects::WeightArgs a = LevelObjects::weight(*o);
        Weight* w = Weight::create(layer, a.spriteName, a.at.x, a.at.y, mapManager, player);
        // Zero or a negative step in the level data leaves the weight with the step it was created
        // with.
        if (w && a.risingStep > 0) w->setRiseStep(a.risingStep);
    }
}
void LevelPopulation::items(Node* layer, MapManager* mapManager, Hero* player) {
    FOR_EACH_OBJECT("Item") {
        LevelObjects::ItemArgs a = LevelObjects::item(*o, *mapManager);
        // Bats go through a creation function that takes only the place, so the object's
        // canCreate, action, message and sprite values are not used for them.
        if (a.type == IT_BAT) {
            ItemCreator::createBat(layer, a.at.x, a.at.y, mapManager, player);
            continue;
        }
        ItemCreator::createItem(layer, a.at.x, a.at.y, a.canCreate, a.type, a.action, player, mapManager, a.spriteName,
                                a.message, a.spriteCount);
    }
}
void LevelPopulation::pristonDoors(Node* layer, MapManager* mapManager, Hero* player) {
    FOR_EACH_OBJECT("PristonDoor") {
        LevelObjects::PristonDoorArgs a = LevelObjects::pristonDoor(*o);
        PristonDoor::create(layer, a.at.x, a.at.y, a.lockCount, a.doorAction, a.lockAction, player, mapManager);
    }
}
void LevelPopulation::skullDoors(Node* layer, MapManager* mapManager, Hero* player) {
    FOR_EACH_OBJECT("SkullDoor") {
        LevelObjects::SkullDoorArgs a = LevelObjects::skullDoor(*o);
        SkullDoor::create(layer, a.at.x, a.at.y, a.toPos, a.room, "", false, a.color.r, a.color.g, a.color.b, player,
                          mapManager);
    }
}
namespace {
// Guardians take the object's corner, then stand with their centre on it.
template <class Guardian>
void guardians(const char* name, Node* layer, MapManager* mapManager, Hero* player) {
    for (const TmxObject* o : mapManager->getTMXObjects(name)) {
        const Vec2 c = LevelObjects::corner(*o);
        // Half the guardian's own size is added to the corner, which has to wait until create has
        // made it: a 40 by 60 guardian on corner (300, 200) moves to (320, 230). A guardian that
        // was not created is skipped.
        if (Guardian* g = Guardian::create(layer, c.x, c.y, mapManager, player))
            g->setPosition(c.x + g->getContentSize().width / 2, c.y + g->getContentSize().height / 2);
    }
}
}  // namespace

// The template argument picks the class and the string picks the map objects. The two must be kept
// in step by hand, as the compiler cannot compare them.
void LevelPopulation::ment1(Node* layer, MapManager* mapManager, Hero* player) {
    guardians<Ment1>("Ment1", layer, mapManager, player);
}
void LevelPopulation::ment2(Node* layer, MapManager* mapManager, Hero* player) {
    guardians<Ment2>("Ment2", layer, mapManager, player);
}
void LevelPopulation::ghosts(Node* layer, MapManager* mapManager, Hero* player) {
    guardians<Ghost>("Ghost", layer, mapManager, player);
}
void LevelPopulation::smoke(Node* layer, MapManager* mapManager, Hero* player) {
    FOR_EACH_OBJECT("Smoke") {
        LevelObjects::SmokeArgs a = LevelObjects::smoke(*o);
        Smoke::create(layer, a.at.x, a.at.y, a.period, a.toRight, player);
    }
}
void LevelPopulation::bats(Node* layer, MapManager* mapManager, Hero* player) {
    FOR_EACH_OBJECT("Bat") {
        Vec2 at = LevelObjects::corner(*o);
        Bat::create(layer, at.x, at.y, mapManager, player);
    }
}
void LevelPopulation::waterFalls(Node* layer, MapManager* mapManager, Hero* player, bool atCorner) {
    FOR_EACH_OBJECT("WaterFall") {
        LevelObjects::WaterFallArgs a = LevelObjects::waterFall(*o);
        // Only the place is replaced; the delay, wfbase and wfe still come from the object's
        // translated arguments.
        if (atCorner) a.at = LevelObjects::corner(*o);  // the demo puts waterfalls at their corner
        WaterFall::create(layer, a.at.x, a.at.y, mapManager, a.delay, a.wfbase, a.wfe, player);
    }
}
void LevelPopulation::frogs(Node* layer, MapManager* mapManager, Hero* player) {
    // The objects are looked up as Frog1, although the class is Frog.
    FOR_EACH_OBJECT("Frog1") {
        Vec2 at = LevelObjects::corner(*o);
        Frog::create(layer, at.x, at.y, mapManager, true, player);
    }
}
void LevelPopulation::scorps(Node* layer, MapManager* mapManager, Hero* player) {
    FOR_EACH_OBJECT("Scorp1") {
        LevelObjects::ScorpArgs a = LevelObjects::scorp(*o);
        Scorp::create(layer, a.at.x, a.at.y, a.spriteName, a.speed, mapManager, false, player);
    }
}
void LevelPopulation::coins(Node* layer, MapManager* mapManager, Hero* player) {
    FOR_EACH_OBJECT("Coin") {
        LevelObjects::CoinArgs a = LevelObjects::coin(*o);
        Coin::create(layer, a.at.x, a.at.y, a.rnd, mapManager, false, player);
    }
}
void LevelPopulation::skeletons(Node* layer, MapManager* mapManager, Hero* player) {
    FOR_EACH_OBJECT("Skeleton") {
        LevelObjects::SkeletonArgs a = LevelObjects::skeleton(*o);
        Skeleton::create(layer, a.at.x, a.at.y, a.dX, mapManager, false, player);
    }
}
void LevelPopulation::levelDoors(Node* layer, MapManager* mapManager, Hero* player) {
    FOR_EACH_OBJECT("LevelDoor") {
        LevelObjects::LevelDoorArgs a = LevelObjects::levelDoor(*o);
        // Both PointIJ arguments are passed as (0, 0); the object supplies levelName and toLevel
        // instead.
        LevelDoor::create(layer, a.at.x, a.at.y, PointIJ{}, PointIJ{}, a.levelName, a.toLevel, player, mapManager);
    }
}
void LevelPopulation::fires(Node* layer, MapManager* mapManager, Hero* player) {
    FOR_EACH_OBJECT("Fire") {
        LevelObjects::FireArgs a = LevelObjects::fire(*o);
        Fire::create(layer, a.at.x, a.at.y, mapManager, player, a.spriteName);
    }
}

#undef FOR_EACH_OBJECT
