#pragma once
// The layer that plays one level: the title and briefing, then the map, the hero and the level's
// population, the room camera, the answers to every game event (damage, rewards, score), game
// over and the way out through the level door. Level coordinates are the layer's: a point p of
// the level is drawn at p + the layer's position.

#include <memory>
#include <string>

#include "scene/GameOver.h"
#include "scene/LevelDoorAnnouncement.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/input/InputNode.h"
#include "engine/tilemap/TmxMapAhead.h"

class MapManager;
class Hero;
class TAMainHUD;
class Utils;
namespace tuning {
struct Damage;
struct Reward;
}  // namespace tuning

class GameLayer : public eng::InputEnabled<eng::Layer> {
public:
    static eng::Scene* scene();
    static GameLayer* create();
    static eng::Scene* pMyScene;  // the game scene last built
    // What the first frame of that level needs, read on a worker while the game goes on: its map
    // and tilesets, and the font the intro's title is written in.
    static std::unique_ptr<eng::TmxMapAhead> readAhead(const std::string& file);

    bool init() override;
    ~GameLayer() override;
    void onExit() override;
    void update(double dt) override;
    void onBackKey() override;
    void visit(eng::Renderer& renderer, const eng::Affine& parentTransform, float parentOpacity) override;

    virtual Hero* getPlayer() const { return player; }
    virtual void setPlayer(Hero* h) { player = h; }
    virtual int getScore() const { return score; }
    virtual void setScore(int s) { score = s; }
    MapManager* getMapManager() const { return mapManager.get(); }
    eng::Vec2 getViewPoint() const { return viewPoint; }
    eng::Vec2 getStartPosition() const { return startPosition; }
    double getDamageCooldown() const { return damageCooldown; }
    bool getIsGameOver() const { return gameOver.isShown(); }
    bool getIsLeavingLevel() const { return isLeavingLevel; }

    // --- level start and camera ---
    void initGame();
    void loadLevelParams();
    void borders();
    void setViewPoint(eng::Vec2 p);
    void clearAll();
    // Puts the hero on his feet in room (column, row), counted from the map's top-left room, and
    // the camera on that room as if he had walked in: a way to look at any room of a level.
    // False before the level has started or for a room outside the map.
    bool lookAtRoom(int column, int row);

    // --- population, in the order the level is built ---
    void createSprinkles();
    void createSkulls();
    void createStoneFalls();
    void createWeights();
    void createItems();
    void createPristonDoors();
    void createSkullDoor();
    void createMent1();
    void createMent2();
    void createGhost();
    void createSmoke();
    void createBat();
    void createWaterFalls();
    void createFrog1();
    void createScorp1();
    void createCoin();
    void createSkeletons();
    void createLevelDoor();
    void createFire();

    // --- damage ---
    void onMonsterHeroDamaged(eng::Ref* sender);
    void onStoneHeroDamaged(eng::Ref* sender);
    void onSprinkleHeroDamaged(eng::Ref* sender);
    void onFireHeroDamaged(eng::Ref* sender);
    void onWeightHeroDamaged(eng::Ref* sender);
    void onExpFull(eng::Ref* sender);

    // --- equipment nearly and fully worn out ---
    void onHelmetBlink(eng::Ref* sender);
    void onBootsBlink(eng::Ref* sender);
    void onKnifeBlink(eng::Ref* sender);
    void onArmorBlink(eng::Ref* sender);
    void onKeyEnd(eng::Ref* sender);
    void onHelmetEnd(eng::Ref* sender);
    void onArmorEnd(eng::Ref* sender);
    void onKnifeEnd(eng::Ref* sender);
    void onBootsEnd(eng::Ref* sender);
    TAMainHUD* getHud() const { return hud; }

    // --- pick-ups, locks and the skull doors' camera ---
    void onKeyFound(eng::Ref* sender);
    void onHelmetFound(eng::Ref* sender);
    void onBootsFound(eng::Ref* sender);
    void onPoisonFound(eng::Ref* sender);
    void onKleverFound(eng::Ref* sender);
    void onKnifeFound(eng::Ref* sender);
    void onArmorFound(eng::Ref* sender);
    void onCoinFound(eng::Ref* sender);
    void onBrotherFound(eng::Ref* sender);
    void onLockOpen(eng::Ref* sender);
    void onHeroOutFromSkullDoor(eng::Ref* sender);

    // --- the kick throws the knife; defeated monsters ---
    void onKickPress(eng::Ref* sender);
    void onBoomDeathSkull(eng::Ref* sender);
    void onBoomDeathBat(eng::Ref* sender);
    void onBoomDeathScorp(eng::Ref* sender);
    void onBoomDeathFrog(eng::Ref* sender);
    void onBoomDeathSkeleton(eng::Ref* sender);
    void onFaildeMent1(eng::Ref* sender);
    void onBoiledMent1(eng::Ref* sender);
    void onFaildeMent2(eng::Ref* sender);
    void onBoiledMent2(eng::Ref* sender);
    void onBoiledGhost(eng::Ref* sender);

    // Why the level's spawn point cannot be played, or nothing.
    std::string spawnPointFault() const;

    // --- score ---
    void scoreEffect(eng::Vec2 point, int n);
    void scorePicEffect(eng::Vec2 point, const std::string& picture, int n);
    void onScoreFlyFinish(eng::Node* node);

    // --- bought equipment, put on at level start ---
    void onHelmetFound();
    void onArmorFound();
    void onBootsFound();
    void onKnifeFound();

    // --- endings, each shown by a helper of its own ---
    void initGameOverLayer();
    void gameOverReplay();
    void gameOverExit();
    void showLevelDoorBegin();
    void showLevelDoorEnd();
    void onGoToAnotherLevel(eng::Ref* sender);
    void onTerminate(eng::Ref* sender);
    // A level title or briefing as shown: at most 1999 bytes, cut between whole characters.
    static std::string clipLevelText(const std::string& text);
    // The leaderboard of a level file ("Lev3.tmx"); empty for any other name.
    static std::string leaderboardId(const std::string& levelFile);

private:
    // Decodes the pictures the level start needs while the intro shows.
    void warmPictures();
    // What a hit costs once it gets past immortality, the cool-down and the equipment.
    void takeHit(float loss, bool all);
    // A hit of that kind: the gate, then its shelters, then the loss.
    void hurt(const tuning::Damage& hit);
    // A score's number or picture rising 200 points and growing for a second, then gone.
    void flyScore(eng::Node* node, eng::Vec2 point);
    void addScore(int n);
    // Kick sound, experience, flying score; the caller then calls the enemy's death.
    void rewardDefeat(eng::Node* enemy, const tuning::Reward& reward);
    // The taken item's sound, score and panel, then it leaves the level.
    void takeItem(eng::Node* item, void (Utils::*sound)(), int points, bool panelFirst = true);
    bool damageGate() const;
    eng::Node* overlayParent() const;

    Hero* player = nullptr;  // a child of its batch node on this layer
    int score = 0;
    eng::RefPtr<MapManager> mapManager;  // loaded before it joins the layer, after the intro
    bool levelBroken = false;
    TAMainHUD* hud = nullptr;  // a child of the game scene, not of this layer
    eng::Vec2 startPosition;
    eng::Vec2 viewPoint;
    eng::Vec2 screenMargin;
    double damageCooldown = 0;
    bool isLeavingLevel = false;
    bool gameStarted = false;
    GameOver gameOver;
    LevelDoorAnnouncement levelDoor;
};
