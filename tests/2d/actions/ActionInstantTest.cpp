/*
 * Checks actions that finish in a single step, alone and inside sequences and repeats. Some tests
 * start and step an action by hand, others hand it to the action manager and advance time with
 * frame(). Timings follow from one rule: an interval action takes its first step as time 0, so a
 * duration begins to count with the second frame. The fixture's node is shared by both ways and
 * freed of its actions after each test.
 */
#include "2d/actions/ActionTestSupport.h"
#include "2d/actions/CallFunc.h"
#include "2d/actions/CallFuncN.h"
#include "2d/actions/DelayTime.h"
#include "2d/actions/Hide.h"
#include "2d/actions/Place.h"
#include "2d/actions/RemoveSelf.h"
#include "2d/actions/Repeat.h"
#include "2d/actions/Sequence.h"
#include "2d/actions/Show.h"
#include "2d/actions/ToggleVisibility.h"
#include "2d/core/NodeTestSupport.h"
#include "2d/motion/MoveBy.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace e2d::test {
namespace {

// Keeps its own reference to the node, so the node survives being removed from a parent.
// TearDown() takes the actions off before releasing it and before the base fixture goes down.
class ActionInstantTest : public NodeServicesTest {
protected:
    Node* node = nullptr;
    void SetUp() override
    {
        NodeServicesTest::SetUp();
        node = Node::create();
        node->retain();
    }
    void TearDown() override
    {
        actionManager->removeAllActionsFromTarget(node);
        node->release();
        NodeServicesTest::TearDown();
    }
    // Passes false for paused, so the actions run although the node never entered a scene.
    void run(Action* action) { actionManager->addAction(action, node, false); }
};

// Each case runs action, reverse and clone in turn on one node, each starting from the visibility
// the one before left. Toggling is listed twice because its result depends on that starting state.
TEST_F(ActionInstantTest, VisibilityActionsAndTheirReverses)
{
    struct Case {
        const char* name;
        std::function<ActionInstant*()> make;
        bool before;
        bool after;
        bool afterReverse;
    };
    const Case cases[] = {
        {"Show", [] { return Show::create(); }, false, true, false},
        {"Hide", [] { return Hide::create(); }, true, false, true},
        {"ToggleVisibility", [] { return ToggleVisibility::create(); }, true, false, true},
        {"ToggleVisibility", [] { return ToggleVisibility::create(); }, false, true, false},
    };
    for (const Case& c : cases) {
        node->setVisible(c.before);
        ActionInstant* action = c.make();
        action->startWithTarget(node);
        // Starting alone must not finish the action; the step does, whatever its time.
        EXPECT_FALSE(action->isDone());
        action->step(0.4f);
        EXPECT_TRUE(action->isDone()) << c.name;
        EXPECT_EQ(node->isVisible(), c.after) << c.name;
        FiniteTimeAction* reversed = action->reverse();
        reversed->startWithTarget(node);
        reversed->step(0.0f);
        EXPECT_EQ(node->isVisible(), c.afterReverse) << c.name;
        FiniteTimeAction* copy = action->clone();
        copy->startWithTarget(node);
        copy->step(0.0f);
        EXPECT_EQ(node->isVisible(), c.after) << c.name;
    }
}

TEST_F(ActionInstantTest, CallbackRunsOnceInTheFrameTheMoveFinishes)
{
    std::vector<float> calls;
    run(Sequence::create(MoveBy::create(1.0f, Vec2(100.0f, 0.0f)),
                         CallFunc::create([&] { calls.push_back(node->getPositionX()); }), nullptr));
    frame(0.5f);
    frame(0.5f);
    // Two frames of 0.5 amount to an elapsed time of 0.5 only, as the first counts as 0. The third
    // reaches 1.0 and ends the move.
    EXPECT_TRUE(calls.empty());
    frame(0.5f);
    EXPECT_EQ(calls, std::vector<float>{100.0f}); // after the move's final update
    EXPECT_EQ(actionManager->getNumberOfRunningActionsInTarget(node), 0);
    frame(0.5f);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(ActionInstantTest, SequenceEndingInAnInstantIsDoneWithIt)
{
    auto* call = CallFunc::create(nullptr);
    auto* sequence = Sequence::create(DelayTime::create(1.0f), call, nullptr);
    sequence->startWithTarget(node);
    // Uses up the first step, which counts as time 0, so that the next one covers the full second.
    sequence->step(0.0f);
    EXPECT_FALSE(sequence->isDone());
    sequence->step(1.0f);
    EXPECT_TRUE(call->isDone()); // no function: nothing called, still done
    EXPECT_TRUE(sequence->isDone());
}

TEST_F(ActionInstantTest, RepeatedSequenceCallsBackOncePerRepetition)
{
    int calls = 0;
    run(Repeat::create(Sequence::create(DelayTime::create(0.5f), CallFunc::create([&] { ++calls; }), nullptr), 3));
    std::vector<int> perFrame;
    for (int i = 0; i < 8; ++i) {
        frame(0.25f);
        perFrame.push_back(calls);
    }
    // Elapsed time is 0 in the first frame and 0.5, 1.0 and 1.5 in the third, fifth and seventh,
    // where the count goes up.
    EXPECT_EQ(perFrame, (std::vector<int>{0, 0, 1, 1, 2, 2, 3, 3}));
    EXPECT_EQ(actionManager->getNumberOfRunningActionsInTarget(node), 0);
}

TEST_F(ActionInstantTest, RemoveSelfCleansUpTheRunningSequence)
{
    Node* parent = Node::create();
    parent->addChild(node);
    bool stopped = false;
    auto* sequence = Sequence::create(DelayTime::create(0.5f), RemoveSelf::create(true), nullptr);
    // With frames of 0.5 the elapsed times are 0, 0.5 and 1.0: the removal falls in the second
    // frame, this call would fall in the third.
    run(sequence);
    // Due in the frame after the removal: it must never run.
    run(Sequence::create(DelayTime::create(0.6f), CallFuncN::create([&](Node*) { stopped = true; }), nullptr));
    frame(0.5f);
    EXPECT_EQ(node->getParent(), parent);
    frame(0.5f);
    EXPECT_EQ(node->getParent(), nullptr);
    // The clean-up took the second sequence along with the one that was running the removal.
    EXPECT_EQ(actionManager->getNumberOfRunningActionsInTarget(node), 0);
    frame(0.5f);
    EXPECT_FALSE(stopped);
}

TEST_F(ActionInstantTest, RemoveSelfWithoutCleanUpKeepsTheActions)
{
    Node* parent = Node::create();
    parent->addChild(node);
    auto* remove = RemoveSelf::create(false);
    // The instant comes first, so it runs at time 0 in the first frame while the delay keeps the
    // sequence alive.
    run(Sequence::create(remove, DelayTime::create(1.0f), nullptr));
    frame(0.1f);
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_EQ(actionManager->getNumberOfRunningActionsInTarget(node), 1);
    EXPECT_NE(remove->reverse(), nullptr);
}

// The function receives the target its own action was started with, which is why the clone reports
// the other node. The reverse calls the function again instead of undoing it.
TEST_F(ActionInstantTest, CallFuncNGetsItsTargetAndClonesCallTheSameFunction)
{
    std::vector<Node*> seen;
    auto* call = CallFuncN::create([&](Node* target) { seen.push_back(target); });
    auto* copy = call->clone();
    auto* reversed = call->reverse();
    call->startWithTarget(node);
    call->step(0.0f);
    Node* other = Node::create();
    copy->startWithTarget(other);
    copy->step(0.0f);
    reversed->startWithTarget(node);
    reversed->step(0.0f);
    EXPECT_EQ(seen, (std::vector<Node*>{node, other, node}));
}

TEST_F(ActionInstantTest, SelectorTargetIsRetainedAndCarriedByClones)
{
    Node* holder = Node::create();
    auto* call = CallFunc::create([] {});
    call->setTargetCallback(holder);
    // One reference from creation and one from the action; the clone below adds a third of its
    // own.
    EXPECT_EQ(holder->getReferenceCount(), 2u);
    auto* copy = call->clone();
    EXPECT_EQ(copy->getTargetCallback(), holder);
    EXPECT_EQ(holder->getReferenceCount(), 3u);
}

TEST_F(ActionInstantTest, PlacePutsTheNodeAndIsItsOwnReverse)
{
    auto* place = Place::create(Vec2(12.0f, -4.0f));
    // Running the reverse alone shows that it places the node at the same point rather than moving
    // it back.
    run(place->reverse());
    frame();
    EXPECT_EQ(node->getPosition(), Vec2(12.0f, -4.0f));
    EXPECT_EQ(actionManager->getNumberOfRunningActionsInTarget(node), 0);
}

} // namespace
} // namespace e2d::test
