// What a batch node hands the renderer: its sprites and their sprite children in scene-graph order,
// with cascaded opacity, in one submission. Recorded headless.
#include "RenderTestSupport.h"
#include "engine/platform/HeadlessApp.h"
#include "engine/render/Sprite.h"

using namespace eng;

namespace {
struct Recorder : Renderer {
    struct Call {
        Texture* texture;
        std::vector<Quad> quads;
    };
    std::vector<Call> calls;
    void beginFrame(const Viewport& v) override {
        calls.clear();
        Renderer::beginFrame(v);
    }

protected:
    void submit(Texture* t, BlendFunc, const Quad* q, size_t n) override { calls.push_back({t, {q, q + n}}); }
};
}  // namespace

TEST(BatchOrder, SpritesAndTheirChildrenGoInSceneGraphOrderInOneCall) {
    rt::EngineReset reset;
    rt::TempAssets assets;
    HeadlessApp app;
    Recorder rec;
    Director::instance().setRenderer(&rec);
    assets.solidPng("batch/a.png", 4, 4, Color4B{});
    Scene* scene = Scene::create();
    Director::instance().runWithScene(scene);
    auto* batch = SpriteBatchNode::create("batch/a.png");
    ASSERT_NE(batch, nullptr);
    batch->setCascadeOpacityEnabled(true);
    batch->setOpacity(128);
    scene->addChild(batch);
    // Each sprite is told apart by where it stands: x = 10 * its letter's place.
    auto sprite = [&](int x) {
        Sprite* s = Sprite::createWithTexture(batch->getTexture());
        s->setPosition(float(x), 0);
        return s;
    };
    Sprite* a = sprite(10);
    Sprite* b = sprite(20);
    Sprite* c = sprite(30);
    batch->addChild(a, 0);
    batch->addChild(b, -1);
    batch->addChild(c, 0);
    c->addChild(sprite(10), -1);  // d: world x 40 (30 + 10)
    c->addChild(sprite(20), 1);   // e: world x 50
    {
        rt::LogCapture log;
        c->addChild(Node::create());  // not a sprite: refused inside a batch
        EXPECT_NE(log.errors.find("must be a sprite"), std::string::npos);
    }
    app.step();
    Director::instance().setRenderer(&app.renderer());
    ASSERT_EQ(rec.calls.size(), 1u);
    EXPECT_EQ(rec.calls[0].texture, batch->getTexture());
    std::vector<int> order;
    for (const Quad& q : rec.calls[0].quads) order.push_back(int(std::lround((q.bl.x + q.tr.x) / 2)));
    // c is 4 wide centred on 30, so its children at 10 and 20 land at 30 - 2 + 10 and 30 - 2 + 20.
    EXPECT_EQ(order, (std::vector<int>{20, 10, 38, 30, 48}));
    for (const Quad& q : rec.calls[0].quads) EXPECT_EQ(q.bl.a, 128) << "opacity cascades from the batch node";
}
