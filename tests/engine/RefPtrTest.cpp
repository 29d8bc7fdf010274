// The owning reference: who holds a Ref object, and when it goes.
#include <gtest/gtest.h>

#include <utility>

#include "engine/core/Ref.h"

using namespace eng;

namespace {

struct Counted : Ref {
    static inline int alive = 0;
    Counted() { ++alive; }
    ~Counted() override { --alive; }
};

}  // namespace

TEST(RefPtr, AnAdoptedObjectHasThePointerAsItsOnlyOwner) {
    {
        RefPtr<Counted> only = RefPtr<Counted>::adopt(new Counted());
        EXPECT_EQ(only->getReferenceCount(), 1u);  // no extra reference to give back by hand
        RefPtr<Counted> copy = only;
        EXPECT_EQ(only->getReferenceCount(), 2u);
        RefPtr<Counted> moved = std::move(copy);
        EXPECT_FALSE(copy);
        EXPECT_EQ(moved->getReferenceCount(), 2u);
        only.reset();
        EXPECT_EQ(Counted::alive, 1);  // the moved-to pointer still holds it
    }
    EXPECT_EQ(Counted::alive, 0);
}

TEST(RefPtr, HoldingAPooledObjectKeepsItPastTheDrainAndReassignmentDropsTheOld) {
    auto* pooled = new Counted();
    pooled->autorelease();
    RefPtr<Counted> held = pooled;
    AutoreleasePool::instance().drain();
    EXPECT_EQ(Counted::alive, 1);
    EXPECT_EQ(held->getReferenceCount(), 1u);

    held = held;  // assigning itself keeps it
    EXPECT_EQ(Counted::alive, 1);
    held = RefPtr<Counted>::adopt(new Counted());
    EXPECT_EQ(Counted::alive, 1);  // the pooled one went with its last owner
    held = nullptr;
    EXPECT_EQ(Counted::alive, 0);
}
