// Sprites, batch nodes and colour layers drawn by the GLES2 back end, checked pixel by pixel.
#include "RenderTestSupport.h"
#include "support/BusRecorder.h"
#include "engine/core/Node.h"
#include "engine/platform/HeadlessApp.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"

using namespace eng;

namespace {

constexpr Color4B kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255},
    kBlack{0, 0, 0, 255};

// An 8 x 4 picture in quadrants (red, green / blue, white), stored three ways in one atlas:
// as it is, turned clockwise, and inside a trimmed 12 x 8 frame.
void writeQuadrantAtlas(const rt::TempAssets& assets) {
    auto quadrant = [](int x, int y) {
        if (y < 2) return x < 4 ? kRed : kGreen;
        return x < 4 ? kBlue : kWhite;
    };
    assets.png("batch/test.png", 32, 16, [&](int x, int y) {
        if (x < 8 && y < 4) return quadrant(x, y);
        if (x >= 10 && x < 14 && y < 8) return quadrant(y, 3 - (x - 10));  // stored turned clockwise
        if (x >= 16 && x < 24 && y < 4) return quadrant(x - 16, y);
        return Color4B{0, 0, 0, 0};
    });
    assets.write("batch/test.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
 <key>frames</key><dict>
  <key>quad.png</key><dict>
   <key>frame</key><string>{{0,0},{8,4}}</string><key>offset</key><string>{0,0}</string>
   <key>rotated</key><false/><key>sourceSize</key><string>{8,4}</string></dict>
  <key>quad_rot.png</key><dict>
   <key>frame</key><string>{{10,0},{8,4}}</string><key>offset</key><string>{0,0}</string>
   <key>rotated</key><true/><key>sourceSize</key><string>{8,4}</string></dict>
  <key>quad_trim.png</key><dict>
   <key>frame</key><string>{{16,0},{8,4}}</string><key>offset</key><string>{-2,2}</string>
   <key>rotated</key><false/><key>sourceColorRect</key><string>{{0,0},{8,4}}</string>
   <key>sourceSize</key><string>{12,8}</string></dict>
 </dict>
 <key>metadata</key><dict><key>format</key><integer>2</integer>
  <key>textureFileName</key><string>test.png</string><key>size</key><string>{32,16}</string></dict>
</dict></plist>)");
}

struct GlTest : ::testing::Test {
    rt::EngineReset reset;
    rt::TempAssets assets;
    rt::GlApp gl;
    Scene* scene = nullptr;
    void SetUp() override {
        ASSERT_TRUE(gl.ok()) << "no GLES2 context on the offscreen driver";
        scene = Scene::create();
        Director::instance().runWithScene(scene);
    }
};

}  // namespace

TEST_F(GlTest, SpriteOfAKnownFrameLandsWhereTheSceneGraphSaysFlippedAndTinted) {
    writeQuadrantAtlas(assets);
    ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile("batch/test.plist"));

    struct Sample {
        int x, y;
    };
    // Quadrant centres of the 8 x 4 picture scaled by 10 around (300, 200).
    const Sample plain[4] = {{280, 210}, {320, 210}, {280, 190}, {320, 190}};
    // The trimmed frame is 12 x 8: its pixels sit in the top-left 8 x 4 of the untrimmed box.
    const Sample trim[4] = {{260, 230}, {300, 230}, {260, 210}, {300, 210}};
    const Sample trimFlipped[4] = {{340, 230}, {300, 230}, {340, 210}, {300, 210}};
    struct Case {
        const char* name;
        const char* frame;
        bool flipX, flipY;
        Color3B tint;
        uint8_t opacity;
        const Sample* at;
        Color4B expect[4];  // top-left, top-right, bottom-left, bottom-right
    };
    // clang-format off
    const Case cases[] = {
        {"plain", "quad.png", false, false, {255, 255, 255}, 255, plain, {kRed, kGreen, kBlue, kWhite}},
        {"flip x", "quad.png", true, false, {255, 255, 255}, 255, plain, {kGreen, kRed, kWhite, kBlue}},
        {"flip y", "quad.png", false, true, {255, 255, 255}, 255, plain, {kBlue, kWhite, kRed, kGreen}},
        {"flip both", "quad.png", true, true, {255, 255, 255}, 255, plain, {kWhite, kBlue, kGreen, kRed}},
        {"tinted", "quad.png", false, false, {255, 128, 0}, 255, plain,
         {kRed, {0, 128, 0, 255}, kBlack, {255, 128, 0, 255}}},
        {"half faded over black", "quad.png", false, false, {255, 255, 255}, 128, plain,
         {{128, 0, 0, 255}, {0, 128, 0, 255}, {0, 0, 128, 255}, {128, 128, 128, 255}}},
        {"rotated in the atlas", "quad_rot.png", false, false, {255, 255, 255}, 255, plain,
         {kRed, kGreen, kBlue, kWhite}},
        {"rotated and flipped", "quad_rot.png", true, false, {255, 255, 255}, 255, plain,
         {kGreen, kRed, kWhite, kBlue}},
        {"trimmed", "quad_trim.png", false, false, {255, 255, 255}, 255, trim, {kRed, kGreen, kBlue, kWhite}},
        {"trimmed and flipped", "quad_trim.png", true, false, {255, 255, 255}, 255,
         trimFlipped, {kRed, kGreen, kBlue, kWhite}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene->removeAllChildren();
        // The sprite sits in a moved parent: its world place is the sum.
        Node* parent = Node::create();
        parent->setPosition(100, 50);
        scene->addChild(parent);
        Sprite* s = Sprite::createWithSpriteFrameName(c.frame);
        ASSERT_NE(s, nullptr);
        s->setPosition(200, 150);
        s->setScale(10);
        s->setFlippedX(c.flipX);
        s->setFlippedY(c.flipY);
        s->setColor(c.tint);
        s->setOpacity(c.opacity);
        parent->addChild(s);
        gl.frame();
        for (int i = 0; i < 4; ++i) EXPECT_COLOR(gl.at(c.at[i].x, c.at[i].y), c.expect[i]) << " sample " << i;
        // Outside the sprite stays clear.
        EXPECT_COLOR(gl.at(300, 300), kBlack);
    }
}

TEST_F(GlTest, ContentSizeIsTheUntrimmedFrameAndTheAnchorIsTheCentre) {
    writeQuadrantAtlas(assets);
    ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile("batch/test.plist"));
    Sprite* s = Sprite::createWithSpriteFrameName("quad_trim.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(12, 8));
    EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_TRUE(s->isFrameDisplayed(SpriteFrameCache::instance().getSpriteFrameByName("quad_trim.png")));
    EXPECT_FALSE(s->isFrameDisplayed(SpriteFrameCache::instance().getSpriteFrameByName("quad.png")));
    s->setSpriteFrame("quad.png");
    EXPECT_EQ(s->getContentSize(), Size(8, 4));
}

TEST_F(GlTest, EqualZOrderDrawsInInsertionOrderInBatchesAndOutside) {
    assets.solidPng("red.png", 8, 8, kRed);
    assets.png("two.png", 16, 8, [](int x, int) { return x < 8 ? kRed : kGreen; });
    for (bool batched : {false, true}) {
        SCOPED_TRACE(batched ? "in a batch node" : "loose sprites");
        scene->removeAllChildren();
        Node* holder = scene;
        Sprite *a, *b;
        if (batched) {
            auto* batch = SpriteBatchNode::create("two.png", 4);
            ASSERT_NE(batch, nullptr);
            scene->addChild(batch);
            holder = batch;
            a = Sprite::createWithTexture(batch->getTexture());
            a->setTextureRect(Rect(0, 0, 8, 8));
            b = Sprite::createWithTexture(batch->getTexture());
            b->setTextureRect(Rect(8, 0, 8, 8));
        } else {
            a = Sprite::create("red.png");
            b = Sprite::create("two.png");
            b->setTextureRect(Rect(8, 0, 8, 8));
        }
        a->setScale(5);
        b->setScale(5);
        a->setPosition(500, 300);
        b->setPosition(520, 300);  // overlaps a from x 500 to 520
        holder->addChild(a, 3);
        holder->addChild(b, 3);
        gl.frame();
        EXPECT_COLOR(gl.at(510, 300), kGreen);  // the later one is on top
        EXPECT_COLOR(gl.at(485, 300), kRed);
        holder->reorderChild(a, 3);  // reordering counts as added last
        gl.frame();
        EXPECT_COLOR(gl.at(510, 300), kRed);
        holder->reorderChild(a, 2);  // a lower z-order goes below whatever came later
        gl.frame();
        EXPECT_COLOR(gl.at(510, 300), kGreen);
    }
}

TEST_F(GlTest, AFiveHundredSpriteBatchNodeIsOneDrawCallAndTheNullBackEndCountsTheSame) {
    assets.solidPng("batch/dot.png", 4, 4, kWhite);
    assets.solidPng("other.png", 4, 4, kRed);
    auto* batch = SpriteBatchNode::create("batch/dot.png", 29);
    ASSERT_NE(batch, nullptr);
    scene->addChild(batch);
    for (int i = 0; i < 500; ++i) {
        Sprite* s = Sprite::createWithTexture(batch->getTexture());
        s->setPosition(float(10 + (i % 50) * 20), float(10 + (i / 50) * 20));
        batch->addChild(s, i % 3);  // mixed z-orders still make one call
    }
    gl.frame();
    EXPECT_EQ(gl.gl().getFrameStats().drawCalls, 1u);
    EXPECT_EQ(gl.gl().getFrameStats().quads, 500u);
    EXPECT_COLOR(gl.at(10, 10), kWhite);
    EXPECT_COLOR(gl.at(990, 190), kWhite);

    // A sprite of another picture cannot join; loose sprites break batches only where the
    // texture changes.
    {
        rt::LogCapture log;
        batch->addChild(Sprite::create("other.png"));
        EXPECT_EQ(batch->getChildrenCount(), 500u);
        EXPECT_NE(log.errors.find("another picture"), std::string::npos);
    }
    for (int i = 0; i < 6; ++i) {
        Sprite* s = Sprite::create(i < 2 || i == 4 ? "other.png" : "batch/dot.png");
        s->setPosition(float(1100), float(20 + i * 10));
        scene->addChild(s);
    }
    gl.frame();
    // batch + [other other] + [dot dot] + [other] + [dot]
    EXPECT_EQ(gl.gl().getFrameStats().drawCalls, 5u);
    EXPECT_EQ(gl.gl().getFrameStats().quads, 506u);

    NullRenderer null;
    Director::instance().setRenderer(&null);
    Director::instance().drawFrame();
    Director::instance().setRenderer(&gl.gl());
    EXPECT_EQ(null.getFrameStats().drawCalls, 5u);
    EXPECT_EQ(null.getFrameStats().quads, 506u);
}

TEST_F(GlTest, ColourLayersBlendWithPremultipliedAlpha) {
    assets.solidPng("half.png", 4, 4, Color4B{0, 0, 255, 128});
    scene->addChild(LayerColor::create(Color4B{255, 0, 0, 255}));
    scene->addChild(LayerColor::create(Color4B{0, 255, 0, 128}, 100, 100));
    Sprite* s = Sprite::create("half.png");
    s->setScale(10);
    s->setPosition(600, 300);
    scene->addChild(s);
    gl.frame();
    EXPECT_COLOR(gl.at(50, 50), (Color4B{127, 128, 0, 255}));
    EXPECT_COLOR(gl.at(600, 300), (Color4B{127, 0, 128, 255}));  // a half-transparent picture over red
    EXPECT_COLOR(gl.at(900, 500), kRed);
}

// Opaque pictures are drawn without blending when nothing shows through; faded ones, and the
// half-transparent ones drawn after them, still blend.
TEST_F(GlTest, OpaquePicturesCoverWhatIsBelowAndFadedOrSeeThroughOnesStillBlend) {
    assets.solidPng("solid.png", 4, 4, kBlue);
    assets.solidPng("half.png", 4, 4, Color4B{0, 255, 0, 128});
    scene->addChild(LayerColor::create(Color4B{255, 0, 0, 255}));
    auto place = [&](const char* file, float x, uint8_t opacity) {
        Sprite* s = Sprite::create(file);
        s->setScale(10);
        s->setPosition(x, 300);
        s->setOpacity(opacity);
        scene->addChild(s);
        return s;
    };
    place("solid.png", 200, 255);
    place("solid.png", 400, 128);
    place("half.png", 400, 255);  // over the faded one, right after it
    place("solid.png", 600, 255);
    place("half.png", 600, 255);  // right after an opaque one
    EXPECT_TRUE(TextureCache::instance().getTextureForKey("solid.png")->isOpaque());
    EXPECT_FALSE(TextureCache::instance().getTextureForKey("half.png")->isOpaque());
    gl.frame();
    EXPECT_COLOR(gl.at(200, 300), kBlue);
    EXPECT_COLOR(gl.at(400, 300), (Color4B{64, 128, 64, 255}));  // red under faded blue, under half green
    EXPECT_COLOR(gl.at(600, 300), (Color4B{0, 128, 127, 255}));  // half green over opaque blue
}

// A picture that frames an empty middle is drawn as the bands around it, in its one draw call:
// the frame lands where the whole picture would, scaled, and the middle shows what is below.
TEST_F(GlTest, AFrameWithAnEmptyMiddleDrawsItsBordersOnlyAndLetsTheMiddleThrough) {
    assets.png("frame.png", 200, 160, [](int x, int y) {
        bool border = x < 20 || x >= 180 || y < 10 || y >= 150;
        return border ? (y < 80 ? kBlue : kWhite) : Color4B{0, 0, 0, 0};
    });
    scene->addChild(LayerColor::create(Color4B{255, 0, 0, 255}));
    Sprite* s = Sprite::create("frame.png");
    ASSERT_NE(s, nullptr);
    const Rect hole = s->getTexture()->getClearInterior();
    EXPECT_EQ(hole, Rect(22, 12, 156, 136));  // two texels clear of the border
    s->setScale(2);
    s->setPosition(568, 320);  // covers 368..768 x 160..480
    scene->addChild(s);
    gl.frame();
    // The ground, then the frame: its opaque bands without blending, the ring by the hole blended.
    EXPECT_EQ(gl.gl().getFrameStats().drawCalls, 3u);
    EXPECT_COLOR(gl.at(568, 320), kRed);    // the middle
    EXPECT_COLOR(gl.at(380, 280), kWhite);  // left border, lower half (y up)
    EXPECT_COLOR(gl.at(380, 400), kBlue);   // left border, upper half
    EXPECT_COLOR(gl.at(568, 470), kBlue);   // top border
    EXPECT_COLOR(gl.at(568, 165), kWhite);  // bottom border
    EXPECT_COLOR(gl.at(760, 170), kWhite);  // bottom-right corner
    EXPECT_COLOR(gl.at(412, 320), kRed);    // just inside the left border
    EXPECT_COLOR(gl.at(770, 320), kRed);    // just outside the picture
}

// A file picture with a clear middle keeps only the bands around it, cut into pieces packed
// together; however a sprite draws it (scaled, turned, flipped, a part of it straddling pieces and
// middle, added, with the fill savings on and off, after a lost context) it gives the pixels the
// whole picture gives.
TEST_F(GlTest, AFrameKeptInPiecesDrawsThePixelsOfTheWholePicture) {
    // Every texel unlike its neighbours, so one read from the wrong place shows.
    auto texel = [](int x, int y) {
        if (x >= 40 && x < 260 && y >= 30 && y < 170) return Color4B{0, 0, 0, 0};
        uint32_t h = uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u;
        h ^= h >> 13;
        h *= 0x5bd1e995u;
        h ^= h >> 15;
        return Color4B{uint8_t(h), uint8_t(h >> 8), uint8_t(h >> 16), uint8_t(128 + (h >> 25))};
    };
    assets.png("frame.png", 300, 200, texel);
    RefPtr<Texture> pieced(TextureCache::instance().addImage("frame.png"));
    ASSERT_TRUE(pieced && pieced->isStoredInPieces());
    EXPECT_LT(pieced->getStoredWide() * pieced->getStoredHigh(), 300 * 200 * 2 / 3);
    auto bytes = Files::instance().readBytes("frame.png");
    auto decoded = decodePng(bytes->data(), bytes->size(), "frame.png");
    ASSERT_TRUE(decoded);
    RefPtr<Texture> whole(Texture::createFromImage(std::move(*decoded), "whole"));
    ASSERT_FALSE(whole->isStoredInPieces());
    // What the game asks of the picture (the room window, the opaque bands) speaks of the whole.
    EXPECT_EQ(pieced->getContentSize(), whole->getContentSize());
    EXPECT_EQ(pieced->getClearInterior(), whole->getClearInterior());
    EXPECT_EQ(pieced->getSeeThroughBounds(), whole->getSeeThroughBounds());

    struct Case {
        const char* name;
        float scale, rotation;
        bool flipX, flipY;
        Rect part;  // none: the whole picture
        bool added;
    };
    const Case cases[] = {
        {"one texel a pixel", 1, 0, false, false, {}, false},
        {"scaled up", 2.5f, 0, false, false, {}, false},
        {"scaled down", 0.6f, 0, false, false, {}, false},
        {"turned a quarter", 1, 90, false, false, {}, false},
        {"flipped both ways", 1.3f, 0, true, true, {}, false},
        {"a part across bands and middle", 1.5f, 0, false, false, Rect(20, 10, 150, 120), false},
        {"added", 1, 0, false, false, {}, true},
    };
    auto draw = [&](Texture* t, const Case& c) {
        scene->removeAllChildren();
        scene->addChild(LayerColor::create(Color4B{40, 90, 160, 255}));
        Sprite* s = Sprite::createWithTexture(t);
        if (c.part.size.width > 0) s->setTextureRect(c.part);
        s->setScale(c.scale);
        s->setRotation(c.rotation);
        s->setFlippedX(c.flipX);
        s->setFlippedY(c.flipY);
        if (c.added) s->setBlendFunc(BlendFunc::additive());
        s->setPosition(568, 320);
        scene->addChild(s);
        gl.frame();
        return gl.gl().readPixels(0, 0, 1136, 640);
    };
    for (bool saving : {true, false}) {
        Renderer::setFillSaving(saving);
        for (const Case& c : cases)
            EXPECT_TRUE(draw(whole.get(), c) == draw(pieced.get(), c))
                << c.name << (saving ? "" : ", without the fill savings");
    }
    Renderer::setFillSaving(true);
    ASSERT_TRUE(gl.app().recreateContext());
    EXPECT_TRUE(draw(whole.get(), cases[1]) == draw(pieced.get(), cases[1])) << "after a lost context";
}

TEST_F(GlTest, TheStatsDisplayDrawsInTheCornerWithoutCountingItself) {
    gl.gl().setStatsDisplay(true);
    gl.frame();
    EXPECT_EQ(gl.gl().getFrameStats().drawCalls, 0u);
    bool lit = false;
    for (int y = 0; y < 40 && !lit; ++y)
        for (int x = 0; x < 40 && !lit; ++x) lit = gl.at(x, y).r > 200 && gl.at(x, y).g > 200;
    EXPECT_TRUE(lit);
    gl.gl().setStatsDisplay(false);
    gl.frame();
    for (int y = 0; y < 40; y += 3)
        for (int x = 0; x < 40; x += 3) EXPECT_COLOR(gl.at(x, y), kBlack);
}

TEST_F(GlTest, ALostContextIsRebuiltAndTheNextFrameMatches) {
    writeQuadrantAtlas(assets);
    ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile("batch/test.plist"));
    // A picture made in memory must come back too, not only files.
    Image img;
    img.width = img.height = 2;
    img.rgba.assign(16, 255);
    RefPtr<Texture> memory = Texture::createFromImage(img, "memory");
    // One that can be remade drops its pixels after the upload and is remade, premultiplied as at
    // first, for the new context.
    Image half;
    half.width = half.height = 2;
    for (int i = 0; i < 4; ++i) half.rgba.insert(half.rgba.end(), {255, 0, 0, 128});
    int remakes = 0;
    RefPtr<Texture> remade = Texture::createFromImage(half, "remade", false, [&]() -> std::optional<Image> {
        ++remakes;
        return half;
    });
    Sprite* c = Sprite::createWithTexture(remade.get());
    c->setScale(10);
    c->setPosition(500, 400);
    scene->addChild(c);
    Sprite* a = Sprite::createWithSpriteFrameName("quad_rot.png");
    a->setScale(10);
    a->setPosition(300, 200);
    scene->addChild(a);
    Sprite* b = Sprite::createWithTexture(memory.get());
    b->setScale(10);
    b->setPosition(700, 200);
    scene->addChild(b);
    scene->addChild(LayerColor::create(Color4B{0, 0, 255, 255}, 50, 50));
    gl.frame();
    auto before = gl.gl().readPixels(0, 0, 1136, 640);
    test::BusRecorder observer;
    observer.observe("event_come_to_foreground");
    uint32_t generation = gl.gl().contextGeneration();
    ASSERT_TRUE(gl.app().recreateContext());
    EXPECT_NE(gl.gl().contextGeneration(), generation);
    EXPECT_EQ(observer.count("event_come_to_foreground"), 1);
    gl.frame();
    auto after = gl.gl().readPixels(0, 0, 1136, 640);
    EXPECT_TRUE(before == after) << "the frame after the new context differs";
    EXPECT_COLOR(gl.at(700, 200), kWhite);
    EXPECT_EQ(remakes, 1);
    EXPECT_NEAR(gl.at(500, 400).r, 128, 2);  // premultiplied again
    observer.stop();
}

TEST_F(GlTest, FrameCaptureWritesTheFrameAsAPngWithRowsFromTheTop) {
    scene->addChild(LayerColor::create(Color4B{255, 0, 0, 255}, 1136, 100));  // a red band at the bottom
    std::string out = (assets.path() / "shot.png").string();
    gl.gl().captureNextFrame(out);
    gl.frame();
    auto bytes = Files::instance().readBytes("shot.png");
    ASSERT_TRUE(bytes);
    auto img = decodePng(bytes->data(), bytes->size(), "shot.png");
    ASSERT_TRUE(img);
    ASSERT_EQ(img->width, 1136);
    ASSERT_EQ(img->height, 640);
    auto px = [&](int x, int y) {
        const uint8_t* p = &img->rgba[(size_t(y) * 1136 + size_t(x)) * 4];
        return Color4B{p[0], p[1], p[2], p[3]};
    };
    EXPECT_COLOR(px(10, 635), kRed);  // bottom of the screen is the last row
    EXPECT_COLOR(px(10, 10), kBlack);
    EXPECT_FALSE(gl.gl().captureFrame((assets.path() / "no-such-dir" / "x.png").string()));
}
