// Skull doors, the level door, and prison doors with their locks, on a small level with the
// stand-in hero. The game layer's answers to a lock (the reward, the record's object, the key
// taken away) are played by a small stand-in that logs what it did.
#include "ItemsWorld.h"
#include "ShellFixture.h"
#include "items/Item.h"
#include "items/ItemCreator.h"
#include "items/LevelDoor.h"
#include "items/Lock.h"
#include "items/PristonDoor.h"
#include "items/SkullDoor.h"
#include "menus/Intro.h"
#include "shell/TAGameData.h"
#include "engine/core/Log.h"
#include "engine/render/SpriteFrame.h"

using namespace eng;
using items_test::ItemsWorld;

namespace {

// Adds the doors' helpers to the shared items level. Sounds are counted from the last
// markSounds(), so a test marks first and then counts.
struct Doors : ItemsWorld {
    // Frames come from a cache that hands out the same object for a name, so a door's picture can
    // be checked by comparing pointers.
    SpriteFrame* frame(const char* name) { return SpriteFrameCache::instance().getSpriteFrameByName(name); }
    int doorSounds() const { return soundsSinceMark("Mfx/door.ogg"); }
    // A skull door on the floor at corner x; its centre is (x + 35, 90), its entrance x + 15 .. x + 55.
    SkullDoor* skullDoor(float x, PointIJ to) {
        return SkullDoor::create(layer, x, kFloorTop, to, PointIJ{20, 0}, "", false, 200, 40, 10, hero, map);
    }
};

}  // namespace

TEST_F(Doors, ASkullDoorShutsInItsFirstActiveFrameOpensWhileTheHeroIsNearAndShutsWhenHeLeaves) {
    // Corner 180 puts the centre at 215. The approach box reaches 55 points to each side, 160 to
    // 270, and the entrance 20, 195 to 235. The wide box decides when the door opens, the narrow
    // one whether the hero can go through.
    SkullDoor* door = skullDoor(180, PointIJ{20, 10});
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->getPosition(), Vec2(215, 90));
    EXPECT_EQ(door->getApproachArea(), Rect(160, 45, 110, 90));
    EXPECT_EQ(door->getEntranceArea(), Rect(195, 70, 40, 40));
    EXPECT_EQ(door->getDoorColor(), (Color3B{200, 40, 10}));
    // A new door is in neither end state; its first active frame decides which way it moves.
    EXPECT_FALSE(door->isOpen() || door->isClosed());

    markSounds();
    step();
    EXPECT_TRUE(door->isClosing());
    // At 60 frames a second, 0.05 s is three frames, so the four pictures take 12.
    step(12);  // four frames of 0.05 s, backwards
    EXPECT_TRUE(door->isClosed());
    EXPECT_EQ(door->getSpriteFrame(), frame("SkullDoor1.png"));
    // Shutting is silent, here and when the hero leaves; the door sound belongs to opening.
    EXPECT_EQ(doorSounds(), 0);

    heroAt(156, kHeroFloorY);  // the hero's strip ends at 161, inside the widened box
    step();
    EXPECT_TRUE(door->isOpening());
    EXPECT_TRUE(door->getIsHeroNear());
    EXPECT_EQ(doorSounds(), 1);
    step(12);
    EXPECT_TRUE(door->isOpen());
    EXPECT_EQ(door->getSpriteFrame(), frame("SkullDoor4.png"));

    // Outside the shown room, or while the world is frozen, nothing changes.
    heroAt(45, kHeroFloorY);
    Utils::sharedUtils()->isFrozen = true;
    step(20);
    EXPECT_TRUE(door->isOpen());
    Utils::sharedUtils()->isFrozen = false;
    // The shown room now begins at 300, to the right of the door's centre at 215.
    showRoom(300, 1080, 0, 540);
    step(20);
    EXPECT_TRUE(door->isOpen());
    showRoom(0, 1080, 0, 540);
    // One frame to notice that the hero has gone and start shutting, then 12 for the pictures.
    step(13);
    EXPECT_TRUE(door->isClosed());
    EXPECT_FALSE(door->getIsHeroNear());
    EXPECT_EQ(doorSounds(), 1);
}

TEST_F(Doors, UpTakesTheHeroThroughOnlyInTheEntranceOfAnOpenSkullDoorAndTheDoorAtTheTargetWaitsTwoSeconds) {
    // Door A leads to tile (20, 10); door B stands there, so the hero comes out in B's entrance.
    SkullDoor* a = skullDoor(180, PointIJ{20, 10});
    SkullDoor* b = skullDoor(900, PointIJ{2, 10});
    ASSERT_TRUE(a && b);
    ear.observe("MSG_HERO_OUT_FROM_SKULLDOOR");
    Utils* u = Utils::sharedUtils();

    heroAt(215, kHeroFloorY);  // right in A's entrance
    step();
    ASSERT_TRUE(a->isOpening());
    post("MSG_PRESS_UP");
    EXPECT_FALSE(hero->getInDoor()) << "still opening";
    step(13);
    ASSERT_TRUE(a->isOpen());

    // His strip is five points to each side: 165 to 175 meets the approach box but ends well short
    // of the entrance at 195.
    heroAt(170, kHeroFloorY);  // near, so the door stays open, but beside the entrance
    step();
    ASSERT_TRUE(a->isOpen());
    post("MSG_PRESS_UP");
    EXPECT_FALSE(hero->getInDoor()) << "beside the entrance";
    EXPECT_EQ(u->activeDoor, nullptr);

    // The strip 195 to 205 now lies in the entrance. No frame is stepped, so the press must read
    // the hero's position at that moment and not a flag from the last update.
    heroAt(200, kHeroFloorY);
    post("MSG_PRESS_UP");
    ASSERT_TRUE(hero->getInDoor());
    EXPECT_EQ(u->activeDoor, a);
    EXPECT_FLOAT_EQ(hero->getPositionX(), 215);  // put in the middle of the door

    int frames = 0;
    while (ear.count("MSG_HERO_OUT_FROM_SKULLDOOR") == 0 && frames < 200) step(), ++frames;
    EXPECT_EQ(frames, 120);  // the hero's two-second door walk
    EXPECT_EQ(ear.posts().back().sender, a);
    EXPECT_FALSE(hero->getInDoor());
    EXPECT_FALSE(a->getIsHeroNear());
    Vec2 target = map->getPositionForIJ(PointIJ{20, 10});
    EXPECT_FLOAT_EQ(hero->getPositionX(), target.x + 10);
    EXPECT_FLOAT_EQ(hero->getPositionY(), target.y + 8);  // the hero's own snap to the tile
    // The waiting time is set to two seconds and has already lost one frame of 1/60 s when the
    // hero comes out.
    EXPECT_NEAR(hero->getDoorDenide(), 2.0 - 1.0 / 60, 1e-9);
    ASSERT_TRUE(b->getEntranceArea().intersectsRect(hero->getRect()));

    step(13);
    EXPECT_TRUE(b->isOpen()) << "the door beside the target opens";
    post("MSG_PRESS_UP");
    EXPECT_FALSE(hero->getInDoor()) << "but does not take him back at once";
    // Counting the frame he came out, 1 + 13 + 103 = 117 frames, or 1.95 s, so 0.05 s of the wait
    // is left. Four more frames make 121 and pass the two seconds.
    step(103);  // 117 frames out
    post("MSG_PRESS_UP");
    EXPECT_FALSE(hero->getInDoor()) << "nor before two seconds are up";
    step(4);
    post("MSG_PRESS_UP");
    EXPECT_TRUE(hero->getInDoor());
    EXPECT_EQ(u->activeDoor, b);

    // Only the door in use answers the end of the walk; a second press on the way does nothing.
    post("MSG_PRESS_UP");
    // Door A hears the end of this walk too but is not the active door. If it answered as well,
    // there would be three exit messages and the hero would land at the wrong target.
    step(120);
    ASSERT_EQ(ear.count("MSG_HERO_OUT_FROM_SKULLDOOR"), 2);
    EXPECT_EQ(ear.posts().back().sender, b);
    EXPECT_FLOAT_EQ(hero->getPositionX(), map->getPositionForIJ(PointIJ{2, 10}).x + 10);
}

TEST_F(Doors, ASkullDoorLeadingOffTheMapTakesNobodyThrough) {
    // One target past each edge: column 24 and row 12 are the first ones beyond the map, -1 the
    // ones before it. The door opens as usual and only the passage is refused.
    for (PointIJ to : {PointIJ{-1, 5}, PointIJ{24, 5}, PointIJ{3, 12}, PointIJ{3, -1}}) {
        SkullDoor* door = skullDoor(180, to);
        ASSERT_NE(door, nullptr);
        heroAt(215, kHeroFloorY);
        step(14);
        ASSERT_TRUE(door->isOpen());
        post("MSG_PRESS_UP");
        EXPECT_FALSE(hero->getInDoor()) << to.i << ", " << to.j;
        // The door is taken out before the next one is made at the same place, so each press is
        // answered by the door under test.
        door->removeFromParent();
    }
}

TEST_F(Doors, TheLevelDoorOpensOnTheMessageAndTakesTheHeroToTheNextLevelOnce) {
    Utils* u = Utils::sharedUtils();
    u->levelFile = "Lev1.tmx";
    // The finished level and the level goal live in shared objects, so both are reset first;
    // otherwise a value from an earlier test could satisfy the checks below.
    u->finishedLevelFile = "";
    TAGameData::sharedGameData()->resetLevelGoal("Lev1.tmx");
    LevelDoor* door = LevelDoor::create(layer, 450, kFloorTop, PointIJ{}, PointIJ{}, "Lev2.tmx", true, hero, map);
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->getPosition(), Vec2(495, 90));
    EXPECT_EQ(door->getSpriteFrame(), frame("levdoor1.png"));
    ear.observe("MSG_TERMINATE");
    ear.observe("MSG_GO_ANOTHER_LEVEL");

    heroAt(495, kHeroFloorY);
    // Unlike a skull door, this one does not open because the hero stands near it, however long he
    // waits.
    step(30);
    post("MSG_PRESS_UP");
    EXPECT_FALSE(hero->getInDoor()) << "shut until the game layer opens it";
    EXPECT_EQ(u->levelFile, "Lev1.tmx");

    markSounds();
    post("MSG_LEVEL_DOOR_OPEN");
    EXPECT_TRUE(door->isOpen());
    EXPECT_EQ(door->getSpriteFrame(), frame("levdoor5.png"));
    // The message may arrive more than once; a door already open must not play its sound again.
    post("MSG_LEVEL_DOOR_OPEN");
    EXPECT_EQ(doorSounds(), 1);

    heroAt(469, kHeroFloorY);  // strip 464..474 meets the door, not its entrance at 475..515
    step();
    post("MSG_PRESS_UP");
    EXPECT_FALSE(hero->getInDoor());

    // The strip 475 to 485 has reached the entrance's left edge, so the press counts from here.
    heroAt(480, kHeroFloorY);
    post("MSG_PRESS_UP");
    EXPECT_TRUE(hero->getInDoor());
    EXPECT_EQ(u->activeDoor, door);
    EXPECT_TRUE(TAGameData::sharedGameData()->getLevelGoal("Lev1.tmx"));
    // The order matters inside the door: the current level is noted as finished before levelFile
    // is changed to the next one.
    EXPECT_EQ(u->finishedLevelFile, "Lev1.tmx");
    EXPECT_EQ(u->levelFile, "Lev2.tmx");
    ASSERT_EQ(ear.count("MSG_TERMINATE"), 1);
    EXPECT_EQ(ear.posts()[0].sender, door);
    // The door stops listening after its one use. A second press would otherwise note Lev2.tmx, by
    // now the current level, as finished though it was never played.
    EXPECT_FALSE(NotificationCenter::instance().isObserving(door, "MSG_PRESS_UP"));

    post("MSG_PRESS_UP");
    EXPECT_EQ(u->finishedLevelFile, "Lev1.tmx");
    EXPECT_EQ(ear.count("MSG_TERMINATE"), 1);
    // The next level is announced after the two-second door walk of 120 frames, with one frame to
    // spare.
    step(121);
    EXPECT_EQ(ear.count("MSG_GO_ANOTHER_LEVEL"), 1);  // the game layer takes it from here
    TAGameData::sharedGameData()->resetLevelGoal("Lev1.tmx");
}

TEST_F(Doors, OnlyAPlainLevelFileNameIsALevelDoorsTarget) {
    // A blank inside the name is fine but not after the ending, the ending must be lower case, and
    // something must stand before it. Slashes of either kind, a colon, control characters and two
    // dots in a row are refused wherever they stand.
    struct Case {
        const char* name;
        bool plain;
    } cases[] = {
        {"Lev2.tmx", true},      {"Intro.tmx", true},      {"my level.tmx", true}, {"../Lev2.tmx", false},
        {"sub/Lev2.tmx", false}, {"/etc/Lev2.tmx", false}, {"a\\Lev2.tmx", false}, {"Lev..2.tmx", false},
        {"Lev2.png", false},     {"Lev2.tmx ", false},     {".tmx", false},        {"Lev2.TMX", false},
        {"Lev\n2.tmx", false},   {"C:Lev2.tmx", false},
    };
    for (const Case& c : cases) EXPECT_EQ(LevelDoor::isPlainLevelName(c.name), c.plain) << '"' << c.name << '"';
    // The length is given because a plain literal would end at the zero byte as "Lev2" and be
    // refused for its missing ending, which would not test the embedded zero.
    EXPECT_FALSE(LevelDoor::isPlainLevelName(std::string("Lev2\0.tmx", 9)));
}

TEST_F(Doors, ALevelDoorNamingAFileOutsideTheLevelsFolderLeadsBackToTheMainMenu) {
    std::vector<std::string> errors;
    // The name is judged when the door is created, so the log is captured around that call alone.
    // The sink is emptied again right after, since it refers to the local list.
    setLogSink([&](LogLevel level, const std::string& line) {
        if (level == LogLevel::Error) errors.push_back(line);
    });
    Utils* u = Utils::sharedUtils();
    u->levelFile = "Lev1.tmx";
    LevelDoor* door =
        LevelDoor::create(layer, 450, kFloorTop, PointIJ{}, PointIJ{}, "../../secret.tmx", true, hero, map);
    setLogSink({});
    ASSERT_NE(door, nullptr);
    EXPECT_TRUE(door->isTargetRefused());
    EXPECT_EQ(door->getLevelName(), "");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("../../secret.tmx"), std::string::npos);
    EXPECT_NE(errors[0].find("main menu"), std::string::npos);

    ear.observe("MSG_GO_ANOTHER_LEVEL");
    post("MSG_LEVEL_DOOR_OPEN");
    heroAt(495, kHeroFloorY);
    post("MSG_PRESS_UP");
    ASSERT_TRUE(hero->getInDoor());
    // The level still counts as finished: the hero did reach its door, and only the way onward is
    // refused.
    EXPECT_EQ(u->finishedLevelFile, "Lev1.tmx");
    EXPECT_EQ(u->levelFile, "");  // never the refused name
    // The door walk takes 120 frames. The scene change asked for at its end shows one frame later,
    // so checking sooner would find the old scene.
    step(120);
    step();  // the scene changes at the start of the next frame
    EXPECT_EQ(ear.count("MSG_GO_ANOTHER_LEVEL"), 0) << "no way on to a level or the finish";
    Scene* s = Director::instance().getRunningScene();
    ASSERT_NE(s, nullptr);
    ASSERT_GT(s->getChildrenCount(), 0u);
    EXPECT_NE(shell::sceneLayer<Intro>(), nullptr);
    TAGameData::sharedGameData()->resetLevelGoal("Lev1.tmx");
}

namespace {

// Plays the game layer's part when a lock opens, and notes the state it finds.
struct LockKeeper : Ref {
    // A snapshot taken while the message is being handled. Later the lock has left the level and
    // the door may be open, so the state could no longer be read.
    struct Event {
        std::string what;
        float lockY;
        bool lockCanCreate, doorOpen, lockInLevel;
    };
    std::vector<Event> events;
    // Plain pointers to objects of the test level, which must outlive the keeper.
    Node* layer;
    Hero* hero;
    MapManager* map;
    // Set by the test once the door exists; until then events are noted with doorOpen false.
    PristonDoor* door = nullptr;
    int made = 0;

    // Subscribes to both lock messages. The handlers cast the sender to a Lock without a check, so
    // these messages must be posted with the lock itself as sender.
    LockKeeper(Node* l, Hero* h, MapManager* m) : layer(l), hero(h), map(m) {
        NotificationCenter& bus = NotificationCenter::instance();
        bus.addObserver(
            this, NotificationCenter::Handler([this](Ref* o) {
                auto* lock = static_cast<Lock*>(o);
                note("reward", lock);
                // Every lock asks for its reward, but the item is made only for a lock allowed to
                // create. The "reward" note is written before and "made" after, so the event list
                // shows the true order.
                if (lock->getCanCreate() && ItemCreator::createByAction(layer, lock->getAction(), hero, map)) {
                    ++made;
                    note("made", lock);
                }
            }),
            "MSG_LOCK_OPEN");
        bus.addObserver(this, NotificationCenter::Handler([this](Ref* o) {
                            note("key", static_cast<Lock*>(o));
                            // Taking the key here is what stops one key from opening lock after
                            // lock in the following frames.
                            hero->setIsKey(false);
                        }),
                        "MSG_KEY_END");
    }
    // The handlers capture this object, and tests keep it on the stack, so they must be gone from
    // the bus before it is. In the test with three doors this also keeps an earlier keeper from
    // answering a later door's locks.
    ~LockKeeper() override { NotificationCenter::instance().removeAllObservers(this); }
    void note(const char* what, Lock* lock) {
        events.push_back({what, lock->getPositionY(), lock->getCanCreate(), door && door->getIsOpen(),
                          lock->getParent() != nullptr});
    }
};

TItemAction record(const char* sprite, int count, TItemType type, const char* message, PointIJ pos = {},
                   bool canCreate = false) {
    TItemAction a;
    a.canCreate = canCreate;
    a.spriteName = sprite;
    a.spriteCount = count;
    a.type = type;
    a.message = message;
    a.pos = pos;
    return a;
}

struct Prison : Doors {
    void SetUp() override {
        Doors::SetUp();
        // With his update off the hero does not fall, so a test can hold him at the height of a
        // single lock.
        hero->unscheduleUpdate();  // held where the test puts him, in the air or not
    }
    // Locks sit one level below the layer's own children. Several doors may share the layer, so
    // each lock is matched by its door; the result keeps child order, which is top lock first.
    std::vector<Lock*> locksOf(PristonDoor* door) {
        std::vector<Lock*> out;
        for (Node* n : layer->getChildren())
            for (Node* c : n->getChildren())
                if (auto* l = dynamic_cast<Lock*>(c); l && l->getDoor() == door) out.push_back(l);
        return out;
    }
};

}  // namespace

TEST_F(Prison, ADoorWithThreeLocksNeedsThreeKeysInAnyOrderAndOnlyTheTopLockCarriesOutItsRecord) {
    // Where the hero stands to touch just one lock: the top (y 85..109) alone from y = 100 and
    // the bottom (35..59) alone from y = 20; the middle (60..84) alone once a neighbour is gone.
    struct Case {
        int order[3];
        float heroY[3];
    } cases[] = {
        {{0, 1, 2}, {100, 75, 20}},
        {{2, 1, 0}, {20, 50, 100}},
        {{2, 0, 1}, {20, 100, 75}},
    };
    // The locks are 25 points apart and reach 12 points up and down from these centres, so 97
    // covers 85 to 109.
    const float lockY[3] = {97, 72, 47};
    float doorX = 150;  // each case at its own door, 300 points apart
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.order[0]) + std::to_string(c.order[1]) + std::to_string(c.order[2]);
        const float lockX = doorX - 18;
        LockKeeper keeper(layer, hero, map);
        PristonDoor* door =
            PristonDoor::create(layer, doorX, kFloorTop, 3, record("key", 3, IT_KEY, "MSG_KEY"),
                                record("brother", 1, IT_BROTHER, "MSG_BROTHER", PointIJ{1, 1}, true), hero, map);
        ASSERT_NE(door, nullptr);
        keeper.door = door;
        std::vector<Lock*> locks = locksOf(door);
        ASSERT_EQ(locks.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(locks[i]->getPosition(), Vec2(lockX, lockY[i])) << "lock " << i;
            EXPECT_EQ(locks[i]->getCanCreate(), i == 0);
            EXPECT_EQ(locks[i]->getAction().spriteName, "brother");
        }

        for (int k = 0; k < 3; ++k) {
            heroAt(lockX, c.heroY[k]);
            // Standing at the lock for three frames without a key comes first, to show that touch
            // alone opens nothing. One frame with the key then takes exactly one lock off the
            // count.
            hero->setIsKey(false);
            step(3);
            EXPECT_EQ(door->getLockCount(), 3 - k) << name << ": no key, no opening";
            hero->setIsKey(true);
            step();
            EXPECT_EQ(door->getLockCount(), 2 - k) << name << " key " << k + 1;
            EXPECT_FALSE(hero->getIsKey());
            ASSERT_FALSE(keeper.events.empty());
            EXPECT_FLOAT_EQ(keeper.events.back().lockY, lockY[c.order[k]]) << name << " key " << k + 1;
            // The door opens with the last lock, whichever one that is: after key 3 the count is 2
            // - 2 = 0.
            EXPECT_EQ(door->getIsOpen(), k == 2) << name << " key " << k + 1;
        }
        EXPECT_EQ(keeper.made, 1) << name;
        for (const auto& e : keeper.events) {
            // The reward belongs to the top lock even when it opens in the middle or at the end,
            // and it is made once per door.
            if (e.what == "made") {
                EXPECT_FLOAT_EQ(e.lockY, lockY[0]) << name;
            }
        }
        EXPECT_EQ(door->getSpriteFrame(), frame("PristonDoorOpen.png"));
        ASSERT_NE(door->getReleasedItem(), nullptr);
        EXPECT_TRUE(locksOf(door).empty());
        doorX += 300;
    }
}

TEST_F(Prison, ASingleLockFrameRewardsThenTakesTheKeyThenOpensTheDoorAndLetsTheItemOutInFront) {
    LockKeeper keeper(layer, hero, map);
    PristonDoor* door =
        PristonDoor::create(layer, 600, kFloorTop, 1, record("key", 3, IT_KEY, "MSG_KEY"),
                            record("brother", 1, IT_BROTHER, "MSG_BROTHER", PointIJ{1, 1}, true), hero, map);
    ASSERT_NE(door, nullptr);
    keeper.door = door;
    EXPECT_EQ(door->getPosition(), Vec2(630, 90));
    EXPECT_EQ(door->getSpriteFrame(), frame("PristonDoorClose.png"));
    ASSERT_EQ(locksOf(door).size(), 1u);
    // The extra reference keeps the lock alive after the level has dropped it, so its missing
    // parent can be checked at the end.
    RefPtr<Lock> lock(locksOf(door)[0]);

    // A key held against it does nothing while the world is frozen or the lock is off screen.
    heroAt(582, 100);
    hero->setIsKey(true);
    Utils::sharedUtils()->isFrozen = true;
    step(3);
    Utils::sharedUtils()->isFrozen = false;
    // The lock's x is 600 - 18 = 582, one point left of the shown room, so it must stay shut
    // though the hero is touching it with a key.
    showRoom(583, 1080, 0, 540);
    step(3);
    EXPECT_TRUE(keeper.events.empty());
    showRoom(0, 1080, 0, 540);

    step();
    ASSERT_EQ(keeper.events.size(), 3u);
    const char* order[] = {"reward", "made", "key"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(keeper.events[i].what, order[i]);
        // During all three events the door is still shut and the lock still in the level, so
        // listeners can use the lock and its position; removing it and opening the door come
        // afterwards.
        EXPECT_FALSE(keeper.events[i].doorOpen) << order[i];
        EXPECT_TRUE(keeper.events[i].lockInLevel) << order[i];
    }
    EXPECT_TRUE(door->getIsOpen());
    EXPECT_EQ(lock->getParent(), nullptr);

    Item* out = door->getReleasedItem();
    ASSERT_NE(out, nullptr);
    // The sum comes to (630, 87): the item appears at the door's middle and three points below its
    // centre.
    EXPECT_EQ(out->getPosition(), Vec2(630 - 17 + 17, 90 - 20 + 17));
    // What comes out is the door's first record, the key. The second record, the brother, went to
    // the lock and was made by the keeper.
    EXPECT_EQ(out->getMessage(), "MSG_KEY");
    EXPECT_EQ(out->getType(), IT_KEY);
    EXPECT_FALSE(out->getCanCreate());

    // One removal too many must neither push the count below zero nor let a second item out.
    door->removeLock();  // opening is final
    EXPECT_EQ(door->getLockCount(), 0);
    EXPECT_EQ(door->getReleasedItem(), out);
}

TEST_F(Prison, LockCountsFromTheLevelFileAreKeptSaneAndADoorWithNoItemStillOpens) {
    struct Case {
        int asked, made;
    } cases[] = {{0, 0}, {-3, 0}, {1000, PristonDoor::kMaxLocks}};
    for (const Case& c : cases) {
        PristonDoor* door =
            PristonDoor::create(layer, 600, kFloorTop, c.asked, TItemAction{}, TItemAction{}, hero, map);
        ASSERT_NE(door, nullptr);
        EXPECT_EQ(door->getLockCount(), c.made) << c.asked;
        EXPECT_EQ(locksOf(door).size(), size_t(c.made)) << c.asked;
        // A door made without locks stays shut, because opening happens when a lock is removed and
        // here there is none to remove.
        EXPECT_FALSE(door->getIsOpen());
    }

    // A record that names no picture: the door opens and lets nothing out.
    PristonDoor* empty = PristonDoor::create(layer, 300, kFloorTop, 1, TItemAction{}, TItemAction{}, hero, map);
    ASSERT_NE(empty, nullptr);
    LockKeeper keeper(layer, hero, map);
    heroAt(282, 100);
    // The keeper pays no reward here, yet the lock still gives way and the door opens, so opening
    // does not depend on an item being made.
    hero->setIsKey(true);
    step();
    EXPECT_TRUE(empty->getIsOpen());
    EXPECT_EQ(empty->getReleasedItem(), nullptr);
    EXPECT_EQ(keeper.made, 0);
}
