#include "2d/actions/Repeat.h"
#include "2d/actions/RepeatForever.h"
#include "2d/actions/Sequence.h"
#include "2d/actions/Spawn.h"
#include "2d/core/NodeTestSupport.h"
#include "2d/easing/EaseBounceOut.h"
#include "2d/easing/EaseSineInOut.h"
#include "2d/motion/CardinalSplineBy.h"
#include "2d/motion/FadeTo.h"
#include "2d/motion/JumpBy.h"
#include "2d/motion/MoveBy.h"
#include "2d/motion/RotateBy.h"
#include "2d/motion/ScaleTo.h"
#include "2d/motion/TintBy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

namespace e2d::test {
namespace {

class ActionDeterminismTest : public NodeServicesTest {};

// The node's state after a frame, at the precision the test compares.
struct Checkpoint {
    int frame;
    float x, y, rotation, scaleX, scaleY;
    int opacity, r, g, b;
};

// Distance of two colour channel values; the endless tint wraps them.
int colourSteps(int a, int b)
{
    const int d = (a - b) & 0xFF;
    return std::min(d, 256 - d);
}

// Recorded from this chain on the reference build. Positions, angles and
// scales are compared within a small tolerance and colours within one step,
// so another compiler's rounding or fused multiply-adds do not break the
// test while any change of timing or arithmetic in the chain still does.
const Checkpoint kCheckpoints[] = {
    {14, 41.63716f, -18.50540f, 0.00000f, 1.000000f, 1.000000f, 255, 43, 227, 6},
    {29, 89.87418f, -39.94408f, 0.00000f, 1.000000f, 1.000000f, 255, 90, 198, 14},
    {44, 80.90909f, -31.73554f, 0.00000f, 1.277778f, 0.722222f, 255, 136, 168, 23},
    {59, 71.36364f, -28.22311f, 0.00000f, 1.500000f, 0.500000f, 255, 183, 139, 31},
    {74, 61.81820f, -25.12387f, 0.00000f, 1.500000f, 0.500000f, 255, 230, 110, 39},
    {89, 60.00000f, -40.00000f, 45.00000f, 1.500000f, 0.500000f, 217, 20, 81, 47},
    {104, 60.00000f, -40.00000f, 77.99980f, 1.500000f, 0.500000f, 30, 67, 52, 55},
    {119, 60.00000f, -40.00000f, 104.99979f, 1.500000f, 0.500000f, 30, 114, 23, 63},
    {134, 60.00000f, -40.00000f, 135.00000f, 1.500000f, 0.500000f, 30, 160, 250, 72},
    {149, 178.96661f, -11.11766f, 135.00000f, 1.500000f, 0.500000f, 30, 207, 220, 80},
    {164, 177.63954f, -12.67654f, 135.00000f, 1.500000f, 0.500000f, 30, 254, 191, 88},
    {179, 180.00000f, -10.00000f, 135.00000f, 1.500000f, 0.500000f, 30, 44, 162, 96},
    {239, 180.00000f, -10.00000f, 135.00000f, 1.500000f, 0.500000f, 30, 231, 45, 129},
    {299, 180.00000f, -10.00000f, 135.00000f, 1.500000f, 0.500000f, 30, 162, 185, 161},
};

// A long chain of composite, eased and property actions stepped through the
// manager with uneven frames; the node's state is checked every 15 frames
// while the chain runs, then twice more while only the tint does.
TEST_F(ActionDeterminismTest, FixedFramesGiveFixedStates)
{
    Node* node = Node::create();
    node->retain();
    PointArray* points = PointArray::create(4);
    points->addControlPoint(Vec2(0, 0));
    points->addControlPoint(Vec2(40, 25));
    points->addControlPoint(Vec2(80, -10));
    points->addControlPoint(Vec2(120, 30));
    auto* chain = Sequence::create(
        EaseSineInOut::create(MoveBy::create(0.7f, Vec2(90.0f, -40.0f))),
        Spawn::create(JumpBy::create(1.1f, Vec2(-30.0f, 0.0f), 25.0f, 3), ScaleTo::create(0.6f, 1.5f, 0.5f), nullptr),
        Repeat::create(Sequence::create(RotateBy::create(0.25f, 45.0f), FadeTo::create(0.2f, 30), nullptr), 3),
        EaseBounceOut::create(CardinalSplineBy::create(0.9f, points, 0.2f)), nullptr);
    actionManager->addAction(chain, node, false);
    actionManager->addAction(RepeatForever::create(TintBy::create(0.3f, 40, -25, 7)), node, false);

    const float frames[] = {1.0f / 60.0f, 1.0f / 30.0f, 0.05f, 1.0f / 60.0f, 0.0f};
    size_t next = 0;
    for (int i = 0; i < 300; ++i) {
        frame(frames[i % 5]);
        if (next >= std::size(kCheckpoints) || kCheckpoints[next].frame != i)
            continue;
        const Checkpoint& want = kCheckpoints[next++];
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_NEAR(node->getPositionX(), want.x, 1e-3f);
        EXPECT_NEAR(node->getPositionY(), want.y, 1e-3f);
        EXPECT_NEAR(node->getRotationSkewX(), want.rotation, 1e-3f);
        EXPECT_NEAR(node->getScaleX(), want.scaleX, 1e-5f);
        EXPECT_NEAR(node->getScaleY(), want.scaleY, 1e-5f);
        EXPECT_NEAR(node->getOpacity(), want.opacity, 1);
        EXPECT_LE(colourSteps(node->getColor().r, want.r), 1);
        EXPECT_LE(colourSteps(node->getColor().g, want.g), 1);
        EXPECT_LE(colourSteps(node->getColor().b, want.b), 1);
    }
    EXPECT_EQ(next, std::size(kCheckpoints));
    EXPECT_EQ(actionManager->getNumberOfRunningActionsInTarget(node), 1); // only the endless tint
    // The moves add up whatever the easing: (90, -40) + (-30, 0) + (120, 30).
    EXPECT_NEAR(node->getPositionX(), 180.0f, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), -10.0f, 1e-3f);
    actionManager->removeAllActionsFromTarget(node);
    node->release();
}

} // namespace
} // namespace e2d::test
