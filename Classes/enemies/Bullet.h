#pragma once
// A guardian's shot: flies straight towards the side where the hero stood when it was fired, ten
// points a frame, until it hits the hero, a solid tile, the room's edge or the level's left edge.
// The named kind may trail smoke, which bursts where the bullet stops.

#include <string>

#include "engine/core/Ref.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"

class Hero;
class MapManager;

class Bullet : public eng::Sprite {
public:
    static constexpr float kSpeed = 10.0f;

    // The plain bullet ("bullet").
    static Bullet* create(eng::Node* layer, float x, float y, MapManager* mapManager, Hero* hero);
    // A bullet with the frame `name`, trailing smoke when withTrail is set.
    static Bullet* create(const std::string& name, eng::Node* layer, float x, float y, MapManager* mapManager,
                          Hero* hero, bool withTrail);
    bool init(const std::string& name, eng::Node* layer, float x, float y, MapManager* mapManager, Hero* hero,
              bool withTrail, int zOrder);
    ~Bullet() override;

    void update(double dt) override;
    void go();
    void boom();
    eng::Rect getRect() const;
    float getSpeed() const { return speed; }
    eng::ParticleSystem* getTrail() const { return trail.get(); }

private:
    // Ends the bullet: out of the scene, and its trail with it (bursting when it hit something).
    void end(bool burst);
    void removeTrail();

    MapManager* mapManager = nullptr;
    Hero* hero = nullptr;
    float speed = kSpeed;
    bool ended = false;
    eng::RefPtr<eng::ParticleSystem> trail;
};
