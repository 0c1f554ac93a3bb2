/*
 * Pins down when pooled objects die: on a clear, when a nested pool is destroyed, or when the
 * manager goes away. The objects count their deaths or run a callback as they die, which makes
 * both the moment and the order of release visible. Autoreleases go to the current pool, the
 * innermost one alive, so the tests depend on that pool being empty at the start and on nested
 * pools being gone by the end.
 */
#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "base/Ref.h"

#include "support/CountedRef.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using e2d::AutoreleasePool;
using e2d::PoolManager;
using e2d::Ref;
using e2d::test::CountedRef;

class AutoreleasePoolTest : public ::testing::Test {
protected:
    void SetUp() override { PoolManager::getInstance()->getCurrentPool()->clear(); }
    void TearDown() override
    {
        // A pool left behind would be the current one, and the clear below would empty it instead
        // of the first pool; the assertion returns before that.
        ASSERT_EQ(PoolManager::getInstance()->getPoolCount(), 1u);
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    // Looked up on each call, because the answer changes as nested pools come and go.
    AutoreleasePool* current() { return PoolManager::getInstance()->getCurrentPool(); }
};

TEST_F(AutoreleasePoolTest, FreshObjectHasCountOneAndIsInNoPool)
{
    int deaths = 0;
    CountedRef* a = CountedRef::make(&deaths);
    CountedRef* b = CountedRef::make(&deaths);
    EXPECT_EQ(a->getReferenceCount(), 1u);
    // Holds only while no other object is created between the two.
    EXPECT_EQ(b->getObjectId(), a->getObjectId() + 1);
    EXPECT_EQ(a->getScriptId(), 0);
    EXPECT_EQ(a->getScriptObject(), nullptr);
    EXPECT_FALSE(a->isRooted());
    EXPECT_FALSE(PoolManager::getInstance()->isObjectInPools(a));
    // Neither object is in a pool, so the count of one from creation has to be released by hand.
    a->release();
    b->release();
    EXPECT_EQ(deaths, 2);
}

TEST_F(AutoreleasePoolTest, ReleaseDeletesExactlyWhenCountReachesZero)
{
    int deaths = 0;
    CountedRef* a = CountedRef::make(&deaths);
    for (int i = 0; i < 3; ++i) {
        a->retain();
    }
    // One from creation plus three retains; the three releases below bring it back to one, and
    // only the fourth deletes.
    EXPECT_EQ(a->getReferenceCount(), 4u);
    for (int i = 0; i < 3; ++i) {
        a->release();
        EXPECT_EQ(deaths, 0);
    }
    a->release();
    EXPECT_EQ(deaths, 1);
}

// An object starts at one, each retain adds one, and a clear takes away one per autorelease. Two
// autoreleases and three retains give 1 + 3 - 2 = 2, so the object survives; three and two give 0,
// so it dies.
TEST_F(AutoreleasePoolTest, OneClearReleasesOncePerAutorelease)
{
    struct Case {
        int autoreleases;
        int retains;
        bool dead;
        unsigned countAfter; // when alive
    };
    const Case cases[] = {
        {1, 0, true, 0}, {1, 1, false, 1}, {2, 1, true, 0}, // autoreleased twice and retained once in the frame
        {3, 2, true, 0}, {2, 3, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("autoreleases " + std::to_string(c.autoreleases) + " retains " + std::to_string(c.retains));
        int deaths = 0;
        CountedRef* obj = CountedRef::make(&deaths);
        for (int i = 0; i < c.autoreleases; ++i) {
            EXPECT_EQ(obj->autorelease(), obj);
        }
        for (int i = 0; i < c.retains; ++i) {
            obj->retain();
        }
        // Autoreleasing the same object again adds another entry, so the pool counts calls, not
        // distinct objects.
        EXPECT_EQ(current()->getObjectCount(), static_cast<size_t>(c.autoreleases));
        current()->clear();
        EXPECT_EQ(current()->getObjectCount(), 0u);
        EXPECT_EQ(deaths, c.dead ? 1 : 0);
        if (!c.dead) {
            EXPECT_EQ(obj->getReferenceCount(), c.countAfter);
            // Stops at one, since the count can't be read once the last release has deleted the
            // object.
            while (obj->getReferenceCount() > 1) {
                obj->release();
            }
            obj->release();
        }
    }
}

TEST_F(AutoreleasePoolTest, ClearReleasesInOrderOfAddition)
{
    std::vector<int> order;
    for (int i = 0; i < 4; ++i) {
        // The callback runs as the object dies, so the vector records the order of deletion.
        CountedRef::make(nullptr, [&order, i] { order.push_back(i); })->autorelease();
    }
    current()->clear();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(AutoreleasePoolTest, ObjectAutoreleasedDuringClearWaitsForNextClear)
{
    int innerDeaths = 0;
    int outerDeaths = 0;
    CountedRef* inner = CountedRef::make(&innerDeaths);
    // The outer object's destructor hands the inner one to the pool, the way
    // a destructor returning a created object would.
    CountedRef::make(&outerDeaths, [inner] { inner->autorelease(); })->autorelease();

    current()->clear();
    EXPECT_EQ(outerDeaths, 1);
    EXPECT_EQ(innerDeaths, 0);
    // The inner object is alive and listed again, so the clear that was running did not take in
    // entries added meanwhile.
    EXPECT_TRUE(current()->contains(inner));

    current()->clear();
    EXPECT_EQ(innerDeaths, 1);
}

// A pool becomes current on construction and gives way to the one below on destruction, releasing
// its own entries. The object pooled earlier stays with the outer pool throughout.
TEST_F(AutoreleasePoolTest, NestedPoolTakesAutoreleasesUntilDestroyed)
{
    AutoreleasePool* outer = current();
    int outerDeaths = 0;
    int innerDeaths = 0;
    CountedRef* kept = CountedRef::make(&outerDeaths);
    kept->autorelease();
    {
        AutoreleasePool inner("inner");
        EXPECT_EQ(current(), &inner);
        EXPECT_EQ(PoolManager::getInstance()->getPoolCount(), 2u);
        CountedRef::make(&innerDeaths)->autorelease();
        CountedRef::make(&innerDeaths)->autorelease();
        EXPECT_EQ(inner.getObjectCount(), 2u);
        EXPECT_EQ(outer->getObjectCount(), 1u);
    }
    EXPECT_EQ(innerDeaths, 2);
    EXPECT_EQ(outerDeaths, 0);
    EXPECT_EQ(current(), outer);
    EXPECT_EQ(PoolManager::getInstance()->getPoolCount(), 1u);
    outer->clear();
    EXPECT_EQ(outerDeaths, 1);
}

// Unlike a single clear, destruction must go on until the pool stays empty: releasing the first
// object adds the late one to the same dying pool.
TEST_F(AutoreleasePoolTest, DestroyedPoolReleasesWhatItsReleasesAutorelease)
{
    int deaths = 0;
    {
        AutoreleasePool inner("inner");
        CountedRef* late = CountedRef::make(&deaths);
        CountedRef::make(&deaths, [late] { late->autorelease(); })->autorelease();
    }
    // Both died with the pool; nothing leaked into the outer pool.
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(current()->getObjectCount(), 0u);
}

TEST_F(AutoreleasePoolTest, DestroyingTheManagerReleasesEveryPoolTopFirst)
{
    std::vector<std::string> order;
    CountedRef::make(nullptr, [&order] { order.push_back("bottom"); })->autorelease();
    new AutoreleasePool("top"); // owned by the manager from here on
    CountedRef::make(nullptr, [&order] { order.push_back("top"); })->autorelease();
    EXPECT_EQ(PoolManager::getInstance()->getPoolCount(), 2u);

    // The top pool goes first, the reverse of the order in which the pools were created.
    PoolManager::destroyInstance();
    EXPECT_EQ(order, (std::vector<std::string>{"top", "bottom"}));

    // The next use brings back a manager with a fresh first pool.
    EXPECT_EQ(PoolManager::getInstance()->getPoolCount(), 1u);
    EXPECT_EQ(current()->getName(), "e2d autorelease pool");
}

// Ids count from the start of the process, so this runs in a fresh child.
TEST(RefIdDeathTest, FirstObjectOfTheProcessHasIdOne)
{
    // The threadsafe style runs the test binary anew for the child, so ids start over; a plain
    // fork would inherit the counter from earlier tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports through its exit code, 0 only when the ids are 1 and 2.
    EXPECT_EXIT(
        {
            CountedRef* first = CountedRef::make();
            CountedRef* second = CountedRef::make();
            const bool numbered = first->getObjectId() == 1u && second->getObjectId() == 2u;
            first->release();
            second->release();
            std::exit(numbered ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
