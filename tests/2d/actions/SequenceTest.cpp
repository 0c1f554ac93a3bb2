/*
 * Checks the order in which sequences and spawns start, update and stop their parts. The parts
 * from probe() write these events into one log shared by the fixture, and joinLog turns it into a
 * single string, so one comparison covers the order across parts as well as their values. A test
 * starts a tree on the node, drives it by step() in seconds or by update() with a fraction of the
 * whole, and clears the log between phases. The first step after a start only marks time zero,
 * whatever its argument.
 */
#include "2d/actions/Sequence.h"
#include "2d/actions/ActionTestSupport.h"
#include "2d/actions/ExtraAction.h"
#include "2d/actions/Spawn.h"
#include "2d/core/NodeTestSupport.h"

#include <gtest/gtest.h>

namespace e2d::test {
namespace {

class SequenceTest : public NodeServicesTest {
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

TEST_F(SequenceTest, HandsOverAtTheSplitInOneFrame)
{
    auto* sequence = Sequence::create(probe("A", 1.0f), probe("B", 1.0f), nullptr);
    ASSERT_NE(sequence, nullptr);
    EXPECT_FLOAT_EQ(sequence->getDuration(), 2.0f);
    sequence->startWithTarget(node);
    EXPECT_TRUE(log.empty()); // parts start only when reached
    // The 0.3 s are dropped because this is the first step, so the next step of 1.0 s lands on 1.0
    // / 2.0 = 0.5.
    stepThrough(sequence, {0.3f});
    EXPECT_EQ(joinLog(log), "A:start A:u0.000");
    log.clear();
    stepThrough(sequence, {1.0f}); // t = 0.5, exactly the split
    // The split itself belongs to B. A still receives its final 1.000 and its stop before B
    // starts.
    EXPECT_EQ(joinLog(log), "A:u1.000 A:stop B:start B:u0.000");
    log.clear();
    stepThrough(sequence, {1.0f});
    EXPECT_EQ(joinLog(log), "B:u1.000");
    EXPECT_TRUE(sequence->isDone());
    log.clear();
    // Reaching the end leaves the last part running until stop(). A is not stopped again, as that
    // happened at the handover.
    sequence->stop();
    EXPECT_EQ(joinLog(log), "B:stop");
}

TEST_F(SequenceTest, FirstUpdatePastTheSplitPlaysTheFirstActionWhole)
{
    auto* sequence = Sequence::create(probe("A", 0.0f), probe("B", 1.0f), nullptr);
    sequence->startWithTarget(node);
    // A lasts no time, so the split lies at 0 and even a step of zero reaches it.
    sequence->step(0.0f);
    EXPECT_EQ(joinLog(log), "A:start A:u1.000 A:stop B:start B:u0.000");

    log.clear();
    auto* late = Sequence::create(probe("C", 1.0f), probe("D", 1.0f), nullptr);
    late->startWithTarget(node);
    // D covers 0.5 to 1.0 of the whole, so it gets (0.75 - 0.5) / 0.5 = 0.5, after C has been
    // played from start to stop.
    late->update(0.75f);
    EXPECT_EQ(joinLog(log), "C:start C:u1.000 C:stop D:start D:u0.500");
}

TEST_F(SequenceTest, TimeRunningBackwardsRewindsTheSecondPart)
{
    auto* sequence = Sequence::create(probe("A", 1.0f), probe("B", 1.0f), nullptr);
    sequence->startWithTarget(node);
    sequence->update(0.75f);
    log.clear();
    // Crossing the split backwards puts B at its beginning and stops it before A starts again, at
    // 0.25 / 0.5 = 0.5.
    sequence->update(0.25f);
    EXPECT_EQ(joinLog(log), "B:u0.000 B:stop A:start A:u0.500");
}

TEST_F(SequenceTest, LongListsNestToTheLeft)
{
    // Pairs up as ((A, B), C), D, with running lengths of 3, 6 and 10 s. C runs from 3 to 6 s, so
    // at 5.5 s it stands at 2.5 / 3 = 0.833.
    auto* sequence = Sequence::create(probe("A", 1.0f), probe("B", 2.0f), probe("C", 3.0f), probe("D", 4.0f), nullptr);
    ASSERT_NE(sequence, nullptr);
    EXPECT_FLOAT_EQ(sequence->getDuration(), 10.0f);
    sequence->startWithTarget(node);
    // Outer split 6/10: D starts exactly when six seconds have passed.
    stepThrough(sequence, {0.0f, 5.5f});
    EXPECT_EQ(log.back(), "C:u0.833");
    log.clear();
    sequence->step(0.5f);
    EXPECT_EQ(joinLog(log), "C:u1.000 C:stop D:start D:u0.000");

    Vector<FiniteTimeAction*> list{probe("E", 1.0f), probe("F", 1.0f), probe("G", 2.0f)};
    auto* fromVector = Sequence::create(list);
    ASSERT_NE(fromVector, nullptr);
    EXPECT_FLOAT_EQ(fromVector->getDuration(), 4.0f);
}

TEST_F(SequenceTest, CreationRefusals)
{
    // The leading null ends the argument list at once, which leaves as little to play as the empty
    // vector below.
    EXPECT_EQ(Sequence::create(nullptr), nullptr);
    EXPECT_EQ(Sequence::createWithTwoActions(probe("A", 1.0f), nullptr), nullptr);
    EXPECT_EQ(Sequence::create(Vector<FiniteTimeAction*>()), nullptr);
    // One action is paired with a filler that takes no time.
    auto* single = Sequence::create(probe("A", 1.5f), nullptr);
    ASSERT_NE(single, nullptr);
    EXPECT_FLOAT_EQ(single->getDuration(), 1.5f);
    single->startWithTarget(node);
    stepThrough(single, {0.0f, 1.5f});
    EXPECT_TRUE(single->isDone());
    // A is stopped without a call to stop(), because the split lies at the very end and the filler
    // takes over there.
    EXPECT_EQ(joinLog(log), "A:start A:u0.000 A:u1.000 A:stop");
}

TEST_F(SequenceTest, ReverseAndCloneCopyTheParts)
{
    auto* sequence = Sequence::create(probe("A", 1.0f), probe("B", 3.0f), nullptr);
    auto* reversed = sequence->reverse();
    ASSERT_NE(reversed, nullptr);
    reversed->startWithTarget(node);
    // Reversed, B comes first and fills 3 of the 4 seconds, so the second step ends exactly on the
    // handover.
    stepThrough(reversed, {0.0f, 3.0f, 1.0f});
    EXPECT_EQ(joinLog(log), "B~:start B~:u0.000 B~:u1.000 B~:stop A~:start A~:u0.000 A~:u1.000");

    log.clear();
    auto* copy = sequence->clone();
    copy->startWithTarget(node);
    stepThrough(copy, {0.0f, 4.0f});
    EXPECT_TRUE(copy->isDone());
    EXPECT_FALSE(sequence->isDone());
    EXPECT_EQ(log.front(), "A':start");
}

// Given its own parts again, swapped, a sequence or spawn that alone holds
// them keeps both while it changes slots, and plays them in their new order.
TEST_F(SequenceTest, PartsGivenAgainSwappedAreKept)
{
    for (const bool spawn : {false, true}) {
        SCOPED_TRACE(spawn ? "spawn" : "sequence");
        RecordingInterval* a = probe("A", 1.0f);
        RecordingInterval* b = probe("B", 1.0f);
        ActionInterval* pair = spawn ? static_cast<ActionInterval*>(Spawn::createWithTwoActions(a, b))
                                     : static_cast<ActionInterval*>(Sequence::createWithTwoActions(a, b));
        // Taken before the pool is cleared, which would otherwise drop the last reference to the
        // pair and its parts with it.
        pair->retain();
        PoolManager::getInstance()->getCurrentPool()->clear(); // only the pair holds its parts
        EXPECT_TRUE(spawn ? static_cast<Spawn*>(pair)->initWithTwoActions(b, a)
                          : static_cast<Sequence*>(pair)->initWithTwoActions(b, a));
        log.clear();
        pair->startWithTarget(node);
        stepThrough(pair, {0.0f});
        // Both parts of a spawn start before either is updated, while a sequence leaves its second
        // part untouched until the split.
        EXPECT_EQ(joinLog(log), spawn ? "B:start A:start B:u0.000 A:u0.000" : "B:start B:u0.000");
        pair->release();
    }
}

TEST_F(SequenceTest, SpawnPadsTheShorterPart)
{
    auto* spawn = Spawn::create(probe("L", 2.0f), probe("S", 1.0f), nullptr);
    ASSERT_NE(spawn, nullptr);
    EXPECT_FLOAT_EQ(spawn->getDuration(), 2.0f);
    spawn->startWithTarget(node);
    stepThrough(spawn, {0.0f, 1.0f});
    // S shares an inner sequence with a 1 s delay, so it starts only on the first update, after
    // L's, and stops at 1 s when the delay takes over.
    EXPECT_EQ(joinLog(log), "L:start L:u0.000 S:start S:u0.000 L:u0.500 S:u1.000 S:stop");
    log.clear();
    spawn->step(1.0f);
    EXPECT_EQ(joinLog(log), "L:u1.000");
    EXPECT_TRUE(spawn->isDone());
    log.clear();
    // S already stopped at its own end, so only L is left to stop.
    spawn->stop();
    EXPECT_EQ(joinLog(log), "L:stop");

    // Reversed, the delay comes first: the shorter part starts late.
    log.clear();
    auto* reversed = spawn->reverse();
    ASSERT_NE(reversed, nullptr);
    reversed->startWithTarget(node);
    stepThrough(reversed, {0.0f, 1.0f});
    EXPECT_EQ(joinLog(log), "L~:start L~:u0.000 L~:u0.500 S~:start S~:u0.000");

    EXPECT_EQ(Spawn::createWithTwoActions(nullptr, probe("A", 1.0f)), nullptr);
}

} // namespace
} // namespace e2d::test
