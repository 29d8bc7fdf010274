// Pick-ups on a small level: what they post and when, their pictures, what is refused, and the
// objects a key's or a lock's record adds.
#include "ItemsWorld.h"
#include "items/Item.h"
#include "items/ItemCreator.h"
#include "engine/core/Assert.h"
#include "engine/render/SpriteFrame.h"

using namespace eng;
using items_test::ItemsWorld;

namespace {

struct Items : ItemsWorld {
    Item* make(float x, float y, const std::string& sprite = "boots", int count = 1,
               const std::string& message = "MSG_BOOTS", Hero* who = nullptr) {
        return ItemCreator::createItem(layer, x, y, false, IT_BOOTS, TItemAction{}, who ? who : hero, map, sprite,
                                       message, count);
    }
    SpriteFrame* frame(const char* name) { return SpriteFrameCache::instance().getSpriteFrameByName(name); }
};

}  // namespace

TEST_F(Items, AnItemPostsItsMessageEveryFrameItTouchesTheHeroInTheShownRoomAndNeverOutsideIt) {
    Item* item = make(100, kFloorTop);  // centre (117, 62): the hero's strip at x 112..122 meets it
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->getPosition(), Vec2(117, 62));
    ear.observe("MSG_BOOTS");
    heroAt(117, kHeroFloorY);
    step(5);
    ASSERT_EQ(ear.count("MSG_BOOTS"), 5);
    for (int f = 0; f < 5; ++f) {
        EXPECT_EQ(ear.posts()[f].frame, f + 1);
        EXPECT_EQ(ear.posts()[f].sender, item);
    }

    struct Case {
        const char* what;
        float left, right, bottom, top;
        bool frozen;
        int posts;
    } cases[] = {
        {"room to the right", 118, 1080, 0, 540, false, 0},
        {"room to the left", 0, 116, 0, 540, false, 0},
        {"room above", 0, 1080, 63, 540, false, 0},
        {"the room's edges on the item count as inside", 117, 117, 62, 62, false, 3},
        {"world frozen", 0, 1080, 0, 540, true, 0},
    };
    for (const Case& c : cases) {
        ear.clear();
        showRoom(c.left, c.right, c.bottom, c.top);
        Utils::sharedUtils()->isFrozen = c.frozen;
        step(3);
        EXPECT_EQ(ear.count("MSG_BOOTS"), c.posts) << c.what;
    }
    Utils::sharedUtils()->isFrozen = false;
    showRoom(0, 1080, 0, 540);

    ear.clear();
    heroAt(300, kHeroFloorY);
    step(3);
    EXPECT_EQ(ear.count("MSG_BOOTS"), 0) << "the hero walked away";

    // Taken inside the post: the item is gone at once and posts no more.
    heroAt(117, kHeroFloorY);
    test::BusRecorder taker;
    RefPtr<Item> kept(item);
    taker.observe("MSG_BOOTS", [](Ref* o) { static_cast<Node*>(o)->removeFromParent(); });
    step(3);
    EXPECT_EQ(ear.count("MSG_BOOTS"), 1);
    EXPECT_EQ(item->getParent(), nullptr);
    taker.stop();
}

TEST_F(Items, OneFrameIsAStillPictureAndMoreCycleAtAFifthOfASecondEach) {
    Item* still = make(100, 200, "boots", 1);
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(still->getSpriteFrame(), frame("boots.png"));
    EXPECT_EQ(still->getAnimation(), nullptr);
    EXPECT_EQ(still->getNumberOfRunningActions(), 0u);
    ASSERT_NE(still->getBatchNode(), nullptr);
    EXPECT_EQ(still->getBatchNode()->getParent(), layer);
    EXPECT_EQ(still->getBatchNode()->getLocalZOrder(), 2);

    Item* key = make(300, 200, "key", 3, "MSG_KEY");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->getPosition(), Vec2(317, 217));
    const char* shown[] = {"key1.png", "key2.png", "key3.png", "key1.png"};
    for (int k = 0; k < 4; ++k) {
        step(k == 0 ? 6 : 12);  // the middle of each 12-frame picture
        EXPECT_EQ(key->getSpriteFrame(), frame(shown[k])) << "frame " << ear.frame();
    }
    EXPECT_EQ(still->getSpriteFrame(), frame("boots.png"));
}

TEST_F(Items, AnItemWithoutAHeroOrAPictureIsNotMade) {
    resetAsserts();
    EXPECT_EQ(ItemCreator::createItem(layer, 0, 0, false, IT_KEY, TItemAction{}, nullptr, map, "boots", "MSG_KEY", 1),
              nullptr);
    EXPECT_EQ(assertCount(), 1);
    EXPECT_NE(lastAssert().text.find("Item"), std::string::npos);
    for (auto [sprite, count] : {std::pair<const char*, int>{"", 1}, {"", 3}, {"nosuchitem", 1}, {"boots", 4}}) {
        // "boots" with four frames looks for "boots1", which no atlas holds.
        EXPECT_EQ(make(0, 0, sprite, count), nullptr) << '"' << sprite << "\" x" << count;
    }
    // The atlas table knows "poison2" but the atlas lacks it: loading it again for nothing must
    // not leave the registry pointing at a batch that is gone by the next frame.
    EXPECT_EQ(make(0, 0, "poison2", 1), nullptr);
    step();
    Item* boots = make(100, 200);
    ASSERT_NE(boots, nullptr);
    ASSERT_NE(boots->getBatchNode(), nullptr);
    EXPECT_EQ(boots->getBatchNode()->getParent(), layer);
}

TEST_F(Items, ARecordMakesItsItemWithTheBottomLeftCornerOnTheTileCentre) {
    TItemAction record;
    record.canCreate = true;
    record.spriteName = "key";
    record.spriteCount = 3;
    record.pos = PointIJ{5, 9};
    record.type = IT_KEY;
    record.message = "MSG_KEY";
    Vec2 centre = map->getPositionForIJ(record.pos);
    ASSERT_EQ(centre, Vec2(247, 113));

    auto* made = dynamic_cast<Item*>(ItemCreator::createByAction(layer, record, hero, map));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getPosition(), Vec2(centre.x + 17, centre.y + 17));
    EXPECT_TRUE(made->getCanCreate());  // a key made by a lock makes the same again when taken
    EXPECT_EQ(made->getType(), IT_KEY);
    EXPECT_EQ(made->getMessage(), "MSG_KEY");
    EXPECT_EQ(made->getAction().spriteName, "key");
    EXPECT_EQ(made->getAction().pos, record.pos);
    EXPECT_EQ(made->getSpriteFrame(), frame("key1.png"));

    record.type = IT_BAT;
    size_t before = layer->getChildrenCount();
    EXPECT_EQ(ItemCreator::createByAction(layer, record, hero, map), nullptr);  // a bat's, not an item's
    EXPECT_EQ(layer->getChildrenCount(), before);
}
