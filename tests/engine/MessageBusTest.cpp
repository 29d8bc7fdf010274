// The delivery rules of the message bus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/AllocationCounter.h"
#include "engine/core/Notifications.h"

using namespace eng;

namespace {

// Checks the order, timing and lifetime rules of message delivery. Most tests register Listener
// objects on the fixture's bus, post a message and compare g_log, which holds the listeners' names
// in the order their handlers ran. A listener's onMessage hook changes the bus in the middle of a
// delivery: it adds, removes, destroys, posts again or empties everything. Bus and log are shared
// across the process, so the fixture clears both before a test starts.
std::vector<std::string> g_log;

struct Listener : Ref {
    explicit Listener(std::string n) : name(std::move(n)) {}
    std::string name;
    // Runs as the last step of on() and gets the listener itself; left empty, the listener only
    // logs.
    std::function<void(Listener*)> onMessage;
    // The name is logged before the hook runs, so the entry exists even if the hook deletes this
    // listener. Nothing of the object may be read after the hook returns, because one test deletes
    // the listener, and the hook with it, from inside.
    void on(Ref*) {
        g_log.push_back(name);
        if (onMessage) onMessage(this);
    }
};

struct Bus : ::testing::Test {
    NotificationCenter& bus = NotificationCenter::instance();
    void SetUp() override {
        bus.removeAll();
        g_log.clear();
    }
    // The listeners are locals of the test body and already gone here, so no registration may be
    // left for the next test.
    void TearDown() override { bus.removeAll(); }
};

}  // namespace

TEST_F(Bus, DeliversInRegistrationOrderWithTheObject) {
    Listener a("a"), b("b"), c("c");
    Ref* seen = nullptr;
    // b registers before a, so the expected log "b", "a" can't come from sorting by name or by
    // order of construction.
    bus.addObserver(&b, &Listener::on, "MSG_X");
    bus.addObserver(&a, &Listener::on, "MSG_X");
    // The explicit Handler picks the form that takes a callable. This lambda stores the posted
    // object and writes no log entry, so three deliveries of MSG_X leave only two names.
    bus.addObserver(&c, NotificationCenter::Handler([&](Ref* o) { seen = o; }), "MSG_X");
    bus.addObserver(&c, &Listener::on, "MSG_Y");
    bus.post("MSG_X", &a);
    EXPECT_EQ(g_log, (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(seen, &a);
    bus.post("MSG_NOBODY");  // nothing observes it: nothing happens
    EXPECT_EQ(g_log.size(), 2u);
}

TEST_F(Bus, ARepeatedRegistrationHasNoEffectAndRemovalOfNothingIsHarmless) {
    Listener a("a");
    bus.addObserver(&a, &Listener::on, "MSG_X");
    bus.addObserver(&a, &Listener::on, "MSG_X");
    // Observer and message together identify a registration: the second identical one adds no
    // entry, and one post gives one call.
    EXPECT_EQ(bus.observerCount("MSG_X"), 1u);
    bus.post("MSG_X");
    EXPECT_EQ(g_log.size(), 1u);
    // Two removals that find nothing: a never observed MSG_OTHER, and the second removal of MSG_X
    // comes after the entry has gone.
    bus.removeObserver(&a, "MSG_OTHER");
    bus.removeObserver(&a, "MSG_X");
    bus.removeObserver(&a, "MSG_X");
    bus.post("MSG_X");
    EXPECT_EQ(g_log.size(), 1u);
}

TEST_F(Bus, AnObserverAddedDuringDeliveryFirstGetsTheNextMessage) {
    Listener a("a"), late("late");
    // The hook runs on both posts. The first adds late, which misses that delivery; the second
    // tries to add it again, which has no effect, so late is logged once.
    a.onMessage = [&](Listener*) { bus.addObserver(&late, &Listener::on, "MSG_X"); };
    bus.addObserver(&a, &Listener::on, "MSG_X");
    bus.post("MSG_X");
    EXPECT_EQ(g_log, std::vector<std::string>{"a"});
    bus.post("MSG_X");
    EXPECT_EQ(g_log, (std::vector<std::string>{"a", "a", "late"}));
}

TEST_F(Bus, RemovalDuringDeliveryDoesNotDisturbTheCurrentDelivery) {
    // The hero, then two doors; the first door stops observing while it handles the press.
    Listener hero("hero"), door1("door1"), door2("door2");
    door1.onMessage = [&](Listener* self) { bus.removeObserver(self, "MSG_PRESS_UP"); };
    // door2 is removed before its turn but is still called in this delivery. A removal counts from
    // the next post, which is why the second post reaches the hero alone.
    hero.onMessage = [&](Listener*) { bus.removeObserver(&door2, "MSG_PRESS_UP"); };
    bus.addObserver(&hero, &Listener::on, "MSG_PRESS_UP");
    bus.addObserver(&door1, &Listener::on, "MSG_PRESS_UP");
    bus.addObserver(&door2, &Listener::on, "MSG_PRESS_UP");
    bus.post("MSG_PRESS_UP");
    EXPECT_EQ(g_log, (std::vector<std::string>{"hero", "door1", "door2"}));
    g_log.clear();
    bus.post("MSG_PRESS_UP");
    EXPECT_EQ(g_log, std::vector<std::string>{"hero"});
}

TEST_F(Bus, AnObserverDestroyedDuringDeliveryIsNeverCalledAgain) {
    // A monster tells the knife to end; the knife destroys itself inside the delivery, and a
    // second knife-like observer is destroyed by the first handler before its turn.
    auto* knife = new Listener("knife");
    // Both are on the heap because the handler deletes them; a listener on the stack would be
    // destroyed a second time at the end of the test.
    auto* other = new Listener("other");
    Listener hero("hero");
    knife->onMessage = [&](Listener* self) {
        // Destruction is stricter than removal: a removed observer still gets the current message,
        // a destroyed one must be skipped. The log therefore goes from "knife" straight to "hero".
        delete other;  // destroyed before its turn
        delete self;   // destroyed inside its own handler
    };
    bus.addObserver(knife, &Listener::on, "MSG_KNIFE_SETDEATH");
    bus.addObserver(other, &Listener::on, "MSG_KNIFE_SETDEATH");
    bus.addObserver(&hero, &Listener::on, "MSG_KNIFE_SETDEATH");
    bus.post("MSG_KNIFE_SETDEATH");
    EXPECT_EQ(g_log, (std::vector<std::string>{"knife", "hero"}));
    // Destroying an observer also takes its registration away, so of three only the hero's is
    // left.
    EXPECT_EQ(bus.observerCount("MSG_KNIFE_SETDEATH"), 1u);
}

TEST_F(Bus, NestedPostsAreDeliveredBeforeTheOuterPostReturns) {
    Listener brother("brother"), hud("hud"), last("last");
    // The inner post runs to its end inside brother's handler, so hud is logged before last,
    // although last was registered for the outer message first.
    brother.onMessage = [&](Listener*) { bus.post("MSG_ALL_BROTHERS_FOUND"); };
    bus.addObserver(&brother, &Listener::on, "MSG_BROTHER");
    bus.addObserver(&last, &Listener::on, "MSG_BROTHER");
    bus.addObserver(&hud, &Listener::on, "MSG_ALL_BROTHERS_FOUND");
    bus.post("MSG_BROTHER");
    EXPECT_EQ(g_log, (std::vector<std::string>{"brother", "hud", "last"}));
}

TEST_F(Bus, RemoveAllDropsEveryObservationEvenMidDelivery) {
    // A handler changes the scene: the bus is emptied and the new scene registers at once.
    Listener a("a"), b("b"), fresh("fresh");
    // b is still called after removeAll, because this delivery works on the observers it started
    // with. For the same reason fresh, registered in the middle of it, waits for the next post.
    a.onMessage = [&](Listener*) {
        bus.removeAll();
        bus.addObserver(&fresh, &Listener::on, "MSG_X");
    };
    bus.addObserver(&a, &Listener::on, "MSG_X");
    bus.addObserver(&b, &Listener::on, "MSG_X");
    bus.post("MSG_X");
    EXPECT_EQ(g_log, (std::vector<std::string>{"a", "b"}));  // the snapshot still completes
    g_log.clear();
    bus.post("MSG_X");
    EXPECT_EQ(g_log, std::vector<std::string>{"fresh"});
    EXPECT_FALSE(bus.isObserving(&a, "MSG_X"));
}

TEST_F(Bus, PostingAllocatesNothingOnceWarmedUp) {
    Listener a("a"), b("b");
    int hits = 0;
    // These handlers count instead of logging, since adding to g_log would itself allocate and
    // spoil the measurement.
    bus.addObserver(&a, NotificationCenter::Handler([&](Ref*) { ++hits; }), "MSG_SKELETON_HERO_DAMAGE");
    bus.addObserver(&b, NotificationCenter::Handler([&](Ref*) { ++hits; }), "MSG_SKELETON_HERO_DAMAGE");
    // The warm-up post stays outside the measured part, so storage set up by a first delivery
    // isn't counted. It does add to hits: 2 here and 2 x 1000 in the loop make 2002.
    bus.post("MSG_SKELETON_HERO_DAMAGE");
    test::AllocationCounter allocations;
    for (int i = 0; i < 1000; ++i) bus.post("MSG_SKELETON_HERO_DAMAGE", &a);
    EXPECT_EQ(allocations.count(), 0u);
    EXPECT_EQ(hits, 2002);
}
