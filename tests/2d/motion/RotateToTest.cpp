/*
 * Runs the rotating, scaling and skewing actions on one node and checks the angles and factors
 * they leave. The absolute forms reduce the start value and choose the shorter turn, while the
 * relative forms add or multiply and can be undone with reverse. Consecutive runs in a test build
 * on each other, because each start picks up what the last run left on the node. The expected
 * numbers therefore depend on the order of the calls.
 */
#include "2d/motion/RotateTo.h"
#include "2d/actions/ActionTestSupport.h"
#include "2d/core/NodeTestSupport.h"
#include "2d/motion/RotateBy.h"
#include "2d/motion/ScaleBy.h"
#include "2d/motion/ScaleTo.h"
#include "2d/motion/SkewBy.h"
#include "2d/motion/SkewTo.h"

#include <gtest/gtest.h>

namespace e2d::test {
namespace {

class RotateToTest : public NodeServicesTest {
protected:
    Node* node = nullptr;
    void SetUp() override
    {
        NodeServicesTest::SetUp();
        node = Node::create();
    }
    // Runs `action` from start to end on the node.
    void runWhole(FiniteTimeAction* action)
    {
        action->startWithTarget(node);
        // A zero step followed by one step of the full duration brings the action to its end,
        // whatever its length.
        stepThrough(action, {0.0f, action->getDuration()});
    }
};

TEST_F(RotateToTest, RotateToTurnsTheShortWay)
{
    // start angle, destination, angle after update(0.5), angle at the end
    const float table[][4] = {
        {350.0f, 10.0f, 360.0f, 370.0f},     {10.0f, 350.0f, 0.0f, -10.0f},
        {-350.0f, 10.0f, -350.0f, -350.0f}, // delta 360 wraps to 0: the node keeps its angle
        {720.0f + 90.0f, 0.0f, 45.0f, 0.0f}, {0.0f, 180.0f, 90.0f, 180.0f},
    };
    for (const auto& row : table) {
        node->setRotation(row[0]);
        auto* rotate = RotateTo::create(1.0f, row[1]);
        rotate->startWithTarget(node);
        rotate->update(0.5f);
        EXPECT_NEAR(node->getRotationSkewX(), row[2], 1e-3f) << row[0] << " -> " << row[1];
        rotate->update(1.0f);
        EXPECT_NEAR(node->getRotationSkewX(), row[3], 1e-3f) << row[0] << " -> " << row[1];
        // setRotation gave both axes the same angle and one destination serves both, so they must
        // end together.
        EXPECT_NEAR(node->getRotationSkewY(), row[3], 1e-3f);
    }
    EXPECT_EQ(RotateTo::create(1.0f, 10.0f)->reverse(), nullptr);
}

TEST_F(RotateToTest, RotateByAndItsReverseCancel)
{
    node->setRotation(30.0f);
    // Relative turns are not wrapped: x goes 30 + 400 = 430 and y goes 30 - 20 = 10. The reverse
    // then subtracts 400 and adds 20.
    auto* rotate = RotateBy::create(1.0f, 400.0f, -20.0f);
    runWhole(rotate);
    EXPECT_FLOAT_EQ(node->getRotationSkewX(), 430.0f);
    EXPECT_FLOAT_EQ(node->getRotationSkewY(), 10.0f);
    runWhole(rotate->reverse());
    EXPECT_FLOAT_EQ(node->getRotationSkewX(), 30.0f);
    EXPECT_FLOAT_EQ(node->getRotationSkewY(), 30.0f);

    auto* turn3D = RotateBy::create(1.0f, Vec3(10.0f, 20.0f, 30.0f));
    runWhole(turn3D->clone());
    // Only x and y are compared; the earlier runs left 30 degrees of rotation in the plane.
    const Vec3 angles = node->getRotation3D();
    EXPECT_NEAR(angles.x, 10.0f, 1e-4f);
    EXPECT_NEAR(angles.y, 20.0f, 1e-4f);
}

TEST_F(RotateToTest, ScaleToAndScaleBy)
{
    node->setScale(2.0f);
    runWhole(ScaleTo::create(1.0f, 3.0f, 4.0f));
    EXPECT_FLOAT_EQ(node->getScaleX(), 3.0f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 4.0f);
    // Giving two factors leaves z with a destination of 1.
    EXPECT_FLOAT_EQ(node->getScaleZ(), 1.0f);

    // The factor multiplies the scale found at the start, so (3, 4, 1) becomes (6, 8, 2); the
    // reverse uses 1/2 and leads back to the same values.
    auto* grow = ScaleBy::create(1.0f, 2.0f);
    runWhole(grow);
    EXPECT_FLOAT_EQ(node->getScaleX(), 6.0f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 8.0f);
    EXPECT_FLOAT_EQ(node->getScaleZ(), 2.0f);
    runWhole(grow->reverse());
    EXPECT_FLOAT_EQ(node->getScaleX(), 3.0f);
    EXPECT_FLOAT_EQ(node->getScaleZ(), 1.0f);
    EXPECT_EQ(ScaleTo::create(1.0f, 2.0f)->reverse(), nullptr);
}

TEST_F(RotateToTest, SkewReducesXBy180AndYBy360)
{
    node->setSkewX(190.0f);
    node->setSkewY(190.0f);
    auto* skew = SkewTo::create(1.0f, 0.0f, 0.0f);
    skew->startWithTarget(node);
    // Progress 0 already writes the reduced start: 190 leaves 10 as a remainder of 180 for x but
    // stays 190 as a remainder of 360 for y.
    skew->update(0.0f);
    EXPECT_FLOAT_EQ(node->getSkewX(), 10.0f);
    EXPECT_FLOAT_EQ(node->getSkewY(), 190.0f);
    skew->update(1.0f);
    EXPECT_FLOAT_EQ(node->getSkewX(), 0.0f);
    // The difference of -190 is more than half a turn, so it becomes +170 and y ends at 360
    // instead of 0.
    EXPECT_FLOAT_EQ(node->getSkewY(), 360.0f); // 190 -> 0 the short way
    EXPECT_EQ(skew->reverse(), nullptr);

    node->setSkewX(200.0f);
    node->setSkewY(0.0f);
    auto* skewBy = SkewBy::create(1.0f, 15.0f, -30.0f);
    runWhole(skewBy);
    EXPECT_FLOAT_EQ(node->getSkewX(), 35.0f); // from the reduced start 20
    EXPECT_FLOAT_EQ(node->getSkewY(), -30.0f);
    // The reverse leads back to the reduced 20; the 200 set at first is not restored.
    runWhole(skewBy->reverse());
    EXPECT_FLOAT_EQ(node->getSkewX(), 20.0f);
    EXPECT_FLOAT_EQ(node->getSkewY(), 0.0f);
}

} // namespace
} // namespace e2d::test
