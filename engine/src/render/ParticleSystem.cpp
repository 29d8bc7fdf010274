/*
 * Reads particle effects from property lists, then emits, moves and draws the particles. Creation
 * fills the settings and finds a picture; after that update emits new particles, ages and moves
 * the live ones, and draw turns them into quads in one batch. emit fixes a particle's random
 * values and rates of change at birth, so later steps just add rate times time. Each system draws
 * its random numbers from its own rng_, seeded from a counter shared by the whole program. The
 * position type decides which space particles live in, and emit, draw and getParticleWorldPosition
 * must agree on it.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/Checked.h"
#include "engine/core/Files.h"
#include "engine/core/Inflate.h"
#include "engine/core/Log.h"

namespace eng {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDegToRad = kPi / 180.f;
// Hostile files must not make us allocate without bound.
constexpr size_t kMaxParticles = 5000;
// The size limit handed to the inflater for an embedded picture, 16 MiB.
constexpr size_t kMaxEmbeddedBytes = 16u << 20;

// Shared by the systems: init takes the current value and adds one.
uint32_t g_nextSeed = 0x2545F491u;

// Spreads neighbouring counter values over the whole 32-bit range, so that systems made one after
// another do not start alike. Zero is replaced because the xorshift in rand11 would stay at zero
// for good.
uint32_t mixSeed(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x ? x : 0x9E3779B9u;
}

// Collects six bits per character and emits a byte once eight are there. "QQ==" gives 16 and 16,
// twelve bits whose upper eight are 0x41; the four left over are dropped. A character outside the
// alphabet makes the whole text invalid, but spaces and line breaks are skipped.
std::optional<std::vector<uint8_t>> decodeBase64(std::string_view s) {
    static const auto table = [] {
        std::array<int8_t, 256> t{};
        t.fill(-1);
        const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i) t[uint8_t(a[i])] = int8_t(i);
        return t;
    }();
    std::vector<uint8_t> out;
    out.reserve(s.size() * 3 / 4);
    uint32_t acc = 0;
    int bits = 0;
    for (char c : s) {
        // Padding ends the data; what follows it is not looked at.
        if (c == '=') break;
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        int v = table[uint8_t(c)];
        if (v < 0) return std::nullopt;
        // Old bits fall off the top of acc. That does no harm, as at most the low bits count on
        // the next push.
        acc = (acc << 6) | uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(uint8_t(acc >> bits));
        }
    }
    return out;
}

// gzip or zlib, chosen by the header.
std::optional<std::vector<uint8_t>> inflateAny(const std::vector<uint8_t>& in) {
    return inflateZlibOrGzip(in.data(), in.size(), kMaxEmbeddedBytes);
}

// A soft white dot, for systems whose picture is missing.
Texture* fallbackDot() {
    // Made on first use and then shared. If creation yields nothing, the next call tries again.
    static RefPtr<Texture> dot;
    if (!dot) {
        Image img;
        img.width = img.height = 16;
        img.rgba.resize(16 * 16 * 4);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                // The centre lies between pixels 7 and 8, so the dot is symmetric. Pixel (7, 7)
                // gets alpha 231, and a pixel at distance 1 or more from the centre gets 0.
                float dx = (float(x) - 7.5f) / 7.5f, dy = (float(y) - 7.5f) / 7.5f;
                float a = std::clamp(1.f - std::sqrt(dx * dx + dy * dy), 0.f, 1.f);
                uint8_t* p = &img.rgba[size_t(y * 16 + x) * 4];
                p[0] = p[1] = p[2] = 255;
                p[3] = uint8_t(std::lround(a * 255.f));
            }
        dot = Texture::createFromImage(std::move(img), "particle dot");
    }
    return dot.get();
}

float f(const PlistValue& d, std::string_view key, float fallback = 0.f) { return d[key].asFloat(fallback); }

// The channels fall back one by one, so a file may give just some of them.
Color4F colour(const PlistValue& d, const char* prefix, Color4F fallback) {
    std::string p(prefix);
    return Color4F{f(d, p + "Red", fallback.r), f(d, p + "Green", fallback.g), f(d, p + "Blue", fallback.b),
                   f(d, p + "Alpha", fallback.a)};
}

}  // namespace

// The next systems are seeded from first, first + 1 and so on. To repeat a run, set this before
// creating them and create them in the same order.
void ParticleSystem::setSeedSequence(uint32_t first) { g_nextSeed = first; }

ParticleSystem* ParticleSystem::create(std::string_view plistPath) {
    auto plist = readPropertyList(plistPath);
    if (!plist) return nullptr;
    if (!plist->isDict()) {
        ENG_LOGE("%.*s: a particle file must hold a dictionary", int(plistPath.size()), plistPath.data());
        return nullptr;
    }
    std::string folder;
    // The slash stays on the folder, because init joins folder and picture name without adding
    // one. Callers of createWithDictionary must pass it the same way.
    if (size_t slash = plistPath.rfind('/'); slash != std::string_view::npos)
        folder = std::string(plistPath.substr(0, slash + 1));
    return createWithDictionary(*plist, folder, plistPath);
}

ParticleSystem* ParticleSystem::createWithDictionary(const PlistValue& dict, std::string_view folder,
                                                     std::string_view name) {
    auto* p = new ParticleSystem();
    if (!p->init(dict, folder, name)) {
        delete p;
        return nullptr;
    }
    p->autorelease();
    return p;
}

ParticleSystem::~ParticleSystem() = default;

bool ParticleSystem::init(const PlistValue& d, std::string_view folder, std::string_view name) {
    setRandomSeed(mixSeed(g_nextSeed++));
    double maxP = d["maxParticles"].asDouble(0);
    // Written as a negated test so that NaN becomes 0 as well as negative numbers; converting
    // either to size_t would be undefined.
    if (!(maxP >= 0)) maxP = 0;
    if (maxP > double(kMaxParticles)) {
        ENG_LOGW("%.*s: %g particles is too many, using %zu", int(name.size()), name.data(), maxP, kMaxParticles);
        maxP = double(kMaxParticles);
    }
    maxParticles_ = size_t(maxP);
    // A negative duration, the default, means that update never stops the system by time.
    duration_ = f(d, "duration", -1.f);
    life_ = std::max(0.f, f(d, "particleLifespan", 1.f));
    lifeVar_ = f(d, "particleLifespanVariance");
    float rate = f(d, "emissionRate", 0.f);
    // Without a given rate, aim to keep the system just full: 100 particles living 2 seconds give
    // 50 per second. A zero lifespan gives rate 0, which also avoids a division by zero.
    emissionRate_ = rate > 0 ? rate : (life_ > 0 ? float(maxParticles_) / life_ : 0.f);
    angle_ = f(d, "angle");
    angleVar_ = f(d, "angleVariance");
    mode_ = d["emitterType"].asInt(0) == 1 ? Mode::Radius : Mode::Gravity;
    sourcePos_ = Vec2(f(d, "sourcePositionx"), f(d, "sourcePositiony"));
    sourcePosVar_ = Vec2(std::abs(f(d, "sourcePositionVariancex")), std::abs(f(d, "sourcePositionVariancey")));
    gravity_ = Vec2(f(d, "gravityx"), f(d, "gravityy"));
    speed_ = f(d, "speed");
    speedVar_ = f(d, "speedVariance");
    radialAccel_ = f(d, "radialAcceleration");
    radialAccelVar_ = f(d, "radialAccelVariance");
    tangentialAccel_ = f(d, "tangentialAcceleration");
    tangentialAccelVar_ = f(d, "tangentialAccelVariance");
    rotationIsDir_ = d["rotationIsDir"].asBool();
    // Particles in radius mode start at maxRadius and travel to minRadius over their life.
    startRadius_ = f(d, "maxRadius");
    startRadiusVar_ = f(d, "maxRadiusVariance");
    endRadius_ = f(d, "minRadius");
    endRadiusVar_ = f(d, "minRadiusVariance");
    rotatePerSecond_ = f(d, "rotatePerSecond");
    rotatePerSecondVar_ = f(d, "rotatePerSecondVariance");
    startSize_ = f(d, "startParticleSize");
    startSizeVar_ = f(d, "startParticleSizeVariance");
    // A negative end size, the default, makes emit keep the size constant.
    endSize_ = f(d, "finishParticleSize", -1.f);
    endSizeVar_ = f(d, "finishParticleSizeVariance");
    startSpin_ = f(d, "rotationStart");
    startSpinVar_ = f(d, "rotationStartVariance");
    endSpin_ = f(d, "rotationEnd");
    endSpinVar_ = f(d, "rotationEndVariance");
    startColor_ = colour(d, "startColor", Color4F{1, 1, 1, 1});
    startColorVar_ = colour(d, "startColorVariance", Color4F{0, 0, 0, 0});
    endColor_ = colour(d, "finishColor", Color4F{1, 1, 1, 0});
    endColorVar_ = colour(d, "finishColorVariance", Color4F{0, 0, 0, 0});

    // Pictures are premultiplied, so a "source alpha" factor is already in the colour.
    // A factor no 32-bit number holds is as unknown as any other.
    uint32_t src = checkedCast<uint32_t>(d["blendFuncSource"].asInt(0x302)).value_or(~0u);
    // The fallback ~0u is not among the known factors, so an out-of-range number fails the check
    // below and gets normal blending.
    uint32_t dst = checkedCast<uint32_t>(d["blendFuncDestination"].asInt(0x303)).value_or(~0u);
    if (src == 0x302) src = 1;
    static constexpr uint32_t kFactors[] = {0, 1, 0x300, 0x301, 0x302, 0x303, 0x304, 0x305, 0x306, 0x307, 0x308};
    auto valid = [](uint32_t v) {
        return std::find(std::begin(kFactors), std::end(kFactors), v) != std::end(kFactors);
    };
    if (!valid(src) || !valid(dst)) {
        ENG_LOGW("%.*s: unknown blend factors, drawing with normal blending", int(name.size()), name.data());
        src = 1;
        dst = 0x303;
    }
    blend_ = BlendFunc{src, dst};

    std::string texName = d["textureFileName"].asString();
    Texture* tex = nullptr;
    // Pictures are tried in order: the named file, the data embedded in the dictionary, then the
    // plain dot. Testing for the file first lets a missing one pass on to the embedded data
    // without a load attempt.
    if (!texName.empty() && Files::instance().exists(std::string(folder) + texName))
        tex = TextureCache::instance().addImage(std::string(folder) + texName);
    if (!tex) {
        std::string data = d["textureImageData"].asString();
        if (!data.empty()) {
            // Base64, then inflate, then PNG. A step that fails hands nullopt down the chain, so
            // one check at the end covers the three.
            auto raw = decodeBase64(data);
            auto png = raw ? inflateAny(*raw) : std::nullopt;
            auto img = png ? decodePng(png->data(), png->size(), name) : std::nullopt;
            if (img) tex = Texture::createFromImage(std::move(*img), name);
            else ENG_LOGE("%.*s: the embedded picture is not usable", int(name.size()), name.data());
        }
    }
    if (!tex) {
        ENG_LOGE("%.*s: no usable picture (\"%s\"), drawing plain dots", int(name.size()), name.data(),
                 texName.c_str());
        tex = fallbackDot();
    }
    texture_ = tex;
    // update stops emitting at maxParticles_, so the vector does not reallocate while the system
    // runs.
    particles_.reserve(maxParticles_);
    // Fires and splashes are placed by the box they emit from.
    setContentSize(Size(2 * sourcePosVar_.x, 2 * sourcePosVar_.y));
    return true;
}

void ParticleSystem::setTexture(Texture* t) {
    // Null is ignored, so the current picture stays.
    if (t) texture_ = t;
}

// A xorshift step, then the upper 24 bits scaled to the range from -1 up to but not including 1.
// Variances multiply this, so they reach to both sides of the base value.
float ParticleSystem::rand11() {
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    return float(rng_ >> 8) / float(1u << 23) - 1.f;
}

// Ends emission only: particles already alive go on moving until their life runs out. Clearing the
// counter keeps leftover time from causing a burst later.
void ParticleSystem::stopSystem() {
    active_ = false;
    elapsed_ = duration_;
    emitCounter_ = 0;
}

// Unlike stopSystem, this drops the live particles at once.
void ParticleSystem::resetSystem() {
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
    particles_.clear();
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void ParticleSystem::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

// The origin stored with each new particle: world space for Free, the parent's space for Relative,
// and zero for Grouped, whose particles move with the node.
Vec2 ParticleSystem::emitterPositionInSpace() const {
    switch (positionType_) {
        case PositionType::Free: return convertToWorldSpace(Vec2());
        case PositionType::Relative: return position_;
        case PositionType::Grouped: break;
    }
    return Vec2();
}

void ParticleSystem::emit() {
    Particle p;
    p.life = std::max(0.f, life_ + lifeVar_ * rand11());
    // A particle without life is not added, and returning here keeps the divisions by p.life below
    // from dividing by zero.
    if (p.life <= 0.f) return;
    // Recorded once, so moving the node later leaves Free and Relative particles where they were
    // born.
    p.start = emitterPositionInSpace();
    p.pos = Vec2(sourcePos_.x + sourcePosVar_.x * rand11(), sourcePos_.y + sourcePosVar_.y * rand11());

    auto clamp01 = [](float v) { return std::clamp(v, 0.f, 1.f); };
    Color4F s{
        clamp01(startColor_.r + startColorVar_.r * rand11()), clamp01(startColor_.g + startColorVar_.g * rand11()),
        clamp01(startColor_.b + startColorVar_.b * rand11()), clamp01(startColor_.a + startColorVar_.a * rand11())};
    Color4F e{clamp01(endColor_.r + endColorVar_.r * rand11()), clamp01(endColor_.g + endColorVar_.g * rand11()),
              clamp01(endColor_.b + endColorVar_.b * rand11()), clamp01(endColor_.a + endColorVar_.a * rand11())};
    p.color = s;
    // Rates per second: alpha going from 1 to 0 over a life of 2 seconds changes by -0.5.
    p.deltaColor = Color4F{(e.r - s.r) / p.life, (e.g - s.g) / p.life, (e.b - s.b) / p.life, (e.a - s.a) / p.life};

    p.size = std::max(0.f, startSize_ + startSizeVar_ * rand11());
    if (endSize_ < 0) p.deltaSize = 0;
    else p.deltaSize = (std::max(0.f, endSize_ + endSizeVar_ * rand11()) - p.size) / p.life;

    p.rotation = startSpin_ + startSpinVar_ * rand11();
    p.deltaRotation = (endSpin_ + endSpinVar_ * rand11() - p.rotation) / p.life;

    float a = (angle_ + angleVar_ * rand11()) * kDegToRad;
    if (mode_ == Mode::Gravity) {
        float speed = speed_ + speedVar_ * rand11();
        p.dir = Vec2(std::cos(a), std::sin(a)) * speed;
        p.radialAccel = radialAccel_ + radialAccelVar_ * rand11();
        p.tangentialAccel = tangentialAccel_ + tangentialAccelVar_ * rand11();
        // Negated because draw negates rotation again. A particle flying straight up gets -90,
        // which draw turns into +90 degrees, so the picture's x axis points along the flight.
        if (rotationIsDir_) p.rotation = -std::atan2(p.dir.y, p.dir.x) / kDegToRad;
    } else {
        p.radius = startRadius_ + startRadiusVar_ * rand11();
        float endR = endRadius_ + endRadiusVar_ * rand11();
        p.deltaRadius = (endR - p.radius) / p.life;
        p.angle = a;
        // Held in radians per second, so update can add it to p.angle, which is in radians too.
        p.degreesPerSecond = (rotatePerSecond_ + rotatePerSecondVar_ * rand11()) * kDegToRad;
        // Replaces the varied start position set above: in radius mode the particle sits on a
        // circle around sourcePos_. Angle 0 and radius 100 put it 100 to the left. update uses the
        // same formula.
        p.pos = sourcePos_ + Vec2(-std::cos(a) * p.radius, -std::sin(a) * p.radius);
    }
    particles_.push_back(p);
}

void ParticleSystem::update(double frameDt) {
    const float dt = float(frameDt);
    if (active_ && emissionRate_ > 0) {
        float rate = 1.f / emissionRate_;
        if (particles_.size() < maxParticles_) emitCounter_ += dt;
        // Caps the attempts per frame. emit may add nothing when the random life is not positive,
        // so the particle count alone would not bound the loop after a long frame.
        size_t budget = maxParticles_;
        while (particles_.size() < maxParticles_ && emitCounter_ >= rate && budget-- > 0) {
            emit();
            // The remainder carries over, so the rate does not depend on the frame length. At 50
            // per second, a frame of 0.05 emits two particles and leaves about 0.01.
            emitCounter_ -= rate;
        }
        // Time does not pile up while the system is full; otherwise places freed later would be
        // refilled in a burst.
        if (particles_.size() >= maxParticles_) emitCounter_ = 0;
        elapsed_ += dt;
        // Tested after emitting, so even a duration of 0 gets one frame of emission.
        if (duration_ >= 0 && elapsed_ >= duration_) stopSystem();
    } else if (active_ && duration_ >= 0) {
        elapsed_ += dt;
        if (elapsed_ >= duration_) stopSystem();
    }

    // Particles emitted above are moved in the same frame.
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.life -= dt;
        if (p.life <= 0.f) {
            // The last particle fills the gap, and i stays put so that it is processed too. This
            // is cheap but changes the order, so an index does not identify a particle across
            // frames.
            particles_[i] = particles_.back();
            particles_.pop_back();
            continue;
        }
        if (mode_ == Mode::Gravity) {
            Vec2 radial;
            float len = p.pos.length();
            // Points away from the emitter's origin. At the origin itself there is no direction,
            // so radial and tangential pull are left at zero for that step.
            if (len > 0.f) radial = p.pos / len;
            Vec2 tangential(-radial.y, radial.x);
            Vec2 accel = gravity_ + radial * p.radialAccel + tangential * p.tangentialAccel;
            // The velocity changes before the position, so this frame's acceleration already
            // affects this frame's move.
            p.dir += accel * dt;
            p.pos += p.dir * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            p.pos = sourcePos_ + Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
        }
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        p.size = std::max(0.f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }

    // Checked last, so a system whose final particle died above can leave in the same frame.
    if (autoRemove_ && isFinished() && parent_) {
        // The parent may hold the last reference: keep this alive until the frame ends.
        retain();
        removeFromParent(true);
        autorelease();
    }
}

// Uses the same spaces as draw. An index past the end gives a zero vector.
Vec2 ParticleSystem::getParticleWorldPosition(size_t i) const {
    if (i >= particles_.size()) return Vec2();
    const Particle& p = particles_[i];
    switch (positionType_) {
        case PositionType::Free: return p.start + p.pos;
        case PositionType::Relative: return parent_ ? parent_->convertToWorldSpace(p.start + p.pos) : p.start + p.pos;
        case PositionType::Grouped: break;
    }
    return convertToWorldSpace(p.pos);
}

void ParticleSystem::draw(Renderer& renderer, const Affine& transform, float opacity) {
    if (particles_.empty() || !texture_) return;
    // Free particles already hold world positions, so the node's transform must not be applied
    // again. For Relative ones, the node's own step is taken back out, which leaves the parent's
    // space.
    Affine space = transform;
    if (positionType_ == PositionType::Free) space = Affine::identity();
    else if (positionType_ == PositionType::Relative) space = transform * getNodeToParentTransform().inverse();
    float alpha = float(opacity_) / 255.f * opacity;
    quads_.resize(particles_.size());
    for (size_t i = 0; i < particles_.size(); ++i) {
        const Particle& p = particles_[i];
        Vec2 c = positionType_ == PositionType::Grouped ? p.pos : p.start + p.pos;
        float h = p.size * 0.5f;
        // A positive rotation turns clockwise with y up, hence the sign.
        float rad = -p.rotation * kDegToRad;
        float cr = std::cos(rad), sr = std::sin(rad);
        auto corner = [&](float x, float y) { return space.apply({c.x + x * cr - y * sr, c.y + x * sr + y * cr}); };
        Quad& q = quads_[i];
        Vec2 bl = corner(-h, -h), br = corner(h, -h), tl = corner(-h, h), tr = corner(h, h);
        Vertex v;
        // Colours are multiplied by alpha here to match premultiplied pictures. A colour of (1,
        // 0.5, 0, 0.5) at full opacity becomes 128, 64, 0, 128. The clamps matter because update
        // adds its deltas without limiting them.
        float a = std::clamp(p.color.a, 0.f, 1.f) * alpha;
        v.r = uint8_t(std::lround(std::clamp(p.color.r, 0.f, 1.f) * a * 255.f));
        v.g = uint8_t(std::lround(std::clamp(p.color.g, 0.f, 1.f) * a * 255.f));
        v.b = uint8_t(std::lround(std::clamp(p.color.b, 0.f, 1.f) * a * 255.f));
        v.a = uint8_t(std::lround(a * 255.f));
        q.bl = q.br = q.tl = q.tr = v;
        q.bl.x = bl.x;
        q.bl.y = bl.y;
        q.bl.u = 0;
        // The picture's first row is its top, so the bottom corners get v = 1 and the top ones 0.
        q.bl.v = 1;
        q.br.x = br.x;
        q.br.y = br.y;
        q.br.u = 1;
        q.br.v = 1;
        q.tl.x = tl.x;
        q.tl.y = tl.y;
        q.tl.u = 0;
        q.tl.v = 0;
        q.tr.x = tr.x;
        q.tr.y = tr.y;
        q.tr.u = 1;
        q.tr.v = 0;
    }
    renderer.drawQuads(texture_.get(), blend_, quads_.data(), quads_.size());
}

}  // namespace eng
