#pragma once
// Builds a level's actors from the objects of its map, one kind at a time, as the level file asks:
// the game layer builds all of them, the demo behind the main menu a few.

class Hero;
class MapManager;
namespace eng {
class Node;
}

class LevelPopulation {
public:
    static void sprinkles(eng::Node* layer, MapManager* mapManager, Hero* player);
    static void skulls(eng::Node* layer, MapManager* mapManager, Hero* player);
    // Stones that fall, or still pictures where the level gives no fall.
    static void stoneFalls(eng::Node* layer, MapManager* mapManager, Hero* player);
    static void weights(eng::Node* layer, MapManager* mapManager, Hero* player);
    static void items(eng::Node* layer, MapManager* mapManager, Hero* player);
    static void pristonDoors(eng::Node* layer, MapManager* mapManager, Hero* player);
    static void skullDoors(eng::Node* layer, MapManager* mapManager, Hero* player);
    static void ment1(eng::Node* layer, MapManager* mapManager, Hero* player);
    static void ment2(eng::Node* layer, MapManager* mapManager, Hero* player);
    static void ghosts(eng::Node* layer, MapManager* mapManager, Hero* player);
    static void smoke(eng::Node* layer, MapManager* mapManager, Hero* player);
    static void bats(eng::Node* layer, MapManager* mapManager, Hero* player);
    // A level puts a waterfall 20 points up and right of its corner; the demo at the corner itself.
    static void waterFalls(eng::Node* layer, MapManager* mapManager, Hero* player, bool atCorner);
    static void frogs(eng::Node* layer, MapManager* mapManager, Hero* player);
    static void scorps(eng::Node* layer, MapManager* mapManager, Hero* player);
    static void coins(eng::Node* layer, MapManager* mapManager, Hero* player);
    static void skeletons(eng::Node* layer, MapManager* mapManager, Hero* player);
    static void levelDoors(eng::Node* layer, MapManager* mapManager, Hero* player);
    static void fires(eng::Node* layer, MapManager* mapManager, Hero* player);
};
