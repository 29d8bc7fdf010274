// Particle systems from particle files: emission, finishing and removal, position types, their
// own random stream, pictures from files or embedded data, and what happens with bad files.
#include <zlib.h>

#include "RenderTestSupport.h"
#include "engine/core/Node.h"
#include "engine/platform/HeadlessApp.h"
#include "engine/render/ParticleSystem.h"

using namespace eng;

namespace {

// Builds a particle file from defaults that `over` changes key by key. A value is the whole XML
// element with its type tag, and an empty value removes the key, which is how tests leave a
// setting out.
std::string particleFile(const std::map<std::string, std::string>& over) {
    // clang-format off
    std::map<std::string, std::string> keys = {
        {"maxParticles", "<integer>50</integer>"}, {"duration", "<real>0.5</real>"},
        {"emissionRate", "<real>40</real>"}, {"particleLifespan", "<real>0.3</real>"},
        {"particleLifespanVariance", "<real>0</real>"}, {"angle", "<real>90</real>"},
        {"angleVariance", "<real>20</real>"}, {"emitterType", "<integer>0</integer>"},
        {"sourcePositionVariancex", "<real>30</real>"}, {"sourcePositionVariancey", "<real>5</real>"},
        {"speed", "<real>100</real>"}, {"gravityy", "<real>-50</real>"}, {"startParticleSize", "<real>16</real>"},
        {"finishParticleSize", "<real>-1</real>"}, {"startColorRed", "<real>1</real>"},
        {"startColorGreen", "<real>1</real>"}, {"startColorBlue", "<real>1</real>"},
        {"startColorAlpha", "<real>1</real>"}, {"finishColorRed", "<real>1</real>"},
        {"finishColorGreen", "<real>1</real>"}, {"finishColorBlue", "<real>1</real>"},
        {"finishColorAlpha", "<real>1</real>"}, {"blendFuncSource", "<integer>770</integer>"},
        {"blendFuncDestination", "<integer>1</integer>"}, {"textureFileName", "<string>spark.png</string>"},
    };
    // clang-format on
    for (auto& [k, v] : over) {
        if (v.empty()) keys.erase(k);
        else keys[k] = v;
    }
    std::string s = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>";
    for (auto& [k, v] : keys) s += "<key>" + k + "</key>" + v;
    return s + "</dict></plist>";
}

// Three bytes make one 24-bit number that is written as four 6-bit letters. Missing bytes at the
// end count as zero and their letters become '='. The bytes 1, 2, 3, 4, 5 give "AQID" and then
// "BAU=".
std::string base64(const std::vector<uint8_t>& in) {
    const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < in.size(); i += 3) {
        uint32_t n = uint32_t(in[i]) << 16 | (i + 1 < in.size() ? uint32_t(in[i + 1]) << 8 : 0) |
                     (i + 2 < in.size() ? in[i + 2] : 0);
        out += a[(n >> 18) & 63];
        out += a[(n >> 12) & 63];
        out += i + 1 < in.size() ? a[(n >> 6) & 63] : '=';
        out += i + 2 < in.size() ? a[n & 63] : '=';
    }
    return out;
}

// Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own. A
// single Z_FINISH call has to produce the whole stream, so the buffer gets 256 spare bytes for
// input that hardly shrinks, such as a PNG.
std::vector<uint8_t> gzip(const std::vector<uint8_t>& in) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::vector<uint8_t> out(in.size() + 256);
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = uInt(in.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    // The real length is known only after deflate, and it is read before deflateEnd releases the
    // stream.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

struct Particles : ::testing::Test {
    rt::EngineReset reset;
    rt::TempAssets assets;
    HeadlessApp app;
    Scene* scene = nullptr;
    void SetUp() override {
        assets.solidPng("particles/spark.png", 8, 8, Color4B{255, 255, 255, 255});
        // Set before any system is made, so each test starts from the same random streams.
        ParticleSystem::setSeedSequence(7);
        scene = Scene::create();
        Director::instance().runWithScene(scene);
    }
    // Each call overwrites the same file, so a test that makes two systems relies on create()
    // reading it again. The system is not in the scene yet; it runs only once the test adds it.
    ParticleSystem* make(const std::map<std::string, std::string>& over = {}) {
        assets.write("particles/p.plist", particleFile(over));
        return ParticleSystem::create("particles/p.plist");
    }
};

}  // namespace

TEST_F(Particles, AFiniteSystemEmitsStopsAndRemovesItselfWhenFinished) {
    ParticleSystem* p = make();
    ASSERT_NE(p, nullptr);
    p->setAutoRemoveOnFinish(true);
    p->setPosition(300, 100);
    scene->addChild(p);
    // Keeps the system alive after it has removed itself, so that its parent and reference count
    // can still be read.
    RefPtr<ParticleSystem> watch(p);
    app.stepFrames(15);  // 0.25 s at 40 a second
    // No particle has reached its 0.3 s life yet, so the count is simply what was emitted, 0.25 x
    // 40 = 10, give or take one for rounding between frames.
    EXPECT_NEAR(double(p->getParticleCount()), 10.0, 1.0);
    EXPECT_TRUE(p->isActive());
    EXPECT_GT(app.renderer().getFrameStats().quads, 0u);
    app.stepFrames(16);  // past the 0.5 s duration
    EXPECT_FALSE(p->isActive());
    EXPECT_EQ(p->getParent(), scene);  // the last particles still live
    // That makes 51 frames or 0.85 s, past the 0.8 s at which a particle born at the very end of
    // the emission dies.
    app.stepFrames(20);                // and their 0.3 s are over
    EXPECT_EQ(p->getParent(), nullptr);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_EQ(watch->getReferenceCount(), 1u);  // nobody else holds it: it is freed with `watch`
}

TEST_F(Particles, DurationMinusOneRunsForeverAndTheCountStaysWithinTheMaximum) {
    ParticleSystem* p = make({{"duration", "<real>-1</real>"}, {"particleLifespan", "<real>5</real>"}});
    ASSERT_NE(p, nullptr);
    scene->addChild(p);
    // Ten seconds, twice a particle's life. Forty a second living 5 s each would come to 200, so
    // the count has to be held at the maximum of 50.
    app.stepFrames(600);
    EXPECT_TRUE(p->isActive());
    EXPECT_EQ(p->getParticleCount(), 50u);
    // Without an emission rate the system fills itself once over a life.
    ParticleSystem* q = make({{"emissionRate", ""}, {"particleLifespan", "<real>2</real>"}});
    // The maximum divided by the life: 50 / 2 = 25 a second. This system is never added to the
    // scene; only what it took from its file is checked.
    EXPECT_FLOAT_EQ(q->getEmissionRate(), 25.f);
    // Source alpha is already in premultiplied pictures.
    EXPECT_EQ(q->getBlendFunc(), BlendFunc::additive());
}

TEST_F(Particles, ContentSizeIsTheEmissionBox) {
    ParticleSystem* p = make();
    ASSERT_NE(p, nullptr);
    // The variance reaches to both sides of the emitter, so the box is twice as large: 2 x 30 by 2
    // x 5.
    EXPECT_EQ(p->getContentSize(), Size(60, 10));
}

TEST_F(Particles, PositionTypesDecideWhatLivingParticlesFollow) {
    // Still particles: no speed, no gravity, long life, born right at the emitter.
    // clang-format off
    const std::map<std::string, std::string> still = {
        {"speed", "<real>0</real>"},         {"gravityy", "<real>0</real>"},
        {"particleLifespan", "<real>10</real>"}, {"sourcePositionVariancex", "<real>0</real>"},
        {"sourcePositionVariancey", "<real>0</real>"}, {"duration", "<real>0.05</real>"}};
    // clang-format on
    struct Case {
        ParticleSystem::PositionType type;
        // Particles are born at x = 200. Free ones stay there, Relative ones follow only the
        // parent to 200 + 50 = 250, and Grouped ones follow both moves to 200 + 100 + 50 = 350.
        Vec2 expect;  // emitter moved by (100, 0) and its parent by (50, 0) after emission
    };
    const Case cases[] = {{ParticleSystem::PositionType::Free, {200, 100}},
                          {ParticleSystem::PositionType::Relative, {250, 100}},
                          {ParticleSystem::PositionType::Grouped, {350, 100}}};
    for (const Case& c : cases) {
        scene->removeAllChildren();
        Node* layer = Node::create();
        scene->addChild(layer);
        ParticleSystem* p = make(still);
        ASSERT_NE(p, nullptr);
        // Set before the first particle is born, so that the whole emission happens under the type
        // being tested.
        p->setPositionType(c.type);
        p->setPosition(200, 100);
        layer->addChild(p);
        // Five frames outlast the 0.05 s duration, so nothing is born after the emitter moves; a
        // later particle would start at the new place and spoil the comparison.
        app.stepFrames(5);
        ASSERT_GT(p->getParticleCount(), 0u);
        p->setPosition(300, 100);
        layer->setPosition(50, 0);
        app.step();
        for (size_t i = 0; i < p->getParticleCount(); ++i) {
            Vec2 w = p->getParticleWorldPosition(i);
            EXPECT_NEAR(w.x, c.expect.x, 0.01) << int(c.type);
            EXPECT_NEAR(w.y, c.expect.y, 0.01) << int(c.type);
        }
    }
}

TEST_F(Particles, EachSystemHasItsOwnRandomStreamSoRunsRepeat) {
    // Restarting the seed sequence gives the new system the same stream as the one before it.
    // Twelve frames are 0.2 s, about eight particles, none of them old enough to die.
    auto run = [&] {
        scene->removeAllChildren();
        ParticleSystem::setSeedSequence(99);
        ParticleSystem* p = make();
        scene->addChild(p);
        app.stepFrames(12);
        std::vector<float> xs;
        for (size_t i = 0; i < p->getParticleCount(); ++i) xs.push_back(p->getParticleWorldPosition(i).x);
        return xs;
    };
    // The game's generator is asked for three numbers, seeded again, and asked once more after a
    // particle run. They match only if the particles drew nothing from it.
    seedRandom(5);
    int expected[3];
    for (int& v : expected) v = randomInt();
    seedRandom(5);
    auto first = run();
    for (int v : expected) EXPECT_EQ(randomInt(), v) << "particles took numbers from the game's generator";
    // The game's generator now stands elsewhere than before the first run, so equal positions also
    // show that it does not influence the particles.
    auto second = run();
    EXPECT_EQ(first, second);
    EXPECT_GT(first.size(), 3u);
    EXPECT_NE(first.front(), first.back());  // the variance did spread them
}

TEST_F(Particles, PicturesComeFromTheFileEmbeddedDataOrAPlainDot) {
    // A 4 x 2 picture, gzipped and base64'd inside the particle file.
    assets.solidPng("tmp/embedded.png", 4, 2, Color4B{255, 0, 0, 255});
    auto png = Files::instance().readBytes("tmp/embedded.png");
    ASSERT_TRUE(png);
    std::string embedded = "<string>" + base64(gzip(*png)) + "</string>";
    struct Case {
        const char* name;
        std::map<std::string, std::string> over;
        // Tells where the picture came from: 8 is spark.png, 4 the embedded picture and 16 the
        // plain dot.
        int width;  // of the texture the system draws with
        // Falling back to the dot is reported as an error; using embedded data in place of a
        // missing file is not.
        bool logged;
    };
    // clang-format off
    const Case cases[] = {
        {"file next to the particle file", {}, 8, false},
        {"embedded when the file is missing", {{"textureFileName", "<string>gone.png</string>"}, {"textureImageData", embedded}}, 4, false},
        {"embedded without a file name", {{"textureFileName", ""}, {"textureImageData", embedded}}, 4, false},
        {"broken embedded data", {{"textureFileName", ""}, {"textureImageData", "<string>!!!notbase64</string>"}}, 16, true},
        {"embedded data that is not gzip", {{"textureFileName", ""}, {"textureImageData", "<string>" + base64({1, 2, 3, 4, 5}) + "</string>"}}, 16, true},
        {"a file outside the asset root", {{"textureFileName", "<string>../../../etc/passwd</string>"}}, 16, true},
        {"nothing at all", {{"textureFileName", ""}}, 16, true},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rt::LogCapture log;
        ParticleSystem* p = make(c.over);
        // A system is created even when no picture can be had, since a bad picture must not cost
        // the effect itself.
        ASSERT_NE(p, nullptr);
        ASSERT_NE(p->getTexture(), nullptr);
        EXPECT_EQ(p->getTexture()->getPixelsWide(), c.width);
        EXPECT_EQ(!log.errors.empty(), c.logged) << log.errors;
    }
}

TEST_F(Particles, UnreadableFilesGiveNoSystemAndHostileNumbersAreTamed) {
    rt::LogCapture log;
    assets.write("particles/broken.plist", "<plist><dict><key>maxParticles</key>");
    EXPECT_EQ(ParticleSystem::create("particles/broken.plist"), nullptr);
    EXPECT_EQ(ParticleSystem::create("particles/none.plist"), nullptr);
    EXPECT_EQ(ParticleSystem::create("../outside.plist"), nullptr);
    // Well-formed XML, but the root is an array and not the dictionary of settings a particle file
    // needs.
    assets.write("particles/array.plist", "<plist><array/></plist>");
    EXPECT_EQ(ParticleSystem::create("particles/array.plist"), nullptr);
    EXPECT_FALSE(log.errors.empty());

    // Here the file itself is readable and only its numbers are absurd, so a system is made with
    // values brought into range. An unknown blend factor gives the premultiplied blend instead.
    ParticleSystem* p = make({{"maxParticles", "<integer>99999999999</integer>"},
                              {"particleLifespan", "<real>nan</real>"},
                              {"blendFuncSource", "<integer>12345</integer>"},
                              {"emissionRate", "<real>1e30</real>"}});
    ASSERT_NE(p, nullptr);
    EXPECT_LE(p->getTotalParticles(), 5000u);
    EXPECT_EQ(p->getBlendFunc(), BlendFunc::premultiplied());
    scene->addChild(p);
    // A few frames show that the huge rate and the life that is not a number cannot push the count
    // past the limit while the system runs.
    app.stepFrames(3);
    EXPECT_LE(p->getParticleCount(), p->getTotalParticles());
}

TEST(ParticleDraw, ASystemDrawsOnScreenAndLeavesNothingOnceRemoved) {
    rt::EngineReset reset;
    rt::TempAssets assets;
    rt::GlApp gl;
    ASSERT_TRUE(gl.ok());
    assets.solidPng("particles/spark.png", 8, 8, Color4B{255, 255, 255, 255});
    assets.write("particles/p.plist",
                 particleFile({{"startColorBlue", "<real>0</real>"}, {"finishColorBlue", "<real>0</real>"}}));
    Scene* scene = Scene::create();
    Director::instance().runWithScene(scene);
    ParticleSystem* p = ParticleSystem::create("particles/p.plist");
    ASSERT_NE(p, nullptr);
    p->setAutoRemoveOnFinish(true);
    p->setPosition(568, 200);
    scene->addChild(p);
    for (int i = 0; i < 12; ++i) gl.frame();
    // The area reaches 100 to either side of the emitter, far beyond the 30 of its position
    // variance, so the spray lies inside it.
    auto px = gl.gl().readPixels(468, 150, 200, 200);
    int yellow = 0;
    for (size_t i = 0; i < px.size(); i += 4) yellow += px[i] > 200 && px[i + 1] > 200 && px[i + 2] < 30;
    EXPECT_GT(yellow, 100);
    // Enough to outlast the 0.5 s of emission and the 0.3 s life of the last particles, after
    // which the system takes itself out of the scene.
    for (int i = 0; i < 60; ++i) gl.frame();
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    px = gl.gl().readPixels(0, 0, 1136, 640);
    // One coloured pixel anywhere is a failure. ASSERT stops at the first, where EXPECT could
    // report up to 727,040 of them.
    for (size_t i = 0; i < px.size(); i += 4) ASSERT_EQ(px[i] | px[i + 1] | px[i + 2], 0) << "pixel " << i / 4;
}
