#pragma once
// A spout in the wall that runs in a fixed rhythm: asleep for a period, then the water grows one
// row a frame down to water or the bottom of the map, runs with a splash where it landed in
// water, and withdraws one row a frame from the top. Out for a period, away for a period.

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"

class Hero;
class MapManager;
class WaterFallElement;

class WaterFall : public eng::Sprite {
public:
    enum Phase { kAsleep = 0, kBeginning = 1, kRunning = 2, kEnding = 3 };

    static WaterFall* create(eng::Node* layer, float x, float y, MapManager* mapManager, float period,
                             const std::string& spoutName, const std::string& elementName, Hero* hero);
    bool init(eng::Node* layer, float x, float y, MapManager* mapManager, float period, const std::string& spoutName,
              const std::string& elementName, Hero* hero);
    ~WaterFall() override;

    void update(double dt) override;
    void goBegin();
    void goEnd();
    void onTerminate(eng::Ref*);

    int getPhase() const { return phase; }
    float getTipY() const { return tipY; }
    bool getHasLanded() const { return hasLanded; }
    // Oldest (highest) first.
    const std::vector<eng::RefPtr<WaterFallElement>>& getElements() const { return elements; }
    // No splash when its particle file could not be read.
    eng::ParticleSystem* getSplash() const { return splash.get(); }

    static constexpr float segmentSpacing = 25;

private:
    double period = 0;
    int phase = kAsleep;
    double elapsed = 0;
    std::vector<eng::RefPtr<WaterFallElement>> elements;
    std::string elementName;
    float tipY = 0;  // 0: no row yet
    bool hasLanded = false;
    int segmentIndex = 0;
    eng::RefPtr<eng::ParticleSystem> splash;
    eng::Node* layer = nullptr;
    MapManager* mapManager = nullptr;
    Hero* hero = nullptr;
};
