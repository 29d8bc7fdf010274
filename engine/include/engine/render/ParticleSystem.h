#pragma once
// Particle systems read from particle property lists (gravity and radius emitters). Every system
// draws from its own generator, so particles never disturb the game's random draws and a run with
// the same seeds looks the same.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/PropertyList.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace eng {

class ParticleSystem : public Node {
public:
    // Free: particles live in world space once born. Relative: they live in the parent's space
    // (they follow the parent, e.g. the scrolling game layer, but not later moves of the
    // emitter, which leaves a trail). Grouped: they live in the emitter's space and move with it.
    enum class PositionType { Free, Relative, Grouped };
    enum class Mode { Gravity = 0, Radius = 1 };

    // nullptr (logged) when the file cannot be read. A missing picture falls back to a plain dot.
    static ParticleSystem* create(std::string_view plistPath);
    static ParticleSystem* createWithDictionary(const PlistValue& dict, std::string_view folder, std::string_view name);
    bool init(const PlistValue& dict, std::string_view folder, std::string_view name);
    ~ParticleSystem() override;

    PositionType getPositionType() const { return positionType_; }
    void setPositionType(PositionType t) { positionType_ = t; }
    bool isAutoRemoveOnFinish() const { return autoRemove_; }
    void setAutoRemoveOnFinish(bool v) { autoRemove_ = v; }
    // Emitting (until the duration runs out or stopSystem).
    bool isActive() const { return active_; }
    void stopSystem();
    void resetSystem();
    // Done emitting and no particle left.
    bool isFinished() const { return !active_ && particles_.empty(); }
    size_t getParticleCount() const { return particles_.size(); }
    // Where a living particle is now, in world points.
    Vec2 getParticleWorldPosition(size_t index) const;
    size_t getTotalParticles() const { return maxParticles_; }
    float getDuration() const { return duration_; }
    float getEmissionRate() const { return emissionRate_; }
    Mode getEmitterMode() const { return mode_; }
    BlendFunc getBlendFunc() const { return blend_; }
    Texture* getTexture() const { return texture_.get(); }
    void setTexture(Texture* t);

    // Systems take seeds from a sequence; tests and replays restart it.
    static void setSeedSequence(uint32_t first);
    void setRandomSeed(uint32_t seed) { rng_ = seed ? seed : 0x9E3779B9u; }

    void onEnter() override;
    void onExit() override;
    void update(double dt) override;
    void draw(Renderer& renderer, const Affine& transform, float opacity) override;

private:
    struct Particle {
        Vec2 pos;    // in the space its position type names, relative to the source position
        Vec2 start;  // where the emitter was when it was born (free and relative)
        Color4F color, deltaColor;
        float size = 0, deltaSize = 0;
        float rotation = 0, deltaRotation = 0;
        float life = 0;
        // gravity mode
        Vec2 dir;
        float radialAccel = 0, tangentialAccel = 0;
        // radius mode
        float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;
    };

    float rand11();  // -1 .. 1
    void emit();
    Vec2 emitterPositionInSpace() const;

    // settings
    Mode mode_ = Mode::Gravity;
    size_t maxParticles_ = 0;
    float duration_ = -1;
    float emissionRate_ = 0;
    float life_ = 1, lifeVar_ = 0;
    float angle_ = 0, angleVar_ = 0;
    Vec2 sourcePos_, sourcePosVar_;
    Vec2 gravity_;
    float speed_ = 0, speedVar_ = 0;
    float radialAccel_ = 0, radialAccelVar_ = 0, tangentialAccel_ = 0, tangentialAccelVar_ = 0;
    bool rotationIsDir_ = false;
    float startRadius_ = 0, startRadiusVar_ = 0, endRadius_ = 0, endRadiusVar_ = 0;
    float rotatePerSecond_ = 0, rotatePerSecondVar_ = 0;
    float startSize_ = 0, startSizeVar_ = 0, endSize_ = -1, endSizeVar_ = 0;
    float startSpin_ = 0, startSpinVar_ = 0, endSpin_ = 0, endSpinVar_ = 0;
    Color4F startColor_, startColorVar_, endColor_, endColorVar_;
    BlendFunc blend_;
    RefPtr<Texture> texture_;

    // state
    PositionType positionType_ = PositionType::Free;
    bool active_ = true;
    bool autoRemove_ = false;
    float elapsed_ = 0;
    float emitCounter_ = 0;
    uint32_t rng_ = 1;
    std::vector<Particle> particles_;
    std::vector<Quad> quads_;
};

}  // namespace eng
