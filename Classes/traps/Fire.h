#pragma once
// A fire that burns from level start to level end. Its burning area is 90 x 60 points around the
// flames' position, whatever the flames drawn look like.

#include <string>

#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/render/ParticleSystem.h"

class Hero;
class MapManager;

class Fire : public eng::Node {
public:
    // particleFile is used as it is, relative to the asset root ("fire.plist").
    static Fire* create(eng::Node* layer, float x, float y, MapManager* mapManager, Hero* hero,
                        const std::string& particleFile);
    bool init(eng::Node* layer, float x, float y, MapManager* mapManager, Hero* hero, const std::string& particleFile);

    void update(double dt) override;
    eng::Rect burningRect() const;
    eng::ParticleSystem* getParticle() const { return particle; }

private:
    eng::ParticleSystem* particle = nullptr;  // a child
    Hero* hero = nullptr;
    MapManager* mapManager = nullptr;
};
