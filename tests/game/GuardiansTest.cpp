// The guard, the warlock and the ghost in a two-room level: choosing where no marker is, walls,
// touches and shoves, the fire test and its timing, knock-downs, defeats and the return above the
// birth point, the ghost's flight through walls, and every marker rule with chosen draws.
#include <deque>

#include "ArenaFixture.h"
#include "ShellFixture.h"
#include "enemies/Bullet.h"
#include "enemies/Ghost.h"
#include "enemies/Ment1.h"
#include "enemies/Ment2.h"
#include "hero/Knife.h"
#include "engine/render/SpriteFrame.h"

using namespace eng;

namespace {

namespace fs = std::filesystem;

// Numbers handed to a guardian's AI in order; `fallback` once they run out.
struct Script {
    std::deque<int> queue;
    int fallback = 2;
    int used = 0;
    int next() {
        ++used;
        if (queue.empty()) return fallback;
        const int v = queue.front();
        queue.pop_front();
        return v;
    }
};

// guards.tmx: 40 x 12 tiles of 45 points, two rooms of 900 x 540. Row 11 is the floor (y 0..45),
// row 10 the lane, walled at columns 0 and 39, with a one-tile box at column 3 and a wall at 12.
// Column 16 is a wall from y 90 to 270. Room 1 has a ladder field (columns 21..37, rows 5..7)
// with every marker once on row 6, columns 22..36.
struct Guards : ::testing::Test {
    test::TempDir root{"guards"};
    HeadlessApp app;
    Layer* layer = nullptr;
    MapManager* map = nullptr;
    Hero* hero = nullptr;
    test::BusRecorder rec;
    std::vector<std::shared_ptr<Script>> scripts;

    // Tile centres as the map gives them (whole points), and a guard on the floor: centre + 12.
    static float col(int c) { return 45.f * c + 22; }
    static float rowY(int r) { return 540.f - 45.f * r - 22; }
    static constexpr float kStand = 80;
    static constexpr float kHeroY = 76;  // the hero standing on the floor

    void SetUp() override {
        const fs::path fx = fixtures::dir();
        fixtures::addHero(root);
        root.copy(fx / "guardians/Tiles/45/guards.tmx", "Tiles/45/guards.tmx");
        root.copyFiles(fx / "guardians/batch", {"ment1.png", "ment1.plist", "enimes.png", "enimes.plist"}, "batch");
        root.copyFiles(fx / "monsters/batch", {"objects.png", "objects.plist"}, "batch");
        root.copyFiles(fx / "monsters/particles", {"smoke.png", "spark.png"}, "particles");
        root.copyFiles(fx / "../../assets", {"Witch.plist", "fwboom.plist"});
        ASSERT_TRUE(Files::instance().setRoot(root.string()));
        Utils* u = Utils::sharedUtils();
        u->purgeMem();
        u->isFrozen = false;
        seedRandom(7);

        Scene* scene = Scene::create();
        Director::instance().runWithScene(scene);
        layer = Layer::create();
        scene->addChild(layer);
        map = MapManager::create();
        ASSERT_TRUE(map->loadLevel("guards.tmx"));
        layer->addChild(map, -10);
        hero = Hero::create(layer, 0, 0, map);
        ASSERT_NE(hero, nullptr);
        hero->unscheduleUpdate();
        hero->setPosition(1700, 450);  // far off in room 1, up in the air
        showRoom(0);
    }
    void TearDown() override {
        NotificationCenter::instance().removeAll();
        Director::instance().runWithScene(Scene::create());
        app.step();
    }

    void showRoom(int r) {
        Utils* u = Utils::sharedUtils();
        u->roomLeft = 900.f * r;
        u->roomRight = 900.f * r + 900;
        u->roomBottom = 0;
        u->roomTop = 540;
    }
    void step(int n = 1) { app.stepFrames(n); }

    // Built as the game layer builds it: from the level object's corner, then moved to its centre.
    // The guardian starts where it is put, with the first step behind it and the draws scripted.
    template <class G>
    G* make(float cx, float cy, std::deque<int> draws = {}, int fallback = 2) {
        G* g = G::create(layer, cx, cy, map, hero);
        if (!g) return nullptr;
        g->setPosition(cx, cy);
        g->setIsFirstStep(false);
        script(g, std::move(draws), fallback);
        return g;
    }
    template <class G>
    Script& script(G* g, std::deque<int> draws, int fallback = 2) {
        auto s = std::make_shared<Script>();
        s->queue = std::move(draws);
        s->fallback = fallback;
        scripts.push_back(s);
        g->setDraw([s] { return s->next(); });
        return *s;
    }

    static bool shows(const Sprite* s, const std::string& frame) {
        return s->isFrameDisplayed(SpriteFrameCache::instance().getSpriteFrameByName(frame));
    }

    // Shots fired since the mark (each plays the hit sound).
    static int hits() {
        int n = 0;
        for (const auto& r : shell::audio().requests("playEffect"))
            if (r.path.find("hit") != std::string::npos) ++n;
        return n;
    }
};

}  // namespace

TEST_F(Guards, EachKindIsBuiltFromItsLevelObjectAndOnlyWithAMap) {
    Ment1* m1 = Ment1::create(layer, 300, 45, map, hero);
    Ment2* m2 = Ment2::create(layer, 300, 45, map, hero);
    Ghost* g = Ghost::create(layer, 300, 45, map, hero);
    ASSERT_TRUE(m1 && m2 && g);
    // The point of construction: half the picture right of and below the corner.
    EXPECT_EQ(m1->getBirthPoint(), Vec2(324, 10));
    EXPECT_EQ(m2->getBirthPoint(), Vec2(324, 10));
    EXPECT_EQ(g->getBirthPoint(), Vec2(316, 22));
    EXPECT_FLOAT_EQ(m1->getScaleX(), 1.2f);
    EXPECT_FLOAT_EQ(m1->getScaleY(), 1.0f);
    EXPECT_FLOAT_EQ(g->getScaleX(), 1.5f);
    EXPECT_FLOAT_EQ(g->getScaleY(), 1.5f);
    EXPECT_EQ(g->getOpacity(), 250);
    EXPECT_EQ(m1->getParent()->getLocalZOrder(), 6);
    EXPECT_EQ(g->getParent()->getLocalZOrder(), 3);
    EXPECT_FLOAT_EQ(m1->getSpeed(), 2.5f);
    EXPECT_FLOAT_EQ(m2->getSpeed(), 4.0f);
    EXPECT_FLOAT_EQ(g->getSpeed(), 2.1f);
    EXPECT_EQ(m1->status, MS_STAY);
    EXPECT_TRUE(m1->getIsFirstStep());

    EXPECT_EQ(Ment1::create(layer, 300, 45, nullptr, hero), nullptr);
    EXPECT_EQ(Ment2::create(layer, 300, 45, nullptr, hero), nullptr);
    EXPECT_EQ(Ghost::create(layer, 300, 45, nullptr, hero), nullptr);
    EXPECT_EQ(Ment1::create(layer, 300, 45, map, nullptr), nullptr);
    step(5);
}

TEST_F(Guards, TheVeryFirstDecisionSendsAGuardLeft) {
    Ment1* m = Ment1::create(layer, 0, 0, map, hero);
    ASSERT_NE(m, nullptr);
    m->setPosition(col(7), kStand);
    script(m, {0});  // pursuit; the hero is far right, so its idle rule alone would go right
    hero->setPosition(col(15), 400);
    step();
    EXPECT_EQ(m->status, MS_LEFT);
    EXPECT_FALSE(m->getIsFirstStep());
}

TEST_F(Guards, StandingWhereNoMarkerIsAGuardChoosesAtOnceAndEveryFrameUntilItMoves) {
    hero->setPosition(col(1), 400);  // left of the guards, on another floor
    struct Case {
        const char* what;
        bool warlock;
        std::deque<int> draws;
        TMoveStatus want;
    };
    for (const Case& c : std::vector<Case>{{"mixed, odd", false, {2, 1}, MS_LEFT},
                                           {"mixed, even", false, {7, 4}, MS_RIGHT},
                                           {"pursuit goes towards", false, {0}, MS_LEFT},
                                           {"warlock mixed, even", true, {3, 0}, MS_RIGHT},
                                           {"warlock pursuit", true, {1}, MS_LEFT}}) {
        SCOPED_TRACE(c.what);
        Sprite* g = c.warlock ? static_cast<Sprite*>(make<Ment2>(col(7), kStand, c.draws))
                              : static_cast<Sprite*>(make<Ment1>(col(7), kStand, c.draws));
        ASSERT_NE(g, nullptr);
        step();
        EXPECT_EQ(c.warlock ? static_cast<Ment2*>(g)->status : static_cast<Ment1*>(g)->status, c.want);
        g->removeFromParent();
    }

    // Boxed in, it stays, and asks again every frame: two numbers a frame, one for the rule
    // and one for the side.
    Ment1* boxed = make<Ment1>(col(3), kStand);
    Script& s = *scripts.back();
    for (int f = 0; f < 10; ++f) {
        step();
        ASSERT_EQ(boxed->status, MS_STAY);
        ASSERT_FLOAT_EQ(boxed->getPositionX(), col(3));
    }
    EXPECT_EQ(s.used, 20);
}

TEST_F(Guards, AGuardThatMeetsAWallStopsUntilTheAiChoosesAgain) {
    Ment1* m = make<Ment1>(col(9), kStand, {}, 2);
    m->setFireCooldown(100);
    m->setAiTime(1.5f);
    m->goRight();
    step(60);
    EXPECT_EQ(m->status, MS_STAY);
    const float stopped = m->getPositionX();
    EXPECT_NEAR(stopped + 2.5f + 24, 540, 2.5f);  // the wall's face at x 540
    step(25);
    EXPECT_FLOAT_EQ(m->getPositionX(), stopped);
    EXPECT_EQ(m->status, MS_STAY);
    // The pause is over: the next decision turns it round (mixed rule, odd side: left).
    script(m, {2, 1}, 2);
    step(10);
    EXPECT_EQ(m->status, MS_LEFT);
    EXPECT_LT(m->getPositionX(), stopped);
}

TEST_F(Guards, ATouchHurtsOncePerFifthOfASecondAndAWalkingGuardShovesTheHero) {
    rec.observe("MSG_MENT1_HERO_DAMAGE");
    struct Case {
        const char* what;
        int walk;  // -1 left, +1 right, 0 standing
        float heroDx;
        TMoveStatus guardAfter, heroAfter;
        float shove;
    };
    for (const Case& c : std::vector<Case>{{"walking left", -1, -20, MS_RIGHT, MS_PUSHED_LEFT, -10},
                                           {"walking right", +1, 20, MS_LEFT, MS_PUSHED_RIGHT, 10},
                                           {"standing, hero left", 0, -20, MS_RIGHT, MS_STAY, 0},
                                           {"standing, hero right", 0, 20, MS_LEFT, MS_STAY, 0}}) {
        SCOPED_TRACE(c.what);
        rec.clear();
        Ment1* m = make<Ment1>(col(7), kStand);
        m->setFireCooldown(100);
        if (c.walk < 0) m->goLeft();
        if (c.walk > 0) m->goRight();
        hero->status = MS_STAY;
        const float hx = col(7) + c.heroDx;
        hero->setPosition(hx, kHeroY);
        step();
        EXPECT_EQ(rec.count("MSG_MENT1_HERO_DAMAGE"), 1);
        EXPECT_EQ(m->status, c.guardAfter);
        EXPECT_FLOAT_EQ(hero->getPositionX(), hx + c.shove);
        EXPECT_EQ(hero->status, c.heroAfter);
        // Kept on the guard, the hero is hurt again only when the fifth of a second is over.
        for (int f = 0; f < 11; ++f) {
            hero->setPosition(m->getPositionX(), kHeroY);
            step();
        }
        EXPECT_EQ(rec.count("MSG_MENT1_HERO_DAMAGE"), 1);
        for (int f = 0; f < 2; ++f) {
            hero->setPosition(m->getPositionX(), kHeroY);
            step();
        }
        EXPECT_EQ(rec.count("MSG_MENT1_HERO_DAMAGE"), 2);
        m->removeFromParent();
    }
}

TEST_F(Guards, AGuardFiresOnlyLevelWithTheHeroInTheShownRoomAndNeverOnTheMove) {
    struct Case {
        const char* what;
        float dy;
        TMoveStatus status;
        int room;
        float cooldown;
        bool fires;
    };
    const std::vector<Case> cases{
        {"level", 0, MS_STAY, 0, 0, true},
        {"10 above", 10, MS_STAY, 0, 0, true},
        {"10 below", -10, MS_LEFT, 0, 0, true},
        {"10.5 above", 10.5f, MS_STAY, 0, 0, false},
        {"room not shown", 0, MS_STAY, 1, 0, false},
        {"climbing up", 0, MS_UP, 0, 0, false},
        {"climbing down", 0, MS_DOWN, 0, 0, false},
        {"jumping left", 0, MS_JUMP_LEFT, 0, 0, false},
        {"jumping right", 0, MS_JUMP_RIGHT, 0, 0, false},
        {"falling", 0, MS_FALLING, 0, 0, false},
        {"cooling down", 0, MS_STAY, 0, 0.5f, false},
    };
    for (const Case& c : cases) {
        for (int kind = 0; kind < 3; ++kind) {
            SCOPED_TRACE(std::string(c.what) + (kind == 0 ? " guard" : kind == 1 ? " warlock" : " ghost"));
            showRoom(c.room);
            hero->setPosition(col(10), kStand + c.dy);
            auto run = [&](auto* g) {
                ASSERT_NE(g, nullptr);
                g->status = c.status;
                g->setFireCooldown(c.cooldown);
                g->aiStep(1.0 / 60);  // mixed rule; standing, the idle side is right
                EXPECT_EQ(g->status == MS_FIRE, c.fires);
                g->removeFromParent();
            };
            if (kind == 0) run(make<Ment1>(col(7), kStand, {2, 0}));
            if (kind == 1) run(make<Ment2>(col(7), kStand, {2, 0}));
            if (kind == 2) run(make<Ghost>(col(7), kStand, {0}));  // pursuit: off the paths only the idle rule
        }
    }
}

TEST_F(Guards, TheShotFollowsASecondOfLookingAroundAndComesAtMostEverySixSeconds) {
    hero->setPosition(col(15), kHeroY);  // beyond the wall at column 12: the shots stop there
    Ment1* m = make<Ment1>(col(7), kStand, {}, 2);
    const int before = hits();
    step();
    ASSERT_EQ(m->status, MS_FIRE);
    EXPECT_TRUE(shows(m, "m_s0.png"));
    step(58);
    EXPECT_EQ(hits(), before);
    step(4);
    EXPECT_EQ(hits(), before + 1);
    step(60);
    EXPECT_NE(m->status, MS_FIRE);  // the pose is over; it walks on to the wall
    step(290);
    EXPECT_EQ(hits(), before + 1);
    step(70);  // six seconds after it began to look around, it looks around again
    EXPECT_EQ(hits(), before + 2);
}

TEST_F(Guards, AnOrderedMoveCutsTheLookAroundShortAndTheShotIsLost) {
    hero->setPosition(col(27), rowY(6) + 12);
    showRoom(1);
    Ment1* m = make<Ment1>(col(22), rowY(6) + 12, {2}, 2);  // on an "L" marker
    m->setAiTime(0.5f);
    m->goFire1();
    ASSERT_EQ(m->status, MS_FIRE);
    const int before = hits();
    step(40);  // the pause runs out: the marker orders it left
    EXPECT_EQ(m->status, MS_LEFT);
    step(60);
    EXPECT_EQ(hits(), before);
    EXPECT_GT(m->getFireCooldown(), 0);
}

TEST_F(Guards, AKnockedDownGuardIsNotKnockedDownAgainWhileItGetsUp) {
    rec.observe("MSG_MENT1_TO_FAILED", [](Ref* o) { static_cast<Ment1*>(o)->goFailed(); });
    rec.observe("MSG_MENT2_TO_FAILED", [](Ref* o) { static_cast<Ment2*>(o)->goFailed(); });
    struct Case {
        const char* message;
        float down;  // seconds on the ground
        float lock;
        bool shakes;
    };
    for (const Case& c :
         std::vector<Case>{{"MSG_MENT1_TO_FAILED", 6.42f, 8.0f, true}, {"MSG_MENT2_TO_FAILED", 3.22f, 1.0f, false}}) {
        SCOPED_TRACE(c.message);
        rec.clear();
        const bool guard = c.message[8] == '1';
        Sprite* s = guard ? static_cast<Sprite*>(make<Ment1>(col(7), kStand))
                          : static_cast<Sprite*>(make<Ment2>(col(7), kStand));
        if (guard) static_cast<Ment1*>(s)->setFireCooldown(100);
        else static_cast<Ment2*>(s)->setFireCooldown(100);
        auto status = [&] { return guard ? static_cast<Ment1*>(s)->status : static_cast<Ment2*>(s)->status; };
        auto lock = [&] {
            return guard ? static_cast<Ment1*>(s)->getDefeatLock() : static_cast<Ment2*>(s)->getDefeatLock();
        };
        auto fail = [&] { guard ? static_cast<Ment1*>(s)->goFailed() : static_cast<Ment2*>(s)->goFailed(); };
        hero->setPosition(col(9), kHeroY);
        hero->isKickStrike = true;
        hero->kickRect = Rect(col(7) - 6, kStand - 6, 12, 12);
        step();
        EXPECT_EQ(rec.count(c.message), 1);
        EXPECT_EQ(status(), MS_DEFEATED);
        EXPECT_FLOAT_EQ(lock(), c.lock);
        EXPECT_TRUE(shows(s, guard ? "m_f1.png" : "m2_f1.png"));
        step(6);
        EXPECT_FLOAT_EQ(s->getPositionY(), kHeroY - 20);  // lying just below where the hero stands
        EXPECT_EQ(s->isFlippedY(), c.shakes);
        // Kicked again while down, and knocked down again by the reward: neither restarts it.
        fail();
        step(int(c.down * 60) - 30);
        EXPECT_EQ(rec.count(c.message), 1);
        EXPECT_EQ(status(), MS_DEFEATED);
        hero->isKickStrike = false;
        int frames = 7 + int(c.down * 60) - 30;
        while (status() == MS_DEFEATED && frames < 600) {
            step();
            ++frames;
        }
        EXPECT_GE(frames, int(c.down * 60) - 2);
        EXPECT_LE(frames, int(c.down * 60) + 20);
        EXPECT_FLOAT_EQ(lock(), 0);
        EXPECT_FLOAT_EQ(s->getPositionY(), kHeroY);
        hero->isKickStrike = true;  // up again, it can be knocked down again
        step();
        EXPECT_EQ(rec.count(c.message), 2);
        EXPECT_EQ(status(), MS_DEFEATED);
        hero->isKickStrike = false;
        s->removeFromParent();
    }
}

TEST_F(Guards, ADefeatedGuardianComesBackAboveItsBirthPointTheGuardAndTheGhostShooting) {
    hero->setPosition(col(15), 400);  // on another floor
    Node* weight = Node::create();
    struct Case {
        const char* kind;
        float hidden;  // seconds away
        bool shoots;
    };
    for (const Case& c : std::vector<Case>{{"guard", 8, true}, {"warlock", 5, false}, {"ghost", 8, true}}) {
        SCOPED_TRACE(c.kind);
        Sprite* s = nullptr;
        const char k = c.kind[1];
        // Built from an object standing on the floor, as the level builds it.
        if (k == 'u') s = Ment1::create(layer, col(7) - 24, 45, map, hero);
        if (k == 'a') s = Ment2::create(layer, col(7) - 24, 45, map, hero);
        if (k == 'h') s = Ghost::create(layer, col(7) - 16, 45, map, hero);
        ASSERT_NE(s, nullptr);
        const float h = s->getContentSize().height;
        s->setPosition(col(7), 45 + h / 2);
        auto status = [&] {
            return k == 'u'   ? static_cast<Ment1*>(s)->status
                   : k == 'a' ? static_cast<Ment2*>(s)->status
                              : static_cast<Ghost*>(s)->status;
        };
        auto lock = [&] {
            return k == 'u'   ? static_cast<Ment1*>(s)->getDefeatLock()
                   : k == 'a' ? static_cast<Ment2*>(s)->getDefeatLock()
                              : static_cast<Ghost*>(s)->getDefeatLock();
        };
        if (k == 'u') static_cast<Ment1*>(s)->setAiTime(100);
        if (k == 'a') static_cast<Ment2*>(s)->setAiTime(100);
        if (k == 'h') static_cast<Ghost*>(s)->setAiTime(100);
        const Vec2 birth = k == 'h'   ? static_cast<Ghost*>(s)->getBirthPoint()
                           : k == 'u' ? static_cast<Ment1*>(s)->getBirthPoint()
                                      : static_cast<Ment2*>(s)->getBirthPoint();
        // A weight lands on its head.
        map->addRoomObject(weight, MO_ROOM_OBJECT);
        map->updateRoomObjectRect(weight, Rect(col(7) - 20, 45 + h - 10, 40, 40), MS_DOWN);
        step();
        EXPECT_EQ(status(), MS_DEFEATED);
        map->updateRoomObjectRect(weight, Rect(-500, -500, 1, 1), MS_UP);
        step(15);
        EXPECT_FALSE(s->isVisible());
        const int before = hits();
        step(int(c.hidden * 60) - 10);
        EXPECT_FALSE(s->isVisible());
        int waited = 0;
        while (!s->isVisible() && waited < 30) {
            step();
            ++waited;
        }
        ASSERT_TRUE(s->isVisible());
        EXPECT_GE(waited, 1);
        EXPECT_LT(waited, 20);
        EXPECT_FLOAT_EQ(s->getPositionX(), birth.x);
        EXPECT_NEAR(s->getPositionY(), birth.y + 2.5f * h, 5.5f);  // one frame's fall or flight at most
        EXPECT_EQ(hits(), before + (c.shoots ? 1 : 0));
        if (k != 'h') {
            // It drops to the floor, and only standing there is it open to harm again.
            EXPECT_GT(lock(), 0);
            step(120);
            EXPECT_FLOAT_EQ(s->getPositionY(), kStand);
            EXPECT_EQ(status(), MS_STAY);
            EXPECT_FLOAT_EQ(lock(), 0);
        }
        s->removeFromParent();
    }
}

// Level with the hero and ready to fire, a guardian hit by the knife or the kick is sent away or
// knocked down: the decision of that frame must not turn it round to shoot instead.
TEST_F(Guards, AGuardianHitLevelWithTheHeroIsDefeatedRatherThanTurnedToFire) {
    rec.observe("MSG_MENT1_TO_BOILED", [](Ref* o) { static_cast<Ment1*>(o)->goBoiled(); });
    rec.observe("MSG_MENT1_TO_FAILED", [](Ref* o) { static_cast<Ment1*>(o)->goFailed(); });
    rec.observe("MSG_MENT2_TO_BOILED", [](Ref* o) { static_cast<Ment2*>(o)->goBoiled(); });
    rec.observe("MSG_MENT2_TO_FAILED", [](Ref* o) { static_cast<Ment2*>(o)->goFailed(); });
    rec.observe("MSG_GHOST_TO_BOILED", [](Ref* o) { static_cast<Ghost*>(o)->goBoiled(); });
    hero->setPosition(col(10), kHeroY);  // level with it, out of its reach
    for (const char kind : {'1', '2', 'g'}) {
        for (const bool kick : {false, true}) {
            SCOPED_TRACE(std::string(1, kind) + (kick ? " kicked" : " knifed"));
            auto run = [&](auto* g) {
                ASSERT_NE(g, nullptr);
                g->setAiTime(0);
                g->setFireCooldown(0);
                Knife* knife = nullptr;
                if (kick) {
                    hero->isKickStrike = true;
                    hero->kickRect = Rect(col(7) - 6, kStand - 6, 12, 12);
                } else {
                    knife = Knife::create(layer, "knife_g", col(7) - 15, kStand - 31, map, false);
                    ASSERT_NE(knife, nullptr);
                    hero->setKnife(knife);
                }
                const int before = hits();
                step();
                hero->isKickStrike = false;
                hero->setKnife(nullptr);
                EXPECT_EQ(g->status, MS_DEFEATED);
                step(90);  // a shot would have come a second after the turn
                EXPECT_EQ(hits(), before);
                EXPECT_EQ(g->status, MS_DEFEATED);
                g->removeFromParent();
            };
            if (kind == '1') run(make<Ment1>(col(7), kStand));
            if (kind == '2') run(make<Ment2>(col(7), kStand));
            if (kind == 'g') run(make<Ghost>(col(7), kStand));
        }
    }
}

TEST_F(Guards, AKnifePostsTheDefeatBeforeTheKnifesEnd) {
    rec.observe("MSG_MENT1_TO_BOILED", [](Ref* o) { static_cast<Ment1*>(o)->goBoiled(); });
    rec.observe("MSG_KNIFE_SETDEATH");
    Ment1* m = make<Ment1>(col(7), kStand);
    m->setAiTime(100);
    Knife* knife = Knife::create(layer, "knife_g", col(7) - 15, kStand - 31, map, false);
    ASSERT_NE(knife, nullptr);
    hero->setKnife(knife);
    step(3);
    ASSERT_GE(rec.size(), 2u);
    EXPECT_EQ(rec.posts()[0].name, "MSG_MENT1_TO_BOILED");
    EXPECT_EQ(rec.posts()[1].name, "MSG_KNIFE_SETDEATH");
    EXPECT_EQ(rec.count("MSG_MENT1_TO_BOILED"), 1);
    EXPECT_EQ(m->status, MS_DEFEATED);
    hero->setKnife(nullptr);
}

TEST_F(Guards, AGhostFliesThroughWallsAndFloorsHurtsWithoutAShoveAndTheKickSendsItAway) {
    Ghost* g = make<Ghost>(col(14), rowY(8));
    g->setAiTime(100);
    g->setFireCooldown(100);
    g->goRight();
    step(90);
    EXPECT_GT(g->getPositionX(), 765 + 16);  // beyond the wall of column 16
    EXPECT_EQ(g->status, MS_RIGHT);
    g->goStay();
    g->goDown();
    step(60);
    EXPECT_LT(g->getPositionY(), 45.f);  // down into the floor
    EXPECT_EQ(g->status, MS_DOWN);
    g->removeFromParent();

    rec.observe("MSG_GHOST_HERO_DAMAGE");
    rec.observe("MSG_GHOST_TO_BOILED");
    Ghost* t = make<Ghost>(col(7), kStand);
    t->setFireCooldown(100);
    t->setAiTime(0);
    script(t, {}, 2);  // mixed; off the paths, even: sideways towards the hero
    hero->setPosition(col(7) - 10, kHeroY);
    hero->status = MS_STAY;
    step();
    EXPECT_EQ(rec.count("MSG_GHOST_HERO_DAMAGE"), 1);
    EXPECT_FLOAT_EQ(hero->getPositionX(), col(7) - 10);
    EXPECT_EQ(hero->status, MS_STAY);
    EXPECT_GT(t->getAiTime(), 0);
    hero->isKickStrike = true;
    hero->kickRect = Rect(t->getPositionX() - 6, t->getPositionY() - 6, 12, 12);
    step();
    EXPECT_EQ(rec.count("MSG_GHOST_TO_BOILED"), 1);
    hero->isKickStrike = false;
}

// Each marker with chosen draws. The first number picks the rule (2: mixed, 0: pursuit), the
// next ones are the marker's own (k - 1 gives d = k), the last the idle side (even: right).
TEST_F(Guards, EveryMarkerRuleChoosesItsDirectionForEachKind) {
    showRoom(0);  // the ladder field is in room 1: no shots
    struct Case {
        char kind;  // '1' guard, '2' warlock, 'g' ghost
        const char* marker;
        bool above, right;
        std::deque<int> draws;
        TMoveStatus last, want;
    };
    const TMoveStatus L = MS_LEFT, R = MS_RIGHT, U = MS_UP, D = MS_DOWN, S = MS_STAY;
    const std::vector<Case> cases{
        // the guard, mixed rule
        {'1', "L", false, false, {2}, S, L},
        {'1', "R", false, true, {2}, S, R},
        {'1', "U", true, false, {2}, S, U},
        {'1', "D", false, false, {2}, S, D},
        {'1', "L_U", true, true, {2, 0, 0}, L, U},      // L 9 > U 1: d1 1 < 9
        {'1', "L_U", true, true, {2, 8, 0}, L, L},      // d1 9
        {'1', "L_U", false, true, {2, 0, 0}, L, L},     // L 9 = U 9: d2 1 < 9
        {'1', "L_U", false, true, {2, 0, 8}, L, U},     // d2 9: up?
        {'1', "L_U", false, true, {2, 0, 8, 0}, D, R},  // up? refused after going down: idle, even
        {'1', "R_U", true, false, {2, 4, 0}, L, U},     // R 9 > U 1
        {'1', "R_U", true, false, {2, 9, 0}, L, R},
        {'1', "L_D", false, true, {2, 0, 0}, L, D},  // L 9 > D 1
        {'1', "L_D", false, true, {2, 9, 0}, L, L},
        {'1', "R_D", true, false, {2, 0, 7}, L, R},                    // R 9 = D 9: d2 8 < 9
        {'1', "R_D", true, false, {2, 0, 8}, L, D},                    // d2 9: down?
        {'1', "R_D", true, false, {2, 0, 8, 1}, U, L},                 // down? refused after going up: idle, odd
        {'1', "L_R_U_D", true, true, {2, 4, 2, 0, 8, 0, 0}, L, L},     // d1 > d2, L 9: d4 9 >= 9
        {'1', "L_R_U_D", true, true, {2, 4, 2, 0, 7, 0, 0, 0}, L, R},  // d4 8: nothing, idle
        {'1', "L_R_U_D", true, true, {2, 2, 4, 0, 0, 0, 0}, L, U},     // d1 <= d2, D 9: d6 1 < 9: up?
        {'1', "L_R_U_D", true, true, {2, 2, 4, 0, 0, 0, 9}, L, D},     // d6 10: down?
        {'1', "L_R_U_D", false, false, {2, 4, 2, 8, 0, 0, 0}, L, R},   // R 9: d3 9 >= 9
        {'1', "L_R_U_D", false, false, {2, 2, 2, 0, 0, 3, 0}, L, D},   // U 9 > D 1: d5 4 < 9
        {'1', "L_R_U_D", false, false, {2, 2, 2, 0, 0, 9, 0}, L, U},
        {'1', "L_R_U", false, false, {2, 4, 2, 9, 0}, L, R},
        {'1', "L_R_U", false, false, {2, 2, 4, 0, 0}, L, U},
        {'1', "L_R_U", false, false, {2, 2, 4, 0, 0, 1}, S, L},  // up? refused before any marker: idle
        {'1', "L_R_D", true, true, {2, 4, 2, 0, 8}, L, L},
        {'1', "L_R_D", true, true, {2, 2, 4, 0, 0}, L, D},
        {'1', "L_R", false, true, {2, 0, 0}, L, R},  // L 9 > R 1: d1 1 < 9 goes right
        {'1', "L_R", false, true, {2, 8, 0}, L, L},
        {'1', "L_R", false, false, {2, 0, 0}, L, L},  // R 9: d2 1 < 9 goes left
        {'1', "L_R", false, false, {2, 0, 9}, L, R},
        {'1', "U_D", false, false, {2, 0, 0}, L, D},  // U 9 > D 1
        {'1', "U_D", false, false, {2, 8, 0}, L, U},
        {'1', "U_D", true, false, {2, 0, 0}, L, U},  // D 9: d2 1 < 9
        {'1', "U_D", true, false, {2, 0, 8}, L, D},
        {'1', "L_J", false, false, {2}, S, MS_JUMP_LEFT},
        {'1', "R_J", false, false, {2}, S, MS_JUMP_RIGHT},
        // the guard, pursuit rule
        {'1', "L", false, false, {0}, S, L},
        {'1', "L_U", true, false, {0}, L, L},
        {'1', "L_U", false, false, {0}, L, U},
        {'1', "R_U", true, true, {0}, L, R},
        {'1', "L_D", true, false, {0}, L, D},
        {'1', "L_D", false, false, {0}, L, L},
        {'1', "R_D", false, true, {0}, L, R},
        {'1', "R_D", true, true, {0}, U, L},  // down? refused: idle goes towards
        {'1', "L_R_U_D", true, false, {0}, L, D},
        {'1', "L_R_U_D", false, false, {0}, L, U},
        {'1', "L_R_U", true, true, {0}, L, L},
        {'1', "L_R_U", false, true, {0}, L, U},
        {'1', "L_R_D", true, false, {0}, L, D},
        {'1', "L_R_D", false, false, {0}, L, R},
        {'1', "L_R", false, true, {0}, L, L},
        {'1', "L_R", false, false, {0}, L, R},
        {'1', "U_D", true, false, {0}, L, D},
        {'1', "U_D", false, false, {0}, L, U},
        {'1', "L_J", false, false, {0}, S, MS_JUMP_LEFT},
        // the warlock, where its mixed rule differs
        {'2', "L_U", true, true, {2}, L, U},
        {'2', "L_U", false, true, {2}, L, L},
        {'2', "L_U", true, false, {2}, L, L},
        {'2', "R_U", true, false, {2}, L, R},
        {'2', "R_U", true, true, {2}, L, U},
        {'2', "L_D", false, true, {2}, L, L},
        {'2', "L_D", true, true, {2}, L, D},
        {'2', "R_D", false, false, {2}, L, R},
        {'2', "R_D", false, true, {2}, L, D},
        {'2', "L_R_U", false, true, {2, 4, 2}, L, L},
        {'2', "L_R_U", false, true, {2, 2, 4}, L, U},
        {'2', "L_R_D", true, false, {2, 4, 2}, L, R},
        {'2', "L_R_D", true, false, {2, 2, 4}, L, D},
        {'2', "L_R", false, true, {2}, L, L},
        {'2', "L_R", false, false, {2}, L, R},
        {'2', "U_D", true, false, {2}, L, D},
        {'2', "U_D", false, false, {2}, L, U},
        {'2', "L_R_U_D", false, false, {2, 4, 2, 8, 0, 0, 0}, L, R},  // as the guard's
        {'2', "L_U", false, false, {0}, L, U},                        // pursuit as the guard's
        // the ghost: jumps become flights, the rest as the guard's
        {'g', "L_J", false, false, {2}, S, L},
        {'g', "R_J", false, false, {0}, S, R},
        {'g', "L_R", false, true, {2, 0, 0}, L, R},
        {'g', "L_U", true, true, {2, 0, 0}, L, U},
        {'g', "U_D", true, false, {0}, L, D},
        {'g', "R_D", true, true, {0}, U, L},
    };
    // Where each marker lies on row 6, read through the map as the guardians read it.
    auto markerColumn = [&](const char* name) {
        static const std::vector<std::string> names{"L",       "R",     "U",     "D",   "L_U", "L_D", "R_U", "R_D",
                                                    "L_R_U_D", "L_R_U", "L_R_D", "L_R", "U_D", "L_J", "R_J"};
        const int k = int(std::find(names.begin(), names.end(), name) - names.begin());
        return 22 + k;
    };
    const float y = rowY(6) + 12;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.kind) + " " + c.marker + (c.above ? " above" : " below") +
                     (c.right ? " right" : " left") + " last " + std::to_string(c.last));
        const float x = col(markerColumn(c.marker));
        hero->setPosition(c.right ? x - 300 : x + 300, c.above ? y - 200 : y + 200);
        auto run = [&](auto* g) {
            ASSERT_NE(g, nullptr);
            g->setLastAiDir(c.last);
            Script& s = script(g, c.draws, 1000);
            g->aiStep(1.0 / 60);
            EXPECT_EQ(g->status, c.want);
            EXPECT_TRUE(s.queue.empty()) << "draws left over";
            EXPECT_FLOAT_EQ(g->getAiTime(), 0.2f);
            g->removeFromParent();
        };
        if (c.kind == '1') run(make<Ment1>(x, y));
        if (c.kind == '2') run(make<Ment2>(x, y));
        if (c.kind == 'g') run(make<Ghost>(x, y));
    }

    // The marker numbers the map gives, so the table above tests the tiles the level paints.
    EXPECT_EQ(map->getAIObject(Vec2(col(markerColumn("L_D")), y)), guardian::M_L_D);
    EXPECT_EQ(map->getAIObject(Vec2(col(markerColumn("R_U")), y)), guardian::M_R_U);
    EXPECT_EQ(map->getAIObject(Vec2(col(markerColumn("R_J")), y)), guardian::M_R_J);
    EXPECT_EQ(map->getAIObject(Vec2(col(38), y)), 0u);
}

TEST_F(Guards, OffThePathsAGhostDriftsTowardsTheHerosFloorOrSide) {
    struct Case {
        bool above, right;
        std::deque<int> draws;
        TMoveStatus want;
    };
    for (const Case& c : std::vector<Case>{{false, false, {2, 1}, MS_UP},
                                           {true, false, {2, 1}, MS_DOWN},
                                           {false, true, {2, 0}, MS_LEFT},
                                           {false, false, {2, 0}, MS_RIGHT}}) {
        const float x = col(38), y = rowY(6);
        hero->setPosition(c.right ? x - 300 : x + 300, c.above ? y - 200 : y + 200);
        Ghost* g = make<Ghost>(x, y, c.draws, 1000);
        g->aiStep(1.0 / 60);
        EXPECT_EQ(g->status, c.want);
        EXPECT_EQ(g->getLastAiDir(), c.want);
        EXPECT_FLOAT_EQ(g->getAiTime(), 0.2f);
        g->removeFromParent();
    }
}

TEST_F(Guards, AtAJumpMarkerAGuardRisesFliesLevelAndComesDownWhereverTheGroundIs) {
    hero->setPosition(col(30), 500);
    const float x0 = col(36), y0 = rowY(6) + 12;  // the "R_J" marker, on the ladder field's right end
    Ment1* m = make<Ment1>(x0, y0, {2});
    m->setFireCooldown(100);
    m->aiStep(1.0 / 60);
    ASSERT_EQ(m->status, MS_JUMP_RIGHT);
    EXPECT_FLOAT_EQ(m->getPositionX(), x0 + 2.5f);  // the right jump moves on its first frame
    m->setAiTime(100);
    std::vector<float> ys;
    for (int f = 0; f < 120 && m->status == MS_JUMP_RIGHT; ++f) {
        step();
        ys.push_back(m->getPositionY());
    }
    ASSERT_GT(ys.size(), 31u);
    EXPECT_FLOAT_EQ(ys[14], y0 + 16 * 3.5f);  // up for the first third
    EXPECT_FLOAT_EQ(ys[29], ys[14]);          // level for the second
    EXPECT_LT(ys[31], ys[29]);                // then down, past the ladder field's floor line
    // Its front foot reached the level's edge: the jump ends there, and it drops to solid ground
    // inside the level instead of falling out of it.
    step(60);
    EXPECT_EQ(m->status, MS_STAY);
    EXPECT_GE(m->getPositionY(), kStand);
    EXPECT_LT(m->getPositionX(), 1800.f);
    EXPECT_FALSE(map->is(Vec2(m->getPositionX(), m->getPositionY() - 35 - 5.25f), MO_NONE));
}

TEST_F(Guards, AFrozenWorldAndTheLevelsEndStopEveryGuardian) {
    Ment1* m = make<Ment1>(col(7), kStand);
    Ghost* g = make<Ghost>(col(7), rowY(5));
    m->setAiTime(100);
    g->setAiTime(100);
    m->goLeft();
    g->goUp();
    Utils::sharedUtils()->isFrozen = true;
    step(10);
    EXPECT_FLOAT_EQ(m->getPositionX(), col(7));
    EXPECT_FLOAT_EQ(g->getPositionY(), rowY(5));
    Utils::sharedUtils()->isFrozen = false;
    step(2);
    EXPECT_LT(m->getPositionX(), col(7));
    EXPECT_GT(g->getPositionY(), rowY(5));
    const Vec2 mAt = m->getPosition(), gAt = g->getPosition();
    NotificationCenter::instance().post("MSG_TERMINATE", nullptr);
    step(10);
    EXPECT_EQ(m->getPosition(), mAt);
    EXPECT_EQ(g->getPosition(), gAt);
}
