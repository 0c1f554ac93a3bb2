#include "2d/actions/Repeat.h"
#include "2d/actions/ActionTestSupport.h"
#include "2d/actions/RepeatForever.h"
#include "2d/actions/ReverseTime.h"
#include "2d/actions/TargetedAction.h"
#include "2d/core/NodeTestSupport.h"

#include <gtest/gtest.h>

namespace e2d::test {
namespace {

class RepeatTest : public NodeServicesTest {
protected:
    Node* node = nullptr;
    ActionLog log;
    void SetUp() override
    {
        NodeServicesTest::SetUp();
        node = Node::create();
    }
    RecordingInterval* probe(const char* name, float duration) { return RecordingInterval::make(&log, name, duration); }
};

TEST_F(RepeatTest, BoundaryFrameRestartsTheInnerActionWithTheRemainder)
{
    auto* repeat = Repeat::create(probe("A", 1.0f), 3);
    ASSERT_NE(repeat, nullptr);
    EXPECT_FLOAT_EQ(repeat->getDuration(), 3.0f);
    repeat->startWithTarget(node);
    stepThrough(repeat, {0.0f, 0.6f});
    EXPECT_EQ(joinLog(log), "A:start A:u0.000 A:u0.600");
    log.clear();
    // Elapsed 1.2 s: t = 0.4 crosses 1/3. The remainder is given in the
    // repeat's own progress units (0.4 - 1/3), not scaled by the count.
    repeat->step(0.6f);
    EXPECT_EQ(joinLog(log), "A:u1.000 A:stop A:start A:u0.067");
    log.clear();
    repeat->step(1.8f); // exactly the end
    EXPECT_EQ(joinLog(log), "A:u1.000 A:stop A:start A:u1.000 A:stop A:start A:stop");
    EXPECT_TRUE(repeat->isDone());
}

TEST_F(RepeatTest, ZeroTimesUpdatesOnceWithZeroAndIsDone)
{
    auto* repeat = Repeat::create(probe("A", 1.0f), 0);
    repeat->startWithTarget(node);
    repeat->step(0.1f);
    EXPECT_EQ(joinLog(log), "A:start A:u0.000");
    EXPECT_TRUE(repeat->isDone());
}

TEST_F(RepeatTest, InnerActionWithoutDurationIsAppliedTimesTimes)
{
    auto* repeat = Repeat::create(probe("Z", 0.0f), 3);
    repeat->startWithTarget(node);
    repeat->step(0.1f);
    EXPECT_EQ(joinLog(log), "Z:start Z:u1.000 Z:stop Z:start Z:u1.000 Z:stop Z:start Z:u1.000 Z:stop");
    EXPECT_TRUE(repeat->isDone());
    EXPECT_EQ(Repeat::create(nullptr, 2), nullptr);
}

TEST_F(RepeatTest, ReverseAndCloneKeepTheCount)
{
    auto* repeat = Repeat::create(probe("A", 0.5f), 4);
    auto* reversed = repeat->reverse();
    ASSERT_NE(reversed, nullptr);
    EXPECT_FLOAT_EQ(reversed->getDuration(), 2.0f);
    reversed->startWithTarget(node);
    EXPECT_EQ(log.front(), "A~:start");
    auto* copy = repeat->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->getInnerAction(), repeat->getInnerAction());
}

TEST_F(RepeatTest, ForeverCarriesTheOvershootIntoTheNextRepetition)
{
    auto* inner = probe("A", 1.0f);
    auto* forever = RepeatForever::create(inner);
    ASSERT_NE(forever, nullptr);
    forever->startWithTarget(node);
    forever->step(0.0f);
    log.clear();
    forever->step(2.5f);
    EXPECT_EQ(joinLog(log), "A:u1.000 A:start A:u0.000 A:u0.500");
    EXPECT_FLOAT_EQ(inner->getElapsed(), 0.5f);
    EXPECT_FALSE(forever->isDone());
    log.clear();
    forever->stop();
    EXPECT_TRUE(log.empty()); // the inner action is left unstopped
    EXPECT_EQ(forever->getTarget(), nullptr);
    EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
    ASSERT_NE(forever->reverse(), nullptr);
    EXPECT_NE(forever->clone()->getInnerAction(), inner);
}

TEST_F(RepeatTest, ReverseTimePlaysACopyBackwards)
{
    auto* original = probe("A", 1.0f);
    auto* backwards = ReverseTime::create(original);
    ASSERT_NE(backwards, nullptr);
    backwards->startWithTarget(node);
    stepThrough(backwards, {0.0f, 0.25f, 0.75f});
    EXPECT_EQ(joinLog(log), "A':start A':u1.000 A':u0.750 A':u0.000");
    log.clear();
    backwards->stop();
    EXPECT_EQ(joinLog(log), "A':stop");
    EXPECT_EQ(ReverseTime::create(nullptr), nullptr);
}

TEST_F(RepeatTest, TargetedActionRunsOnItsForcedTarget)
{
    Node* other = Node::create();
    auto* inner = probe("A", 1.0f);
    auto* targeted = TargetedAction::create(other, inner);
    ASSERT_NE(targeted, nullptr);
    EXPECT_EQ(other->getReferenceCount(), 2u); // the action holds it
    targeted->startWithTarget(node);
    EXPECT_EQ(inner->getTarget(), other);
    EXPECT_EQ(targeted->getTarget(), node);
    stepThrough(targeted, {0.0f, 1.0f});
    EXPECT_FLOAT_EQ(inner->lastUpdate, 1.0f);
    targeted->stop();
    EXPECT_EQ(inner->getTarget(), nullptr);
    EXPECT_EQ(targeted->getTarget(), node); // its own target stays
    auto* copy = targeted->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getForcedTarget(), other);
}

} // namespace
} // namespace e2d::test
