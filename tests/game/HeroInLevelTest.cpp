// The hero in a level built like the shipped ones, played by the real game layer: through a skull
// door beside a ladder, the damage of every hazard with and without helmet and armour and the
// second of protection after a hit, the potion and the boots, the kick, and keys that make
// something when taken.
#include <string>

#include "PlayedLevel.h"
#include "enemies/Bat.h"
#include "hud/CBattery.h"
#include "items/Item.h"
#include "items/SkullDoor.h"
#include "shell/Tuning.h"
#include "support/BusRecorder.h"

using namespace eng;

namespace {

// The middle floor: a ladder up through the ceiling at column 9 beside a skull door at column 10
// that leads to column 5 of the bottom floor; two potions and boots. The bottom floor: a key that
// lets out a brother at column 8 and one that lets out a bat at column 12.
const char* const kRooms = R"(Name0: Rooms
Name1: Комнаты
Brief0: Rooms.
Brief1: Комнаты.
r: 1
g: 1
b: 1

map:
####################
#..................#
#..................#
#########H##########
#........H.........#
#........H.........#
#.S......HX..p.p.o.#
####################
####################
#..................#
#.k...........c....#
####################

legend:
S SpawnPoint
X SkullDoor toPosI=5 toPosJ=10 Left=0 Top=0 r=140 g=255 b=140
p Item myType=Poison mySpriteName=poison SpriteCount=2 myMessage=MSG_POISON
o Item myType=Boots mySpriteName=boots SpriteCount=6 myMessage=MSG_BOOTS
k Item myType=Key mySpriteName=key SpriteCount=6 myMessage=MSG_KEY canCreate=True metaCreateI=8 metaCreateJ=10 metaCreateType=Brother metaCreateSpriteName=brother metaCreateSpriteCount=8 metaCreateMessage=MSG_BROTHER
c Item myType=Key mySpriteName=key SpriteCount=6 myMessage=MSG_KEY canCreate=True metaCreateI=12 metaCreateJ=10 metaCreateType=Bat metaCreateSpriteName=bat1_1 metaCreateSpriteCount=6 metaCreateMessage=MSG_BAT
)";

constexpr float kCell = played::kCell;
float colX(int c) { return kCell * float(c) + 22; }

struct HeroInLevel : played::PlayedLevel {
    void SetUp() override {
        PlayedLevel::SetUp();
        compile("rooms", kRooms);
        ASSERT_NE(play("rooms.tmx"), nullptr);
    }
    float middleFloor() const { return floorTop(7); }
    float bottomFloor() const { return floorTop(11); }
    CBattery* life() const { return hero()->getLife(); }
    // The hero stands on a floor at x and his own frame settles him.
    void standAt(float x, float top, int frames = 2) {
        heroStandsAt(x, top);
        step(frames);
    }
    template <class T>
    std::vector<T*> items(TItemType type) const {
        std::vector<T*> out;
        for (T* i : actors<T>())
            if (i->getType() == type && i->getParent()) out.push_back(i);
        return out;
    }
};

}  // namespace

// A press or a release of any direction while the hero goes into the door must not cut the
// door's walk short (he would stay in the door for good): walking off the ladder's foot into it
// with up pressed on the way, or standing in it.
TEST_F(HeroInLevel, ADirectionReleasedInADoorBesideALadderLetsTheHeroComeOutAtTheTarget) {
    SkullDoor* door = actors<SkullDoor>().front();
    ASSERT_NE(door, nullptr);
    struct Case {
        const char* what;
        const char* walk;   // held from the ladder's foot until he is at the door, or none
        const char* press;  // pressed in the door
        const char* release;
    };
    // clang-format off
    const std::vector<Case> cases{
        {"walking in, the walk released", "MSG_PRESS_RIGHT", nullptr, "MSG_UNPRESS_RIGHT"},
        {"walking in, up released", "MSG_PRESS_RIGHT", nullptr, "MSG_UNPRESS_UP"},
        {"in the door, left pressed and released", nullptr, "MSG_PRESS_LEFT", "MSG_UNPRESS_LEFT"},
        {"in the door, right pressed and released", nullptr, "MSG_PRESS_RIGHT", "MSG_UNPRESS_RIGHT"},
        {"in the door, down pressed and released", nullptr, "MSG_PRESS_DOWN", "MSG_UNPRESS_DOWN"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The door opens; a teleport's two seconds are over.
        standAt(c.walk ? colX(9) : door->getPositionX(), middleFloor(), 130);
        ASSERT_EQ(c.walk != nullptr, map()->is(hero()->getPosition(), MO_STAIR));
        if (c.walk) {
            post(c.walk);
            for (int f = 0; f < 40 && hero()->getPositionX() + 5 < door->getPositionX() - 20; ++f) step();
        }
        post("MSG_PRESS_UP");
        ASSERT_TRUE(hero()->getInDoor());
        step(10);
        if (c.press) post(c.press);
        step(10);
        post(c.release);
        post("MSG_UNPRESS_UP");
        step(150);
        EXPECT_FALSE(hero()->getInDoor());
        EXPECT_NEAR(hero()->getPositionX(), colX(5) + 10, 1);
        EXPECT_FLOAT_EQ(hero()->getPositionY(), bottomFloor() + hero()->getContentSize().height / 2);
        EXPECT_EQ(hero()->status, MS_STAY);
        EXPECT_EQ(hero()->getOpacity(), 255);
    }
}

// What every hazard costs through the game layer, with the helmet, the armour, both or neither:
// each shelter used takes one charge, in the order door, helmet, armour.
TEST_F(HeroInLevel, EachHazardCostsItsLifeOrAChargeOfTheRightShelter) {
    Utils::sharedUtils()->isImmortal = false;
    struct Case {
        const char* message;
        float loss;   // without equipment
        bool helmet;  // a helmet shelters
        bool armour;  // armour shelters
    };
    // clang-format off
    const std::vector<Case> cases{
        {"MSG_STONEFALL_HERO_DAMAGE", 8, true, true},
        {"MSG_SPRINKLE_HERO_DAMAGE", 5, true, true},
        {"MSG_WATERFALL_HERO_DAMAGE", 5, true, true},
        {"MSG_SMOKE_HERO_DAMAGE", 5, true, true},
        {"MSG_FIRE_HERO_DAMAGE", 30, false, true},
        {"MSG_SKULL_HERO_DAMAGE", 8, false, true},
        {"MSG_BULLET_HERO_DAMAGE", 8, false, true},
        {"MSG_SKULL_WEIGHT_DAMAGE", 100, false, false},
    };
    // clang-format on
    Hero* h = hero();
    for (const Case& c : cases) {
        for (int wear = 0; wear < 4; ++wear) {
            const bool helmet = wear & 1, armour = wear & 2;
            SCOPED_TRACE(std::string(c.message) + (helmet ? " helmet" : "") + (armour ? " armour" : ""));
            standAt(colX(4), middleFloor(), 61);  // the last hit's second is over
            life()->setCurrentPower(100);
            h->setIsHelmet(helmet);
            h->setHelmetCount(helmet ? 40 : 0);
            h->setIsArmor(armour);
            h->setArmorCount(armour ? 150 : 0);
            post(c.message);
            const bool byHelmet = helmet && c.helmet, byArmour = !byHelmet && armour && c.armour;
            EXPECT_FLOAT_EQ(life()->getBatteryPower(), byHelmet || byArmour ? 100 : 100 - c.loss);
            EXPECT_EQ(h->getHelmetCount(), helmet ? 40 - byHelmet : 0);
            EXPECT_EQ(h->getArmorCount(), armour ? 150 - byArmour : 0);
            life()->setCurrentPower(100);  // before the next frame: no game over
        }
    }
}

// After a hit that counts, no hit counts for exactly one second: 59 frames later still none, at
// 60 the next one does. An absorbed hit starts no such second.
TEST_F(HeroInLevel, AHitThatCountsProtectsForExactlySixtyFrames) {
    Utils::sharedUtils()->isImmortal = false;
    for (const int gap : {59, 60}) {
        SCOPED_TRACE(gap);
        standAt(colX(4), middleFloor(), 61);
        life()->setCurrentPower(100);
        post("MSG_SKULL_HERO_DAMAGE");
        ASSERT_FLOAT_EQ(life()->getBatteryPower(), 92);
        step(gap);
        post("MSG_SKULL_HERO_DAMAGE");
        EXPECT_FLOAT_EQ(life()->getBatteryPower(), gap < 60 ? 92 : 84);
    }
    standAt(colX(4), middleFloor(), 61);
    hero()->setIsArmor(true);
    hero()->setArmorCount(150);
    post("MSG_SKULL_HERO_DAMAGE");  // absorbed
    hero()->setIsArmor(false);
    hero()->setArmorCount(0);
    life()->setCurrentPower(100);
    step();
    post("MSG_SKULL_HERO_DAMAGE");
    EXPECT_FLOAT_EQ(life()->getBatteryPower(), 92);
}

// The potion heals 30 and never beyond the full gauge, and stays in the level while the life is
// full; the boots make him walk 2.8 and jump sideways 3.9, until their last step: 2.0 and 2.5 again.
TEST_F(HeroInLevel, APotionHealsAndBootsSpeedHimUpUntilTheyWearOut) {
    Utils::sharedUtils()->isImmortal = false;
    struct Potion {
        float before, after;
        bool taken;
    };
    for (const Potion& p : std::vector<Potion>{{100, 100, false}, {50, 80, true}, {90, 100, true}}) {
        SCOPED_TRACE(p.before);
        std::vector<Item*> left = items<Item>(IT_POISON);
        ASSERT_FALSE(left.empty());
        life()->setCurrentPower(p.before);
        standAt(left.front()->getPositionX(), middleFloor(), 3);
        EXPECT_FLOAT_EQ(life()->getBatteryPower(), p.after);
        EXPECT_EQ(items<Item>(IT_POISON).size(), left.size() - (p.taken ? 1 : 0));
        standAt(colX(4), middleFloor());
    }

    Hero* h = hero();
    auto walkSpeed = [&](const char* press, const char* release) {
        standAt(colX(3), middleFloor());
        post(press);
        step(3);  // the first frame turns him
        const float x = h->getPositionX();
        step(10);
        post(release);
        step();
        return std::abs(h->getPositionX() - x) / 10;
    };
    EXPECT_FLOAT_EQ(walkSpeed("MSG_PRESS_RIGHT", "MSG_UNPRESS_RIGHT"), tuning::kHero.walkSpeed);
    const std::vector<Item*> boots = items<Item>(IT_BOOTS);
    ASSERT_EQ(boots.size(), 1u);
    standAt(boots.front()->getPositionX(), middleFloor(), 3);
    ASSERT_TRUE(h->getIsBoots());
    EXPECT_FLOAT_EQ(h->getSpeed(), 2.8f);
    EXPECT_FLOAT_EQ(h->getDxJump(), 3.9f);
    EXPECT_NEAR(walkSpeed("MSG_PRESS_RIGHT", "MSG_UNPRESS_RIGHT"), 2.8f, 1e-4);
    // Worn down to the last step, a walk past the warm-up takes it.
    standAt(colX(3), middleFloor());
    h->setBootsStepsCount(1);
    post("MSG_PRESS_RIGHT");
    step(45);
    post("MSG_UNPRESS_RIGHT");
    step();
    EXPECT_FALSE(h->getIsBoots());
    EXPECT_FLOAT_EQ(h->getSpeed(), 2.0f);
    EXPECT_FLOAT_EQ(h->getDxJump(), 2.5f);
    EXPECT_FLOAT_EQ(walkSpeed("MSG_PRESS_RIGHT", "MSG_UNPRESS_RIGHT"), tuning::kHero.walkSpeed);
}

// The kick strikes once its frames have played (0.24 s standing, 0.3 s walking): a 3 x 3 square at
// mid height on the edge he faces, for a frame or two; between kicks the square is 12 x 12 at him.
TEST_F(HeroInLevel, TheKickStrikesASmallSquareAtTheFrontEdgeWhenItsFramesEnd) {
    struct Case {
        const char* what;
        bool mirrored, walking;
        int strikeFrame;  // the frame after the press in which the strike starts
    };
    const std::vector<Case> cases{{"standing, facing right", false, false, 15},
                                  {"standing, facing left", true, false, 15},
                                  {"walking right", false, true, 18}};
    Hero* h = hero();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        standAt(colX(4), middleFloor(), 20);
        h->setFlippedX(c.mirrored);
        if (c.walking) {
            post("MSG_PRESS_RIGHT");
            step(2);
        }
        post("MSG_PRESS_KICK");
        int first = -1, frames = 0;
        Rect strike;
        float atX = 0;
        for (int f = 1; f <= 40; ++f) {
            const float x = h->getPositionX();
            step();
            if (h->isKickStrike) {
                if (first < 0) {
                    first = f;
                    strike = h->kickRect;
                    atX = x;
                }
                ++frames;
            }
        }
        if (c.walking) post("MSG_UNPRESS_RIGHT");
        ASSERT_GT(first, 0) << "no strike";
        EXPECT_NEAR(first, c.strikeFrame, 1);
        EXPECT_GE(frames, 1);
        EXPECT_LE(frames, 2);
        const float w = h->getContentSize().width;
        EXPECT_NEAR(strike.origin.x, c.mirrored ? atX - w / 2 : atX + w / 2, c.walking ? 2.5f : 0.01f);
        EXPECT_FLOAT_EQ(strike.origin.y, h->getPositionY());
        EXPECT_FLOAT_EQ(strike.size.width, 3);
        EXPECT_FLOAT_EQ(strike.size.height, 3);
        step();
        EXPECT_FALSE(h->isKickStrike);
        EXPECT_EQ(h->kickRect, Rect(h->getPositionX(), h->getPositionY(), 12, 12));
    }
}

// A key that can create makes what its record says on the tile it names: a brother, or a bat.
TEST_F(HeroInLevel, AKeyThatCreatesLetsOutABrotherOrABatOnItsTile) {
    Utils::sharedUtils()->isImmortal = true;
    struct Case {
        int keyCol, col;
        bool bat;
    };
    for (const Case& c : std::vector<Case>{{2, 8, false}, {14, 12, true}}) {
        SCOPED_TRACE(c.bat ? "bat" : "brother");
        const size_t brothers = items<Item>(IT_BROTHER).size(), bats = actors<Bat>().size();
        hero()->setIsKey(false);
        standAt(colX(c.keyCol), bottomFloor(), 3);
        EXPECT_TRUE(hero()->getIsKey());
        const Vec2 tile = map()->getPositionForIJ({c.col, 10});
        if (c.bat) {
            ASSERT_EQ(actors<Bat>().size(), bats + 1);
            EXPECT_NEAR(actors<Bat>().back()->getPositionX(), tile.x, 45);
        } else {
            const auto now = items<Item>(IT_BROTHER);
            ASSERT_EQ(now.size(), brothers + 1);
            EXPECT_NEAR(now.back()->getPositionX(), tile.x, 45);
            EXPECT_NEAR(now.back()->getPositionY(), tile.y, 45);
        }
    }
}
