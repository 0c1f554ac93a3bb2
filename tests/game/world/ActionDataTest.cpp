/*
 * Checks the bounds of a record's info values and the reuse of records through a static pool. The
 * pool outlives a single test, so the fixture purges it before and after each one to make the
 * counts exact.
 */
#include "world/ActionData.h"

#include <gtest/gtest.h>

#include <vector>

using namespace e2d;

namespace {

class ActionDataTest : public testing::Test {
protected:
    void SetUp() override { ActionData::purgePool(); }
    void TearDown() override { ActionData::purgePool(); }
};

TEST_F(ActionDataTest, InfoOutsideTheNineValuesIsIgnoredAndReadsZero)
{
    ActionData* record = ActionData::create(3);
    EXPECT_EQ(record->getInfo(ActionData::kInfoDirection), 3);
    // Valid indices run from 0 to 8, so 9 is the first one past the end.
    for (int index : {-1, 9, 100}) {
        record->setInfo(index, 7);
        EXPECT_EQ(record->getInfo(index), 0) << index;
    }
    record->setInfo(8, -5);
    EXPECT_EQ(record->getInfo(8), -5);
    ActionData::recycle(record);
}

TEST_F(ActionDataTest, RecycledRecordsComeBackClearedAndThePoolStopsAtTwoHundred)
{
    ActionData* first = ActionData::create(2);
    first->setInfo(ActionData::kInfoX, 11);
    ActionData::recycle(first);
    EXPECT_EQ(ActionData::pooledCount(), 1u);
    ActionData* again = ActionData::create(6);
    EXPECT_EQ(again, first) << "the pooled record is reused";
    EXPECT_EQ(again->getInfo(ActionData::kInfoX), 0);
    EXPECT_EQ(again->getInfo(ActionData::kInfoDirection), 6);
    ActionData::recycle(again);

    std::vector<ActionData*> many;
    for (size_t i = 0; i < ActionData::kPoolLimit + 1; ++i)
        many.push_back(ActionData::create(0));
    // The first create took the one pooled record and the other 200 were new, so the pool is empty
    // until all 201 are recycled.
    EXPECT_EQ(ActionData::pooledCount(), 0u);
    for (ActionData* r : many)
        ActionData::recycle(r); // the 201st is freed (ASan would see a leak otherwise)
    EXPECT_EQ(ActionData::pooledCount(), ActionData::kPoolLimit);
    ActionData::recycle(nullptr);
    EXPECT_EQ(ActionData::pooledCount(), ActionData::kPoolLimit);
}

} // namespace
