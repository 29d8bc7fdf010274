// Coins on a small level: appearing, rolling between obstacles and room edges, falling off a
// ledge, crushed by a weight, taken by the hero, and the draws of value, speed and appearance.
#include <map>
#include <set>

#include "ItemsWorld.h"
#include "ShellFixture.h"
#include "items/Coin.h"

using namespace eng;
using items_test::ItemsWorld;

namespace {

struct Coins : ItemsWorld {
    void SetUp() override {
        ItemsWorld::SetUp();
        hero->unscheduleUpdate();  // he stays where a test puts him
        heroAt(45, kHeroFloorY);
    }
    // A coin whose map object has its corner on tile (i, j).
    Coin* coinOn(int i, int j, int chance = 0) {
        return Coin::create(layer, float(i * 45), float(540 - (j + 1) * 45), chance, map, false, hero);
    }
    int echoes() const { return soundsSinceMark("Mfx/coin_echo.ogg"); }
    struct Frame {
        float x, y;
        TMoveStatus status;
    };
    // Steps until the coin is gone (or `limit` frames), noting where it was after each frame.
    std::vector<Frame> run(Coin* coin, int limit = 600) {
        RefPtr<Coin> keep(coin);
        std::vector<Frame> trace;
        for (int f = 0; f < limit && coin->getParent(); ++f) {
            step();
            if (coin->getParent()) trace.push_back({coin->getPositionX(), coin->getPositionY(), coin->status});
        }
        return trace;
    }
};

}  // namespace

TEST_F(Coins, ACoinWithNoChanceToWaitAppearsInTheFirstFrameItsRoomIsShown) {
    for (int chance : {0, -5}) {  // a negative chance from the level file counts as 0
        markSounds();
        Coin* coin = coinOn(15, 10, chance);
        ASSERT_NE(coin, nullptr);
        RefPtr<Coin> keep(coin);
        EXPECT_EQ(coin->getPosition(), Vec2(675 + 13, 45 + 16));
        EXPECT_FALSE(coin->isVisible());
        EXPECT_GE(coin->getCoins(), 10);

        showRoom(0, 500, 0, 540);  // another room
        step(10);
        EXPECT_FALSE(coin->isVisible()) << chance;
        EXPECT_EQ(coin->status, MS_STAY);
        EXPECT_EQ(echoes(), 0);

        showRoom(0, 1080, 0, 540);
        step();
        EXPECT_TRUE(coin->isVisible()) << chance;
        EXPECT_EQ(echoes(), 1);
        ASSERT_TRUE(coin->status == MS_LEFT || coin->status == MS_RIGHT);
        // Set on the centre of its tile, then its first step.
        const float dx = coin->status == MS_LEFT ? -coin->getSpeed() : coin->getSpeed();
        EXPECT_FLOAT_EQ(coin->getPositionX(), 697 + dx);
        EXPECT_FLOAT_EQ(coin->getPositionY(), 68);
        EXPECT_EQ(coin->getNumberOfRunningActions(), 1u);  // the spin
        coin->toBoomDeath();
        coin->toBoomDeath();
    }
}

TEST_F(Coins, ACoinTurnsBackOnceAndVanishesAtTheNextObstacleWallsAndRoomEdgesAlike) {
    struct Case {
        const char* what;
        int tile;
        float roomLeft, roomRight;
        float leftStop, rightStop;  // where its edge meets the obstacle on either side
        bool firstMove;
    } cases[] = {
        {"between two low walls", 15, 0, 1080, 585, 810, false},
        {"between the room's edges", 21, 880, 1040, 880, 1040, false},
        {"boxed in by the room", 21, 955, 975, 955, 975, true},
    };
    for (const Case& c : cases) {
        showRoom(c.roomLeft, c.roomRight, 0, 540);
        Coin* coin = coinOn(c.tile, 10);
        ASSERT_NE(coin, nullptr);
        RefPtr<Coin> keep(coin);
        std::vector<Frame> trace = run(coin);
        EXPECT_EQ(coin->getParent(), nullptr) << c.what << ": gone at the second obstacle";
        if (c.firstMove) {
            EXPECT_TRUE(trace.empty()) << c.what;
            continue;
        }
        const float s = coin->getSpeed(), half = 13;
        int turns = 0;
        for (size_t f = 0; f < trace.size(); ++f) {
            EXPECT_GE(trace[f].x - half, c.leftStop) << c.what << " frame " << f;
            EXPECT_LE(trace[f].x + half, c.rightStop) << c.what << " frame " << f;
            EXPECT_FLOAT_EQ(trace[f].y, 68) << c.what;
            if (f > 0 && trace[f].status != trace[f - 1].status) ++turns;
        }
        EXPECT_EQ(turns, 1) << c.what;
        EXPECT_TRUE(coin->getHasBounced());
        // It went at the last obstacle's side: the next step would have met it.
        const Frame& last = trace.back();
        if (last.status == MS_LEFT) EXPECT_LE(last.x - s - half, c.leftStop) << c.what;
        else EXPECT_GE(last.x + s + half, c.rightStop) << c.what;
    }
}

TEST_F(Coins, ACoinRollsOffTheLedgeFallsTenPointsAFrameRollsOnAndIsTakenWhileFalling) {
    // The ledge is walled on the right, so the coin leaves it at its open left end (x 135)
    // whichever way it sets off; the hero stands on the floor below that end.
    heroAt(120, kHeroFloorY);
    Coin* coin = coinOn(6, 6);
    ASSERT_NE(coin, nullptr);
    RefPtr<Coin> keep(coin);
    std::vector<TMoveStatus> whenTaken;
    test::BusRecorder taker;
    taker.observe("MSG_COIN", [&](Ref* o) { whenTaken.push_back(static_cast<Coin*>(o)->status); });
    std::vector<Frame> trace = run(coin, 400);
    taker.stop();

    auto fallStart = std::find_if(trace.begin(), trace.end(), [](const Frame& f) { return f.status == MS_FALLING; });
    ASSERT_NE(fallStart, trace.end());
    ASSERT_NE(fallStart, trace.begin());
    const Frame before = *(fallStart - 1);
    EXPECT_EQ(before.status, MS_LEFT);
    EXPECT_FLOAT_EQ(before.y, 248);
    EXPECT_LT(fallStart->x, 135);
    auto fallEnd = std::find_if(fallStart, trace.end(), [](const Frame& f) { return f.status != MS_FALLING; });
    ASSERT_NE(fallEnd, trace.end());
    EXPECT_EQ(fallEnd - fallStart, 18);  // 248 down to 68; the next frame lands and rolls
    for (auto f = fallStart; f != fallEnd; ++f) {
        EXPECT_FLOAT_EQ(f->y, (f - 1)->y - 10);
        EXPECT_FLOAT_EQ(f->x, before.x);
    }
    EXPECT_EQ(fallEnd->status, MS_LEFT) << "rolls on the way it was going";
    EXPECT_FLOAT_EQ(fallEnd->y, 68);
    EXPECT_FLOAT_EQ(fallEnd->x, before.x - coin->getSpeed());
    EXPECT_FLOAT_EQ((fallEnd + 1)->x, before.x - 2 * coin->getSpeed());

    EXPECT_NE(std::find(whenTaken.begin(), whenTaken.end(), MS_FALLING), whenTaken.end());
}

TEST_F(Coins, AWeightComingDownOnACoinCrushesItUnpaid) {
    struct Case {
        TMapObject kind;
        bool crushed;
    } cases[] = {{MO_ROOM_OBJECT, true}, {MO_RESTRICT, false}};
    for (const Case& c : cases) {
        Coin* coin = coinOn(15, 10);
        ASSERT_NE(coin, nullptr);
        RefPtr<Coin> keep(coin);
        step();
        ASSERT_TRUE(coin->isVisible());
        heroAt(coin->getPositionX(), kHeroFloorY);
        test::BusRecorder heard;
        heard.observe("MSG_COIN");
        Node* weight = Node::create();
        map->addRoomObject(weight, c.kind);
        // Its bottom reaches into the coin's top, 5 points above its centre.
        map->updateRoomObjectRect(weight, Rect(coin->getPositionX() - 20, 73, 40, 40), MS_DOWN);
        step();
        EXPECT_EQ(coin->getParent() == nullptr, c.crushed) << c.kind;
        EXPECT_EQ(heard.count("MSG_COIN"), c.crushed ? 0 : 1) << c.kind;
        heard.stop();
        map->setRoomObject({});
        coin->toBoomDeath();
    }
}

TEST_F(Coins, ValueSpeedAndAppearanceAreDrawnOverTheirWholeRanges) {
    std::map<int, int> values;
    std::set<float> speeds;
    std::vector<RefPtr<Coin>> coins;
    for (int n = 0; n < 200; ++n) {
        Coin* coin = coinOn(15, 10, 99);
        ASSERT_NE(coin, nullptr);
        ++values[coin->getCoins()];
        speeds.insert(coin->getSpeed());
        EXPECT_GE(coin->getLuckyNumber(), 0);
        EXPECT_LE(coin->getLuckyNumber(), 99);
        coins.push_back(coin);
    }
    EXPECT_EQ(values.size(), 10u);
    for (auto [v, n] : values) {
        EXPECT_EQ(v % 10, 0);
        EXPECT_TRUE(v >= 10 && v <= 100) << v;
    }
    EXPECT_EQ(speeds, (std::set<float>{1, 2, 3}));

    // With "rnd" 99 a coin shows up one shown frame in a hundred, on average.
    std::vector<int> appeared(coins.size(), 0);
    for (int f = 1; f <= 1500; ++f) {
        step();
        for (size_t k = 0; k < coins.size(); ++k)
            if (!appeared[k] && coins[k]->isVisible()) appeared[k] = f;
    }
    double sum = 0;
    for (int f : appeared) {
        ASSERT_GT(f, 0);
        sum += f;
    }
    EXPECT_NEAR(sum / double(appeared.size()), 100, 25);
    for (auto& c : coins) c->toBoomDeath();
}
