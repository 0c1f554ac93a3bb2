/*
 * Checks the C-style array of retained objects: growth, shrinking, the removal variants and, above
 * all, reference counts. The fixture creates ten objects and keeps one reference to each, so an
 * object in the array normally counts 2 and drops to 1 once the array lets go. TearDown frees the
 * array and then expects a count of 1 everywhere, so each test on the fixture's objects also
 * checks for leaked or surplus references.
 */
#include "base/legacy/ccArray.h"

#include "support/CountedRef.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace e2d;
using e2d::test::CountedRef;

// Objects kept alive by the fixture's own reference, so counts can be read
// after the array lets go.
class CcArrayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 10; ++i) {
            objs.push_back(CountedRef::make(&deaths));
        }
    }
    void TearDown() override
    {
        // The array goes first so that its references are gone before the counts are read.
        ccArrayFree(arr);
        for (CountedRef* o : objs) {
            EXPECT_EQ(o->getReferenceCount(), 1u);
            o->release();
        }
    }
    // Copies bare pointers without retaining them, so comparing contents does not disturb the
    // counts.
    std::vector<const Ref*> contents() const { return std::vector<const Ref*>(arr->items, arr->items + arr->count); }
    // Appends objs[0] to objs[n - 1] after whatever the array already holds; n may be at most 10,
    // the number of fixture objects.
    void fill(int n)
    {
        for (int i = 0; i < n; ++i) {
            ccArrayAppendObjectWithResize(arr, objs[i]);
        }
    }

    int deaths = 0;
    std::vector<CountedRef*> objs;
    ccArray* arr = ccArrayNew(0);
};

TEST_F(CcArrayTest, StartsAtSevenAndDoublesWhenFull)
{
    ASSERT_NE(arr, nullptr);
    EXPECT_EQ(arr->capacity, 7);
    fill(7);
    EXPECT_EQ(arr->capacity, 7);
    ccArrayAppendObjectWithResize(arr, objs[7]);
    EXPECT_EQ(arr->capacity, 14);
    EXPECT_EQ(arr->count, 8);
    EXPECT_EQ(objs[0]->getReferenceCount(), 2u);

    ASSERT_TRUE(ccArrayEnsureExtraCapacity(arr, 20));
    // From 14 a single doubling gives 28, which is exactly 8 + 20.
    EXPECT_EQ(arr->capacity, 28); // doubled until 8 + 20 fits
    ccArrayShrink(arr);
    EXPECT_EQ(arr->capacity, 8);
}

TEST_F(CcArrayTest, ShrinkKeepsRoomForOne)
{
    struct Case {
        int count;
        ssize_t capacityAfter;
    };
    // The cases share one array, so each starts from the capacity the last one left. Shrinking
    // twice shows that the second call changes nothing, also for the empty array, which keeps one
    // slot.
    for (const Case& c : {Case{0, 1}, Case{3, 3}, Case{7, 7}}) {
        SCOPED_TRACE(c.count);
        fill(c.count);
        ccArrayShrink(arr);
        EXPECT_EQ(arr->capacity, c.capacityAfter);
        ccArrayShrink(arr);
        EXPECT_EQ(arr->capacity, c.capacityAfter);
        ccArrayRemoveAllObjects(arr);
    }
}

TEST_F(CcArrayTest, RemovalsKeepOrderOrMoveTheLastAndReleaseAsAsked)
{
    struct Case {
        std::string what;
        void (*remove)(ccArray*, Ref*);
        std::vector<int> left; // indices into objs
        unsigned countOfRemoved;
    };
    // Each case starts from objects 0 to 4 and aims at objs[1] or at a bad index. An ordered
    // removal closes the gap (0, 2, 3, 4), while a fast one puts the last object into it (0, 4, 2,
    // 3). Bad indices leave all five in place, with the count still 2.
    const Case cases[] = {
        {"remove at index", [](ccArray* a, Ref*) { ccArrayRemoveObjectAtIndex(a, 1, true); }, {0, 2, 3, 4}, 1},
        {"remove without release", [](ccArray* a, Ref*) { ccArrayRemoveObjectAtIndex(a, 1, false); }, {0, 2, 3, 4}, 2},
        {"fast remove at index", [](ccArray* a, Ref*) { ccArrayFastRemoveObjectAtIndex(a, 1); }, {0, 4, 2, 3}, 1},
        {"fast remove object", [](ccArray* a, Ref* o) { ccArrayFastRemoveObject(a, o); }, {0, 4, 2, 3}, 1},
        {"remove object", [](ccArray* a, Ref* o) { ccArrayRemoveObject(a, o, true); }, {0, 2, 3, 4}, 1},
        {"index out of range", [](ccArray* a, Ref*) { ccArrayRemoveObjectAtIndex(a, 5, true); }, {0, 1, 2, 3, 4}, 2},
        {"negative index", [](ccArray* a, Ref*) { ccArrayFastRemoveObjectAtIndex(a, -1); }, {0, 1, 2, 3, 4}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fill(5);
        c.remove(arr, objs[1]);
        std::vector<const Ref*> expected;
        for (int i : c.left) {
            expected.push_back(objs[i]);
        }
        EXPECT_EQ(contents(), expected);
        EXPECT_EQ(objs[1]->getReferenceCount(), c.countOfRemoved);
        // A count of 2 with four objects left means the array dropped the pointer but not its
        // reference. With five left, the 2 is normal because the array still holds the object.
        // Without this release, TearDown would find a count of 2.
        if (c.countOfRemoved == 2 && c.left.size() == 4) {
            objs[1]->release(); // the caller took over the array's reference
        }
        ccArrayRemoveAllObjects(arr);
        EXPECT_EQ(arr->count, 0);
    }
    EXPECT_EQ(deaths, 0);
}

TEST_F(CcArrayTest, InsertSwapAndLookup)
{
    fill(3);
    ccArrayInsertObjectAtIndex(arr, objs[5], 1);
    // An index equal to the count is valid and appends; 9 is beyond the count of 5 and is refused.
    ccArrayInsertObjectAtIndex(arr, objs[6], arr->count); // at the end
    ccArrayInsertObjectAtIndex(arr, objs[7], 9);          // refused
    ccArrayInsertObjectAtIndex(arr, nullptr, 0);          // refused
    EXPECT_EQ(contents(), (std::vector<const Ref*>{objs[0], objs[5], objs[1], objs[2], objs[6]}));
    // A refused object must not be retained.
    EXPECT_EQ(objs[7]->getReferenceCount(), 1u);

    ccArraySwapObjectsAtIndexes(arr, 0, 4);
    EXPECT_EQ(ccArrayGetIndexOfObject(arr, objs[6]), 0);
    EXPECT_EQ(ccArrayGetIndexOfObject(arr, objs[0]), 4);
    EXPECT_EQ(ccArrayGetIndexOfObject(arr, objs[9]), -1);
    EXPECT_TRUE(ccArrayContainsObject(arr, objs[5]));
    EXPECT_FALSE(ccArrayContainsObject(arr, objs[9]));
}

TEST_F(CcArrayTest, AppendAndRemoveWholeArrays)
{
    fill(4);
    ccArray* other = ccArrayNew(2);
    ccArrayAppendObjectWithResize(other, objs[1]);
    ccArrayAppendObjectWithResize(other, objs[3]);
    ccArrayAppendObjectWithResize(other, objs[9]); // absent from arr: ignored by the removal

    ccArrayRemoveArray(arr, other);
    EXPECT_EQ(contents(), (std::vector<const Ref*>{objs[0], objs[2]}));
    ccArrayAppendArrayWithResize(arr, other);
    EXPECT_EQ(contents(), (std::vector<const Ref*>{objs[0], objs[2], objs[1], objs[3], objs[9]}));
    // One reference each for the fixture, other and arr.
    EXPECT_EQ(objs[9]->getReferenceCount(), 3u);

    // Source and target are the same array, so the number of objects to copy must be settled
    // before appending: 5 become 10, not an endless run. Removing the array from itself likewise
    // has to cope with its source shrinking.
    ccArrayAppendArrayWithResize(arr, arr); // doubles the contents
    EXPECT_EQ(arr->count, 10);
    ccArrayRemoveArray(arr, arr);
    EXPECT_EQ(arr->count, 0);

    // This form takes the pointer's address and sets the caller's pointer to null.
    ccArrayFree(&other);
    EXPECT_EQ(other, nullptr);
    ccArrayFree(other); // null is ignored
}

TEST_F(CcArrayTest, RemoveAllReleasesLastFirstAndFreeReleasesEverything)
{
    std::vector<int> order;
    ccArray* owned = ccArrayNew(2);
    for (int i = 0; i < 3; ++i) {
        CountedRef* o = CountedRef::make(nullptr, [&order, i] { order.push_back(i); });
        ccArrayAppendObjectWithResize(owned, o);
        // The array is now the sole owner, so removal destroys the object and its callback records
        // the position.
        o->release();
    }
    ccArrayRemoveAllObjects(owned);
    EXPECT_EQ(order, (std::vector<int>{2, 1, 0}));

    int freed = 0;
    CountedRef* o = CountedRef::make(&freed);
    // Removing everything emptied the array but did not free it, so it can be filled again.
    ccArrayAppendObjectWithResize(owned, o);
    o->release();
    ccArrayFree(owned);
    EXPECT_EQ(owned, nullptr);
    EXPECT_EQ(freed, 1);
}
