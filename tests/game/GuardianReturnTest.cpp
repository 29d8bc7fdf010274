// A defeated guardian comes back above its birth point, lands on its own floor and fires again:
// on a small level with the shipped levels' headroom (two cells under the map's top and under a
// double floor, three elsewhere), and on every shipped level, whose guardians are found at run
// time among the live actors, knifed and crushed in turn.
#include <string>

#include "PlayedLevel.h"
#include "enemies/Ghost.h"
#include "enemies/Ment1.h"
#include "enemies/Ment2.h"
#include "hero/Knife.h"

using namespace eng;

namespace {

// Two cells of headroom under the map's top (row 2) and under the double floor (row 10); three
// cells on the middle floor (row 6), where the designed return has room.
const char* const kHeadroom = R"(Name0: Headroom
Name1: Потолок
Brief0: Headroom.
Brief1: Потолок.
r: 1
g: 1
b: 1

map:
####################
#..................#
#.G..............M.#
########H###########
#.......H..........#
#.......H..........#
#..S....H....G.....#
####################
####################
#..................#
#.M................#
####################

legend:
S SpawnPoint
G Ment1
M Ment2
)";

enum class How { Knife, Weight };

// What a defeated guardian did in the 15 s after its defeat.
struct Return {
    bool hidden = false, shown = false, landed = false, fired = false;
    Vec2 shownAt, landedAt;
};

struct GuardianReturn : played::PlayedLevel {
    // The y a guard has standing on the floor straight below p: the centre of the cell over the
    // first solid cell, 12 points up, as the guard snaps itself there.
    float standingYBelow(Vec2 p) const {
        MapManager* m = map();
        PointIJ ij = m->getIJForPosition(p);
        while (ij.j + 1 < int(m->getTileMap()->getMapSize().height) && m->isIJ({ij.i, ij.j + 1}, MO_NONE)) ++ij.j;
        return m->getPositionForIJ(ij).y + 12;
    }
    // A cell of the same floor and room, three to eight cells from x, where the hero can stand
    // level with the guard; the guard's own x if there is none.
    float spotBeside(float x, float standY) const {
        MapManager* m = map();
        Utils* u = Utils::sharedUtils();
        const PointIJ at = m->getIJForPosition(Vec2(x, standY));
        for (int d = 3; d <= 8; ++d)
            for (int side : {1, -1}) {
                const PointIJ c{at.i + side * d, at.j};
                const Vec2 p = m->getPositionForIJ(c);
                if (p.x < u->roomLeft + 45 || p.x > u->roomRight - 45) continue;
                if (m->isIJ(c, MO_NONE) && m->isIJ({c.i, c.j - 1}, MO_NONE) && m->isIJ({c.i, c.j + 1}, MO_WALL))
                    return p.x;
            }
        return x;
    }

    void knife(Sprite* g) {
        Knife* k = Knife::create(game(), "knife_g", g->getPositionX() - 15, g->getPositionY() - 31, map(), false);
        ASSERT_NE(k, nullptr);
        hero()->setKnife(k);
    }
    // Defeats the guard and watches it for 15 s with the hero standing level with its birth
    // floor in its room (pinned there, immortal, against shoves and shots). Landing counts once
    // it stands or walks again with its defeat over; firing counts after the landing.
    template <class G>
    Return defeatAndWatch(G* g, How how, float heroX, float heroFloorTop) {
        Return r;
        showRoomAround(Vec2(g->getBirthPoint().x, heroFloorTop + 40));
        heroStandsAt(heroX, heroFloorTop);
        if (how == How::Knife) knife(g);
        else dropWeightOn(g);
        for (int f = 0; f < 15 * 60; ++f) {
            heroStandsAt(heroX, heroFloorTop);
            step();
            if (f == 1) liftWeight();
            if (f < 10 && !r.hidden) {
                EXPECT_EQ(g->status, MS_DEFEATED) << "frame " << f;
            }
            if (!g->isVisible()) r.hidden = true;
            if (r.hidden && !r.shown && g->isVisible()) {
                r.shown = true;
                r.shownAt = g->getPosition();
            }
            if (r.shown && !r.landed && g->status != MS_DEFEATED && g->status != MS_FALLING &&
                g->getDefeatLock() == 0) {
                r.landed = true;
                r.landedAt = g->getPosition();
            }
            if (r.landed && g->status == MS_FIRE) {
                r.fired = true;
                break;
            }
        }
        return r;
    }
};

}  // namespace

TEST_F(GuardianReturn, UnderTwoCellsOfHeadroomAGuardComesBackUnderTheCeilingLandsOnItsFloorAndFires) {
    compile("headroom", kHeadroom);
    ASSERT_NE(play("headroom.tmx"), nullptr);
    Utils::sharedUtils()->isImmortal = true;
    struct Case {
        int floorRow;    // the floor the guard was placed on
        int ceilingRow;  // the lowest row of what closes the room above it (-1: the map's top)
        bool warlock;
    };
    // clang-format off
    const std::vector<Case> cases{
        {3, 0, false},   // the top corridor: the designed point lies in the map's top wall
        {3, 0, true},
        {7, 3, false},   // three cells of headroom: the designed return has room
        {11, 8, true},   // under the double floor
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE("floor row " + std::to_string(c.floorRow) + (c.warlock ? ", warlock" : ", guard"));
        auto run = [&](auto* g) {
            const Vec2 birth = g->getBirthPoint();
            const float h = g->getContentSize().height;
            const float standY = standingYBelow(Vec2(birth.x, birth.y + h));
            ASSERT_FLOAT_EQ(standY, floorTop(c.floorRow) + 35) << "the guard was found on another floor";
            const Return r = defeatAndWatch(g, How::Knife, spotBeside(birth.x, standY), floorTop(c.floorRow));
            ASSERT_TRUE(r.shown);
            const float designed = birth.y + 2.5f * h;
            const float ceiling = floorTop(c.ceilingRow + 1);  // the bottom of the row above the room
            EXPECT_FLOAT_EQ(r.shownAt.x, birth.x);
            // As designed while its feet have room below the ceiling, else whole under it.
            if (designed - h / 2 < ceiling) EXPECT_FLOAT_EQ(r.shownAt.y, designed);
            else EXPECT_LE(r.shownAt.y + h / 2, ceiling);
            ASSERT_TRUE(r.landed);
            EXPECT_FLOAT_EQ(r.landedAt.y, standY);
            EXPECT_NEAR(r.landedAt.x, birth.x, 25);
            EXPECT_TRUE(r.fired) << "never fired after landing";
        };
        // The guard of that floor, by where it was placed.
        bool found = false;
        for (Ment1* g : actors<Ment1>()) {
            if (c.warlock) break;
            const Vec2 b = g->getBirthPoint();
            if (standingYBelow(Vec2(b.x, b.y + g->getContentSize().height)) != floorTop(c.floorRow) + 35) continue;
            found = true;
            run(g);
        }
        for (Ment2* g : actors<Ment2>()) {
            if (!c.warlock) break;
            const Vec2 b = g->getBirthPoint();
            if (standingYBelow(Vec2(b.x, b.y + g->getContentSize().height)) != floorTop(c.floorRow) + 35) continue;
            found = true;
            run(g);
        }
        EXPECT_TRUE(found);
    }
}

// Every guardian of a shipped level, found among the live actors: knifed, then crushed by a
// weight, each time it must be back on its own floor and firing within 15 s (a ghost, which
// flies, back and firing). The levels with guardians must have some.
struct ShippedGuardians : GuardianReturn, ::testing::WithParamInterface<std::pair<const char*, bool>> {};

TEST_P(ShippedGuardians, AKnifedOrCrushedGuardianIsBackOnItsFloorAndFiringWithin15Seconds) {
    const auto [file, hasGuardians] = GetParam();
    ASSERT_NE(play(file), nullptr);
    Utils::sharedUtils()->isImmortal = true;
    const auto guards = actors<Ment1>();
    const auto warlocks = actors<Ment2>();
    const auto ghosts = actors<Ghost>();
    if (guards.empty() && warlocks.empty() && ghosts.empty()) {
        EXPECT_FALSE(hasGuardians) << file << " has lost its guardians";
        GTEST_SKIP() << file << " has no guardians";
    }
    step(60);  // everybody on their feet
    for (const How how : {How::Knife, How::Weight}) {
        const char* what = how == How::Knife ? "knifed" : "crushed";
        auto walker = [&](auto* g, const char* kind) {
            SCOPED_TRACE(std::string(kind) + " born at x " + std::to_string(g->getBirthPoint().x) + ", y " +
                         std::to_string(g->getBirthPoint().y) + ", " + what);
            const Vec2 birth = g->getBirthPoint();
            const float h = g->getContentSize().height;
            const float standY = standingYBelow(Vec2(birth.x, birth.y + h));
            const float top = standY - 35;  // the top of its floor
            showRoomAround(Vec2(birth.x, standY));
            const Return r = defeatAndWatch(g, how, spotBeside(birth.x, standY), top);
            EXPECT_TRUE(r.shown) << "never came back";
            EXPECT_TRUE(r.landed) << "never stood again";
            EXPECT_FLOAT_EQ(r.landedAt.y, standY) << "landed at x " << r.landedAt.x;
            EXPECT_TRUE(r.fired) << "never fired after landing";
        };
        for (Ment1* g : guards) walker(g, "guard");
        for (Ment2* g : warlocks) walker(g, "warlock");
        for (Ghost* g : ghosts) {
            SCOPED_TRACE(std::string("ghost born at x ") + std::to_string(g->getBirthPoint().x) + ", " + what);
            showRoomAround(g->getBirthPoint());
            if (how == How::Knife) knife(g);
            else dropWeightOn(g);
            // A ghost flies through walls: it comes back as designed, shooting in that frame.
            auto shots = [] {
                int n = 0;
                for (const auto& r : shell::audio().requests("playEffect"))
                    n += r.path.find("hit") != std::string::npos;
                return n;
            };
            bool hidden = false, back = false, fired = false;
            for (int f = 0; f < 15 * 60 && !back; ++f) {
                heroStandsAt(hero()->getPositionX(), hero()->getPositionY() - hero()->getContentSize().height / 2);
                const int before = shots();
                step();
                if (f == 1) liftWeight();
                if (!g->isVisible()) hidden = true;
                if (hidden && g->isVisible()) {
                    back = true;
                    fired = shots() > before;
                }
            }
            EXPECT_TRUE(back) << "never came back";
            EXPECT_TRUE(fired) << "did not fire on its return";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedGuardians,
                         ::testing::Values(std::pair{"Lev1.tmx", false}, std::pair{"Lev2.tmx", false},
                                           std::pair{"Lev3.tmx", false}, std::pair{"Lev4.tmx", false},
                                           std::pair{"Lev5.tmx", true}, std::pair{"Lev6.tmx", true}),
                         [](const auto& info) { return std::string(info.param.first).substr(0, 4); });
