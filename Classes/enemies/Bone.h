#pragma once
// The skeleton's thrown bone: spins straight ahead five points a frame until it hits the hero, a
// solid tile or the room's edge. It does not outlast a frozen world.

#include <string>

#include "engine/core/Ref.h"
#include "engine/render/Animation.h"
#include "engine/render/Sprite.h"

class Hero;
class MapManager;

class Bone : public eng::Sprite {
public:
    static constexpr float kSpeed = 5.0f;

    // Frames name + 1..7; mirrored throws it to the left, spinning backwards. The flag is unused.
    static Bone* create(eng::Node* layer, Hero* hero, const std::string& name, float x, float y, MapManager* mapManager,
                        bool flag, bool mirrored);
    bool init(eng::Node* layer, Hero* hero, const std::string& name, float x, float y, MapManager* mapManager,
              bool flag, bool mirrored);
    ~Bone() override;

    void update(double dt) override;
    void go();
    eng::Rect getRect() const;
    float getSpeed() const { return speed; }
    bool hasEnded() const { return ended; }

    void onSetDeath(eng::Ref* = nullptr);
    void onTerminate(eng::Ref* = nullptr);

private:
    MapManager* mapManager = nullptr;
    Hero* hero = nullptr;
    float speed = kSpeed;
    bool ended = false;
    eng::RefPtr<eng::Animation> spin;
};
