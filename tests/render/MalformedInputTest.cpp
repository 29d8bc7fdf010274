// Damaged resource files, made by mutating good ones: every loader must refuse or load them, and
// never crash or read out of bounds (the sanitizer build runs this too).
#include "RenderTestSupport.h"
#include "engine/core/PropertyList.h"
#include "engine/platform/HeadlessApp.h"
#include "engine/render/Label.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"

using namespace eng;

namespace {

// Flips, cuts, duplicates and splices bytes, reproducibly.
std::string mutate(const std::string& in, uint32_t& seed) {
    // The seed is advanced modulo 2^32 and its low eight bits are thrown away, because in such a
    // generator the low bits repeat after very short cycles. The seed belongs to the caller and
    // carries on from call to call, so successive files are damaged differently while a new run
    // repeats the same damage.
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    std::string s = in;
    int edits = 1 + int(next() % 4);
    // A cut at position 0 can leave nothing, and the modulo by the size below would then divide by
    // zero.
    for (int e = 0; e < edits && !s.empty(); ++e) {
        size_t at = next() % s.size();
        // `at` is always inside the string, which resize, insert and erase require. Lengths that
        // run past the end are clamped by substr and erase. The literal in the last case holds 12
        // characters, so index 12 picks its closing zero byte, which is thereby one of the bytes
        // inserted.
        switch (next() % 5) {
            case 0: s[at] = char(next()); break;
            case 1: s.resize(at); break;
            case 2: s.insert(at, s.substr(at, next() % 64)); break;
            case 3: s.erase(at, next() % 16); break;
            case 4: s.insert(at, std::string(1, "<>{},=\"-9\n\xD0\xFF"[next() % 13])); break;
        }
    }
    return s;
}

constexpr int kRounds = 300;

}  // namespace

TEST(MalformedInput, DamagedFilesAreRefusedOrLoadedNeverCrash) {
    rt::EngineReset reset;
    rt::TempAssets assets;
    HeadlessApp app;
    rt::LogCapture quiet;
    // The pictures stay whole, so a list that survives its damage can load its texture and go on
    // to be drawn.
    assets.solidPng("batch/a.png", 32, 32, Color4B{255, 255, 255, 255});
    assets.solidPng("fonts/f.png", 32, 32, Color4B{255, 255, 255, 255});
    assets.solidPng("particles/p.png", 8, 8, Color4B{255, 255, 255, 255});
    const std::string frameList =
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>frames</key><dict><key>a.png</key><dict>"
        "<key>frame</key><string>{{0,0},{8,16}}</string><key>offset</key><string>{1,-1}</string>"
        "<key>rotated</key><true/><key>sourceSize</key><string>{20,20}</string></dict></dict>"
        "<key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key>"
        "<string>a.png</string></dict></dict></plist>";
    const std::string font =
        "info face=\"f\" size=10\ncommon lineHeight=10 base=8 scaleW=32 scaleH=32 pages=1\n"
        "page id=0 file=\"f.png\"\nchars count=2\n"
        "char id=65 x=0 y=0 width=8 height=8 xoffset=1 yoffset=1 xadvance=10 page=0\n"
        "char id=1046 x=8 y=0 width=8 height=8 xoffset=0 yoffset=1 xadvance=9 page=0\n"
        "kernings count=1\nkerning first=65 second=1046 amount=-1\n";
    const std::string particles =
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>maxParticles</key><integer>20</integer>"
        "<key>duration</key><real>-1</real><key>particleLifespan</key><real>0.5</real>"
        "<key>emitterType</key><integer>1</integer><key>maxRadius</key><real>30</real>"
        "<key>startParticleSize</key><real>4</real><key>textureFileName</key><string>p.png</string>"
        "</dict></plist>";
    auto png = Files::instance().readBytes("particles/p.png");
    const std::string picture(png->begin(), png->end());

    uint32_t seed = 2024;
    Scene* scene = Scene::create();
    Director::instance().runWithScene(scene);
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        assets.write("batch/a.plist", mutate(frameList, seed));
        // Frames from the previous round are dropped; otherwise the lookup below could find an old
        // a.png although this round's list was refused.
        SpriteFrameCache::instance().removeSpriteFrames();
        SpriteFrameCache::instance().addSpriteFramesWithFile("batch/a.plist");
        if (SpriteFrame* f = SpriteFrameCache::instance().getSpriteFrameByName("a.png")) {
            Sprite* s = Sprite::createWithSpriteFrame(f);
            scene->addChild(s);
        }

        assets.write("fonts/f.fnt", mutate(font, seed));
        FontCache::instance().removeAll();
        // The text is damaged as well as the font, so broken UTF-8 meets broken glyph tables. The
        // wrap width runs from 0, which means no wrapping, to 39, about four letters of the
        // undamaged font.
        if (LabelBMFont* l = LabelBMFont::create(mutate("AЖ A\nЖЖ", seed), "fonts/f.fnt", float(seed % 40)))
            scene->addChild(l);

        assets.write("particles/p.plist", mutate(particles, seed));
        if (ParticleSystem* p = ParticleSystem::create("particles/p.plist")) scene->addChild(p);

        // The result is ignored on purpose: either outcome is fine as long as the decoder returns.
        std::string bad = mutate(picture, seed);
        decodePng(reinterpret_cast<const uint8_t*>(bad.data()), bad.size(), "mutated.png");

        // Running a frame takes whatever did load through update and drawing too, where a bad
        // number accepted by a loader would do its harm.
        app.step();
        // Nodes from up to 20 rounds live side by side before they are cleared; the last round,
        // 299, clears as well.
        if (round % 20 == 19) scene->removeAllChildren();
    }
}
