#pragma once
// The hero's thrown knife: spins straight ahead at the hero's height until it meets a wall, leaves
// the shown room or hits a monster. At most one flies at a time; the hero keeps a pointer to it
// and the monsters test their rectangles against it.

#include <string>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/render/Animation.h"
#include "engine/render/Sprite.h"

class Hero;
class MapManager;

class Knife : public eng::Sprite {
public:
    static constexpr float kStep = 5.0f;

    // (x, y) is the knife's bottom-left corner; flipped throws it to the left.
    static Knife* create(eng::Node* layer, const std::string& frameBase, float x, float y, MapManager* mapManager,
                         bool flipped);
    bool init(eng::Node* layer, const std::string& frameBase, float x, float y, MapManager* mapManager, bool flipped);
    ~Knife() override;

    // The throw on a kick press: spends a charge, and throws only when no knife is in flight.
    // Returns the new knife, or none.
    static Knife* throwFor(eng::Node* layer, Hero* hero, MapManager* mapManager);
    // The hero's knife in flight, or the 1 x 1 square at the hero's position when none flies;
    // monsters count a hit only when it is wider than 1 point.
    static eng::Rect heroKnifeRect(const Hero* hero);

    void update(double dt) override;
    void go();
    eng::Rect getKnifeRect() const;
    float getDx() const { return dx; }
    bool hasEnded() const { return ended; }

    void onSetDeath(eng::Ref* = nullptr);
    void onTerminate(eng::Ref* = nullptr);

private:
    MapManager* mapManager = nullptr;
    float dx = kStep;
    bool ended = false;
    eng::RefPtr<eng::Animation> spin;
};
