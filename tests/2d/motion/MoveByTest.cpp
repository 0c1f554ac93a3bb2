/*
 * Moves a node along lines, jumps and Bezier curves and checks where it stands on the way and at
 * the end. Some tests call update with an absolute progress; others pass stepThrough a list of
 * time increments, which opens with a zero step and then adds up to the time wanted. The relative
 * actions add to wherever the node is, so they can be combined with other movement, while the
 * absolute ones work out their offset from the node's position at startWithTarget. For that reason
 * the node is placed before an action is started.
 */
#include "2d/motion/MoveBy.h"
#include "2d/actions/ActionTestSupport.h"
#include "2d/actions/Sequence.h"
#include "2d/actions/Spawn.h"
#include "2d/core/NodeTestSupport.h"
#include "2d/motion/BezierBy.h"
#include "2d/motion/BezierTo.h"
#include "2d/motion/JumpBy.h"
#include "2d/motion/JumpTo.h"
#include "2d/motion/MoveTo.h"

#include <gtest/gtest.h>

namespace e2d::test {
namespace {

class MoveByTest : public NodeServicesTest {
protected:
    Node* node = nullptr;
    void SetUp() override
    {
        NodeServicesTest::SetUp();
        node = Node::create();
        node->setPosition(10.0f, 20.0f);
    }
    // Compares x and y within 1e-4, as stepped moves add up rounding errors; `what` names the case
    // in a failure message.
    void expectAt(float x, float y, const char* what)
    {
        EXPECT_NEAR(node->getPositionX(), x, 1e-4f) << what;
        EXPECT_NEAR(node->getPositionY(), y, 1e-4f) << what;
    }
};

TEST_F(MoveByTest, AnOutsideMoveIsCarriedAlong)
{
    auto* move = MoveBy::create(1.0f, Vec2(100.0f, 0.0f));
    move->startWithTarget(node);
    stepThrough(move, {0.0f, 0.5f});
    expectAt(60.0f, 20.0f, "halfway");
    // Shifts the node in the middle of the run. The second half adds its 50 to the position found,
    // giving (110, 70); writing start plus offset instead would pull y back to 20.
    node->setPosition(node->getPositionX(), node->getPositionY() + 50.0f);
    move->step(0.5f);
    expectAt(110.0f, 70.0f, "end");
}

TEST_F(MoveByTest, TwoMovesTogetherAddUp)
{
    // Each move sees the other's progress as an outside move, so both offsets survive: (10 + 100,
    // 20 + 100). If each wrote from its own start, the later one would wipe out the other.
    auto* both =
        Spawn::create(MoveBy::create(1.0f, Vec2(100.0f, 0.0f)), MoveBy::create(1.0f, Vec2(0.0f, 100.0f)), nullptr);
    both->startWithTarget(node);
    stepThrough(both, {0.0f, 0.3f, 0.7f});
    expectAt(110.0f, 120.0f, "spawn");
}

TEST_F(MoveByTest, MoveToTakesItsOffsetWhenStarted)
{
    auto* move = MoveTo::create(1.0f, Vec3(50.0f, 50.0f, 5.0f));
    // Moved after the action was created, so the offset must be 50 - (-30) = 80 in x. Halfway that
    // gives -30 + 40 = 10.
    node->setPosition(-30.0f, 0.0f);
    move->startWithTarget(node);
    stepThrough(move, {0.0f, 0.5f});
    expectAt(10.0f, 25.0f, "halfway");
    EXPECT_FLOAT_EQ(node->getPositionZ(), 2.5f);
    move->step(0.5f);
    expectAt(50.0f, 50.0f, "end");
}

TEST_F(MoveByTest, ReversesAndClones)
{
    struct Case {
        const char* name;
        FiniteTimeAction* action;
        bool hasReverse;
        // The By and To forms share this value because the clone starts at (0, 0), where an offset
        // and a destination are the same point.
        Vec2 endFromOrigin;
    };
    // The end point comes first, followed by the two control points.
    ccBezierConfig bezier{Vec2(30.0f, 0.0f), Vec2(0.0f, 10.0f), Vec2(30.0f, 10.0f)};
    const Case cases[] = {
        {"MoveBy", MoveBy::create(1.0f, Vec2(5.0f, 7.0f)), true, Vec2(5.0f, 7.0f)},
        {"MoveTo", MoveTo::create(1.0f, Vec2(5.0f, 7.0f)), false, Vec2(5.0f, 7.0f)},
        {"JumpBy", JumpBy::create(1.0f, Vec2(5.0f, 7.0f), 20.0f, 2), true, Vec2(5.0f, 7.0f)},
        {"JumpTo", JumpTo::create(1.0f, Vec2(5.0f, 7.0f), 20.0f, 2), false, Vec2(5.0f, 7.0f)},
        {"BezierBy", BezierBy::create(1.0f, bezier), true, Vec2(30.0f, 0.0f)},
        {"BezierTo", BezierTo::create(1.0f, bezier), false, Vec2(30.0f, 0.0f)},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.action, nullptr) << c.name;
        FiniteTimeAction* reversed = c.action->reverse();
        EXPECT_EQ(reversed != nullptr, c.hasReverse) << c.name;
        // An action without a reverse passes null here, and the sequence must then be refused
        // instead of being built with one half.
        EXPECT_EQ(Sequence::createWithTwoActions(c.action, reversed) != nullptr, c.hasReverse) << c.name;
        if (reversed) {
            // There and back again ends where it began.
            node->setPosition(10.0f, 20.0f);
            // Uses a clone for the way out, so that c.action itself is never started and the
            // isDone check below still holds.
            auto* trip = Sequence::createWithTwoActions(c.action->clone(), reversed);
            trip->startWithTarget(node);
            // The trip lasts two seconds: two half-second steps out and two back.
            stepThrough(trip, {0.0f, 0.5f, 0.5f, 0.5f, 0.5f});
            expectAt(10.0f, 20.0f, c.name);
        }
        // A clone is independent of the original's run.
        node->setPosition(0.0f, 0.0f);
        FiniteTimeAction* copy = c.action->clone();
        copy->startWithTarget(node);
        stepThrough(copy, {0.0f, 1.0f});
        EXPECT_TRUE(copy->isDone()) << c.name;
        EXPECT_FALSE(c.action->isDone()) << c.name;
        expectAt(c.endFromOrigin.x, c.endFromOrigin.y, c.name);
    }
}

TEST_F(MoveByTest, JumpsPeakAtEveryHalfJump)
{
    node->setPosition(0.0f, 0.0f);
    auto* jump = JumpBy::create(1.0f, Vec2(100.0f, 0.0f), 50.0f, 2);
    jump->startWithTarget(node);
    // Two jumps take half of the time each, and each is a parabola with its top in the middle:
    // height 50 at 0.25 and 0.75, and ground level at 0, 0.5 and 1.
    const float table[][3] = {
        {0.0f, 0.0f, 0.0f}, {0.25f, 25.0f, 50.0f}, {0.5f, 50.0f, 0.0f}, {0.75f, 75.0f, 50.0f}, {1.0f, 100.0f, 0.0f}};
    for (const auto& row : table) {
        jump->update(row[0]);
        expectAt(row[1], row[2], "jump");
    }
    // A negative number of jumps is refused by both forms.
    EXPECT_EQ(JumpBy::create(1.0f, Vec2(), 1.0f, -1), nullptr);
    EXPECT_EQ(JumpTo::create(1.0f, Vec2(), 1.0f, -1), nullptr);
}

TEST_F(MoveByTest, BezierFollowsTheCurveFromTheStart)
{
    // These are absolute points; the action turns them into offsets from the node's position when
    // it starts.
    ccBezierConfig absolute{Vec2(40.0f, 20.0f), Vec2(10.0f, 60.0f), Vec2(40.0f, 60.0f)};
    auto* curve = BezierTo::create(1.0f, absolute);
    curve->startWithTarget(node); // starts at (10, 20)
    // At the middle the start point's own weight falls on a zero offset, so only the controls and
    // the end count, which puts the node at (25, 50).
    curve->update(0.5f);
    // Relative controls (0, 40), (30, 40), end (30, 0): 3/8 c1 + 3/8 c2 + 1/8 end.
    expectAt(10.0f + 0.375f * 30.0f + 0.125f * 30.0f, 20.0f + 0.375f * 40.0f + 0.375f * 40.0f, "half");
    curve->update(1.0f);
    expectAt(40.0f, 20.0f, "end");
}

} // namespace
} // namespace e2d::test
