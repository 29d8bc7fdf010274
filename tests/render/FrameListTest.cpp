// Atlas frame lists into the sprite-frame cache, pictures into the texture cache, and the purge
// that a scene change runs. Headless: nothing here needs GL.
#include <chrono>
#include <thread>

#include "RenderTestSupport.h"
#include "engine/platform/HeadlessApp.h"
#include "engine/render/Animation.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"

using namespace eng;

namespace {

// Writes small atlas lists and pictures into a temporary asset folder and loads them through the
// engine's caches, checking what was read, what was refused and what a purge leaves. The helper
// wraps frame entries and metadata in a property list, so each test spells out only the keys it is
// about. The caches are reached through shared instances, so tests that load the same name several
// times empty them between rounds; otherwise an earlier result could answer for a later one.
std::string frameList(const std::string& frames, const std::string& metadata) {
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>frames</key><dict>" + frames +
           "</dict><key>metadata</key><dict>" + metadata + "</dict></dict></plist>";
}

struct FrameLists : ::testing::Test {
    rt::EngineReset reset;
    rt::TempAssets assets;
    HeadlessApp app;
    // The size matters to the tests below: a frame must fit inside 64 x 32 pixels to be accepted.
    void SetUp() override { assets.solidPng("batch/hero.png", 64, 32, Color4B{1, 2, 3, 255}); }
};

}  // namespace

// The same facts are written with different key names in each format, and must end up in the same
// four properties of a frame.
TEST_F(FrameLists, ReadsThePackerKeySets) {
    struct Case {
        const char* name;
        std::string entry;
        std::string metadata;
        Rect rect;
        bool rotated;
        Vec2 offset;
        Size original;
    };
    // The picture is named without a folder; it is looked for beside the list, which is why the
    // check below expects batch/hero.png.
    const std::string fmt2 = "<key>format</key><integer>2</integer><key>textureFileName</key><string>hero.png</string>";
    // clang-format off
    const Case cases[] = {
        {"format 2", "<key>frame</key><string>{{1,2},{10,12}}</string><key>offset</key><string>{0,0}</string>"
                     "<key>rotated</key><false/><key>sourceSize</key><string>{10,12}</string>",
         fmt2, Rect(1, 2, 10, 12), false, {}, Size(10, 12)},
        {"format 2 rotated and trimmed",
         "<key>frame</key><string>{{20,0},{10,30}}</string><key>offset</key><string>{-1.5,2}</string>"
         "<key>rotated</key><true/><key>sourceColorRect</key><string>{{0,0},{10,30}}</string>"
         "<key>sourceSize</key><string>{13,34}</string>",
         fmt2, Rect(20, 0, 10, 30), true, {-1.5f, 2}, Size(13, 34)},
        {"format 3 keys",
         "<key>textureRect</key><string>{{4,4},{8,8}}</string><key>spriteOffset</key><string>{1,-1}</string>"
         "<key>textureRotated</key><false/><key>spriteSourceSize</key><string>{10,10}</string>"
         "<key>spriteSize</key><string>{8,8}</string>",
         "<key>format</key><integer>3</integer><key>textureFileName</key><string>hero.png</string>",
         Rect(4, 4, 8, 8), false, {1, -1}, Size(10, 10)},
        {"format 0 numbers",
         "<key>x</key><integer>3</integer><key>y</key><integer>5</integer><key>width</key><integer>6</integer>"
         "<key>height</key><integer>7</integer><key>offsetX</key><real>0</real><key>offsetY</key><real>0</real>"
         "<key>originalWidth</key><integer>6</integer><key>originalHeight</key><integer>7</integer>",
         "<key>format</key><integer>0</integer>", Rect(3, 5, 6, 7), false, {}, Size(6, 7)},
        {"no picture name: the list's own name with .png", "<key>frame</key><string>{{0,0},{4,4}}</string>", "",
         Rect(0, 0, 4, 4), false, {}, Size(4, 4)},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case reuses the list name and the frame name g1.png, so the frames of the case
        // before must go first.
        SpriteFrameCache::instance().removeSpriteFrames();
        assets.write("batch/hero.plist", frameList("<key>g1.png</key><dict>" + c.entry + "</dict>", c.metadata));
        ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile("batch/hero.plist"));
        SpriteFrame* f = SpriteFrameCache::instance().getSpriteFrameByName("g1.png");
        ASSERT_NE(f, nullptr);
        // A rotated frame keeps its unturned size: {{20,0},{10,30}} stays 10 wide and 30 high, and
        // only the flag tells that it lies turned in the picture.
        EXPECT_EQ(f->getRect(), c.rect);
        EXPECT_EQ(f->isRotated(), c.rotated);
        EXPECT_EQ(f->getOffset(), c.offset);
        // The size before trimming may be larger than the frame, as 13 x 34 for one of 10 x 30.
        // Where the list gives none, as in the last case, the frame's own 4 x 4 is expected.
        EXPECT_EQ(f->getOriginalSize(), c.original);
        // Compares the texture object itself, so the frame must use the cached picture and not a
        // second copy. In the two cases without a picture name, hero.plist must lead to hero.png.
        EXPECT_EQ(f->getTexture(), TextureCache::instance().getTextureForKey("batch/hero.png"));
    }
}

// The frames are judged one by one: a bad entry costs only itself, wherever it stands in the list.
TEST_F(FrameLists, BrokenFramesAreSkippedAndTheRestLoad) {
    rt::LogCapture log;
    assets.write("batch/hero.plist",
                 frameList("<key>good.png</key><dict><key>frame</key><string>{{0,0},{8,8}}</string></dict>"
                           "<key>garbled.png</key><dict><key>frame</key><string>{{0,zero},{8}}</string></dict>"
                           "<key>outside.png</key><dict><key>frame</key><string>{{60,0},{8,8}}</string></dict>"
                           // turned, it is 30 wide and 10 high: past the 32-high picture? no; past 64 wide? no
                           "<key>turned.png</key><dict><key>frame</key><string>{{30,0},{10,30}}</string>"
                           "<key>rotated</key><true/></dict>"
                           "<key>turned_out.png</key><dict><key>frame</key><string>{{40,0},{10,30}}</string>"
                           "<key>rotated</key><true/></dict>"
                           "<key>empty.png</key><dict><key>frame</key><string>{{0,0},{0,8}}</string></dict>",
                           "<key>format</key><integer>2</integer><key>textureFileName</key><string>hero.png</string>"));
    // Still true with four of the six frames refused.
    ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile("batch/hero.plist"));
    auto& cache = SpriteFrameCache::instance();
    EXPECT_NE(cache.getSpriteFrameByName("good.png"), nullptr);
    // Turned, it reaches 30 + 30 = 60 of 64 pixels across and fits. The one at 40 reaches 70 and
    // does not, though unturned it would end at 50; so the check has to swap width and height
    // first.
    EXPECT_NE(cache.getSpriteFrameByName("turned.png"), nullptr);
    // One for each way to fail: numbers that cannot be read, an edge at 60 + 8 = 68, a turned
    // frame too far right, and a width of zero.
    for (const char* bad : {"garbled.png", "outside.png", "turned_out.png", "empty.png"}) {
        EXPECT_EQ(cache.getSpriteFrameByName(bad), nullptr) << bad;
        // A skipped frame must be named in the log, so that whoever made the atlas can find it.
        EXPECT_NE(log.errors.find(bad), std::string::npos) << bad;
    }
}

// Here the whole list is refused, in contrast to single bad frames, and the log must hold the
// reason that belongs to the case.
TEST_F(FrameLists, UnusableListsAndPicturesAreRefusedWithAReason) {
    struct Case {
        const char* name;
        std::string plist;
        const char* reason;
    };
    // clang-format off
    const Case cases[] = {
        {"not XML", "\x89PNG garbage", "not a readable property list"},
        {"no frames",
         "<plist><dict><key>metadata</key><dict><key>textureFileName</key><string>hero.png</string></dict></dict></plist>",
         "no \"frames\" dictionary"},
        {"picture missing", frameList("", "<key>textureFileName</key><string>nope.png</string>"), "cannot be loaded"},
        {"picture outside the root", frameList("", "<key>textureFileName</key><string>../../../etc/hosts</string>"),
         "cannot be loaded"},
        {"value without key", "<plist><dict><string>x</string></dict></plist>", "without a key"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        assets.write("batch/bad.plist", c.plist);
        // A new capture for each case, so a reason logged by an earlier one cannot satisfy the
        // check.
        rt::LogCapture log;
        EXPECT_FALSE(SpriteFrameCache::instance().addSpriteFramesWithFile("batch/bad.plist"));
        EXPECT_NE(log.errors.find(c.reason), std::string::npos) << log.errors;
    }
    rt::LogCapture log;
    // A path that climbs out of the asset root is refused for the list itself, as it is for the
    // picture it names.
    EXPECT_FALSE(SpriteFrameCache::instance().addSpriteFramesWithFile("../escape.plist"));
    // An unknown frame name gives no sprite at all, not an empty one, and the missing name goes to
    // the log.
    EXPECT_EQ(Sprite::createWithSpriteFrameName("nothing.png"), nullptr);
    EXPECT_NE(log.errors.find("nothing.png"), std::string::npos);
}

TEST_F(FrameLists, BadPicturesAreRefusedWithoutCrashing) {
    // A real PNG to damage: one case keeps its first half, another its first 33 bytes, which are
    // the 8-byte signature and the 25-byte IHDR chunk, with no pixel data.
    std::vector<uint8_t> good = *Files::instance().readBytes("batch/hero.png");
    struct Case {
        const char* name;
        // A std::string built from iterators keeps zero bytes, which a PNG contains and which
        // would end a plain C string.
        std::string bytes;
    };
    // clang-format off
    const Case cases[] = {
        {"empty", ""},
        {"text", "hello, not a picture"},
        {"cut off", std::string(good.begin(), good.begin() + long(good.size() / 2))},
        {"header only", std::string(good.begin(), good.begin() + 33)},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        assets.write("bad.png", c.bytes);
        // The same file name is used in each round, so no texture from an earlier round may be
        // left to answer for it.
        TextureCache::instance().removeAllTextures();
        rt::LogCapture log;
        EXPECT_EQ(TextureCache::instance().addImage("bad.png"), nullptr);
        // The sprite is asked for as well: it must pass the failure on as null instead of carrying
        // a sprite without a picture.
        EXPECT_EQ(Sprite::create("bad.png"), nullptr);
        EXPECT_FALSE(log.errors.empty());
    }
    // Too large a picture is refused before its pixels are allocated.
    assets.solidPng("huge.png", 5000, 1, Color4B{});
    rt::LogCapture log;
    // The file is a valid PNG only one pixel high, so it is the width of 5000 that gets it
    // refused.
    EXPECT_EQ(TextureCache::instance().addImage("huge.png"), nullptr);
    EXPECT_NE(log.errors.find("out of range"), std::string::npos);
}

TEST_F(FrameLists, PicturesArePremultipliedAndCachedOnce) {
    // One half-transparent pixel and one fully transparent pixel that still has colour, the two
    // cases where premultiplying changes the bytes.
    assets.png("half.png", 2, 1, [](int x, int) {
        return x == 0 ? Color4B{255, 100, 0, 128} : Color4B{10, 20, 30, 0};
    });
    Texture* t = TextureCache::instance().addImage("half.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(TextureCache::instance().addImage("half.png"), t);
    EXPECT_EQ(TextureCache::instance().addImage("./half.png"), t);  // one picture, one texture
    const auto& px = *t->pixelsForUpload();
    // Each colour is multiplied by alpha / 255: 255 becomes 128, and 100 x 128 / 255 = 50.2
    // becomes 50. With alpha 0 the colour 10, 20, 30 goes to zero.
    EXPECT_EQ(std::vector<uint8_t>(px.begin(), px.end()), (std::vector<uint8_t>{128, 50, 0, 128, 0, 0, 0, 0}));
}

// A picture decoded ahead on worker threads, or on one worker in turn, is the same texture, with
// the same pixels, as one decoded at its first use; a broken one is refused at its use as ever.
TEST_F(FrameLists, PrefetchedPicturesMatchThoseDecodedAtFirstUse) {
    assets.png("half.png", 2, 1, [](int x, int) {
        return x == 0 ? Color4B{255, 100, 0, 128} : Color4B{10, 20, 30, 0};
    });
    assets.write("bad.png", "hello, not a picture");
    TextureCache& cache = TextureCache::instance();
    // Both ways of prefetching run on the same cache, and the removal at the end of the round
    // gives the second one an empty start.
    for (bool inTurn : {false, true}) {
        SCOPED_TRACE(inTurn ? "in turn" : "at once");
        // A good picture, a broken one and one that does not exist. The "./" forms check that the
        // cache treats both spellings as one picture.
        const std::vector<std::string> pictures{"half.png", "./bad.png", "missing.png"};
        if (inTurn) {
            cache.prefetchInTurn(pictures);
            while (cache.isDecoding("bad.png")) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // half.png stands before bad.png in the list, so once the second is done the first
            // must be done too.
            EXPECT_FALSE(cache.isDecoding("./half.png"));  // decoded in the order given
        } else {
            cache.prefetch(pictures);
        }
        // There is no wait before this in the "at once" round: the picture may still be decoding,
        // and the call must return the finished texture all the same.
        Texture* t = cache.addImage("./half.png");
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(cache.addImage("half.png"), t);
        EXPECT_FALSE(cache.isDecoding("half.png"));
        const auto& px = *t->pixelsForUpload();
        EXPECT_EQ(std::vector<uint8_t>(px.begin(), px.end()), (std::vector<uint8_t>{128, 50, 0, 128, 0, 0, 0, 0}));
        // One alpha of 128 and one of 0 are in the picture, so a prefetched texture must also know
        // that it is not opaque.
        EXPECT_FALSE(t->isOpaque());
        // The capture starts only now, after the prefetch, so the error it needs has to be logged
        // when the picture is used.
        rt::LogCapture log;
        EXPECT_EQ(cache.addImage("bad.png"), nullptr);
        EXPECT_FALSE(log.errors.empty());
        cache.removeAllTextures();  // waits for what is still being decoded
    }
    // A scene change while the worker has a long way to go stops it after its current picture.
    std::vector<std::string> many;
    // Twenty pictures of 256 x 256 give the worker enough to do that the removal is likely to come
    // while it is busy.
    for (int i = 0; i < 20; ++i) {
        many.push_back("big" + std::to_string(i) + ".png");
        assets.solidPng(many.back(), 256, 256, Color4B{1, 2, 3, 255});
    }
    cache.prefetchInTurn(many);
    cache.removeAllTextures();
    // Pictures the worker never reached must not stay marked as being decoded either.
    for (const std::string& picture : many) EXPECT_FALSE(cache.isDecoding(picture)) << picture;
    // Nothing decoded before the stop may turn up in the cache after it was emptied.
    EXPECT_EQ(cache.size(), 0u);
}

TEST_F(FrameLists, ASceneChangePurgeEmptiesEveryCacheButDrawnSpritesKeepTheirPictures) {
    // Fills each of the four caches with one small thing first, since a purge of empty caches
    // would prove nothing.
    assets.write("batch/hero.plist",
                 frameList("<key>g1.png</key><dict><key>frame</key><string>{{0,0},{8,8}}</string></dict>",
                           "<key>textureFileName</key><string>hero.png</string>"));
    assets.solidPng("fonts/f.png", 8, 8, Color4B{});
    assets.write("fonts/f.fnt", "common lineHeight=10 base=8\npage id=0 file=\"f.png\"\n");
    ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile("batch/hero.plist"));
    ASSERT_NE(FontCache::instance().getFont("fonts/f.fnt"), nullptr);
    AnimationCache::instance().addAnimation(Animation::create(), "walk");
    // The sprite is in no scene, so this reference is what keeps it, and through it its picture,
    // alive over the purge.
    RefPtr<Sprite> hero = Sprite::createWithSpriteFrameName("g1.png");
    ASSERT_TRUE(hero);

    Director::instance().purgeCachedData();
    EXPECT_EQ(SpriteFrameCache::instance().size(), 0u);
    EXPECT_EQ(TextureCache::instance().size(), 0u);
    EXPECT_EQ(FontCache::instance().size(), 0u);
    EXPECT_EQ(AnimationCache::instance().size(), 0u);
    // The list must be forgotten along with its frames, so that the second load below reads it
    // again.
    EXPECT_FALSE(SpriteFrameCache::instance().isPlistLoaded("batch/hero.plist"));
    EXPECT_NE(hero->getTexture(), nullptr);
    // The width of hero.png shows that the sprite still holds the real picture after the cache let
    // go of it.
    EXPECT_EQ(hero->getTexture()->getPixelsWide(), 64);
    // Loading again after the purge makes a fresh picture.
    ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile("batch/hero.plist"));
    // The old texture is still held by the sprite, so its address cannot be reused, and different
    // pointers do mean a new texture.
    EXPECT_NE(SpriteFrameCache::instance().getSpriteFrameByName("g1.png")->getTexture(), hero->getTexture());
}
