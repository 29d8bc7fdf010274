// The desktop application: command line, the fixed-step loop with its capture option, resizes.
#include <SDL2/SDL.h>

#include "RenderTestSupport.h"
#include "engine/core/Node.h"

using namespace eng;

// Each row is parsed into a fresh config. Accepted rows then run their own check on the result,
// while rejected rows must leave a message in the error string.
TEST(SdlApp, CommandLineOptions) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        // Rejected rows leave this empty, and calling an empty std::function throws, so the loop
        // tests it before the call.
        std::function<void(const AppConfig&, const std::vector<std::string>&)> check;
    };
    // clang-format off
    const Case cases[] = {
        {{}, true, [](const AppConfig& c, auto&) { EXPECT_EQ(c.width, 1136); EXPECT_EQ(c.height, 640); EXPECT_FALSE(c.fullscreen); }},
        {{"--fullscreen", "--window", "1024x768", "--stats"}, true,
         [](const AppConfig& c, auto&) {
             EXPECT_TRUE(c.fullscreen);
             EXPECT_EQ(c.width, 1024);
             EXPECT_EQ(c.height, 768);
             EXPECT_TRUE(c.showStats);
         }},
        {{"--capture", "shot.png"}, true,
         [](const AppConfig& c, auto&) { EXPECT_EQ(c.capturePath, "shot.png"); EXPECT_EQ(c.captureFrame, 1u); }},
        {{"--capture-frame", "90", "--capture", "s.png", "--frames", "91"}, true,
         [](const AppConfig& c, auto&) { EXPECT_EQ(c.captureFrame, 90u); EXPECT_EQ(c.maxFrames, 91u); }},
        {{"--assets", "dir", "--seed", "3"}, true,
         [](const AppConfig&, const std::vector<std::string>& rest) {
             // Options the parser does not know are not errors: they come back with their values,
             // in the order given.
             EXPECT_EQ(rest, (std::vector<std::string>{"--assets", "dir", "--seed", "3"}));
         }},
        {{"--window", "big"}, false, {}},
        {{"--window", "10x10"}, false, {}},
        {{"--window"}, false, {}},
        {{"--capture"}, false, {}},
        {{"--capture-frame", "0"}, false, {}},
        {{"--frames", "-1"}, false, {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        AppConfig config;
        std::vector<std::string> rest;
        std::string error;
        // The first row has no arguments, so the message must not index into its empty list.
        EXPECT_EQ(config.parseArgs(c.args, &rest, &error), c.ok) << (c.args.empty() ? "" : c.args[0]);
        if (c.ok && c.check) c.check(config, rest);
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
        }
    }
}

TEST(SdlApp, TheLoopStepsWholeFramesAndCapturesTheFrameAskedFor) {
    rt::EngineReset reset;
    rt::TempAssets assets;
    // SDL picks its video driver when video starts, so this has to be set before init.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    AppConfig config;
    // The capture goes into the temporary asset root, which lets the bare name find it again
    // through Files below.
    std::string shot = (assets.path() / "frame3.png").string();
    ASSERT_TRUE(
        config.parseArgs({"--capture-frame", "3", "--capture", shot, "--frames", "4", "--no-vsync"}, nullptr, nullptr));
    config.hidden = true;
    SdlApp app;
    ASSERT_TRUE(app.init(config));
    Scene* scene = Scene::create();
    LayerColor* layer = LayerColor::create(Color4B{0, 0, 0, 255});
    scene->addChild(layer);
    // Each update brightens the layer, so the capture tells which frame it was.
    std::vector<float> dts;
    layer->schedule("count", [&](double dt) {
        dts.push_back(dt);
        // Red is 50, 100, 150, 200 over the four updates, so it stays within a byte and differs in
        // every frame.
        layer->setColor(Color3B{uint8_t(dts.size() * 50), 0, 0});
    });
    Director::instance().runWithScene(scene);
    app.run();
    EXPECT_EQ(app.framesDrawn(), 4u);
    EXPECT_EQ(dts.size(), 4u);
    for (float dt : dts) EXPECT_FLOAT_EQ(dt, 1.f / 60.f);
    auto bytes = Files::instance().readBytes("frame3.png");
    ASSERT_TRUE(bytes);
    auto img = decodePng(bytes->data(), bytes->size(), "frame3.png");
    ASSERT_TRUE(img);
    // The first byte is the red of the top-left pixel: 3 * 50 = 150. A capture one frame early
    // would give 100, one late 200, both far outside the tolerance.
    EXPECT_NEAR(img->rgba[0], 150, 1);  // the third update's colour
}

TEST(SdlApp, AResizeGivesTheDirectorTheNewDrawableSize) {
    rt::EngineReset reset;
    rt::GlApp gl;
    ASSERT_TRUE(gl.ok());
    int w = 0, h = 0;
    gl.app().drawableSize(w, h);
    EXPECT_EQ(Director::instance().getFrameSize(), Size(float(w), float(h)));
    SDL_SetWindowSize(gl.app().window(), 1024, 768);
    // The director learns of the new size from the window event, so no frame need be drawn first.
    gl.app().pumpEvents();
    gl.app().drawableSize(w, h);
    ASSERT_EQ(w, 1024) << "the offscreen driver did not resize";
    EXPECT_EQ(Director::instance().getFrameSize(), Size(1024, 768));
    // The larger ratio wins: 768 / 640 = 1.2 against 1024 / 1136 = 0.90. The design is then about
    // 1363 pixels wide in a 1024 pixel window.
    EXPECT_FLOAT_EQ(Director::instance().getScale(), 1.2f);  // no border: 4:3 is cut left and right
}
