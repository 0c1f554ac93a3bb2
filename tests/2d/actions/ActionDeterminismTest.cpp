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

#include <cstdint>
#include <cstring>

namespace e2d::test {
namespace {

class ActionDeterminismTest : public NodeServicesTest {};

void hashFloat(std::uint64_t& hash, float value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 4; ++i) {
        hash ^= (bits >> (8 * i)) & 0xFFu;
        hash *= 1099511628211ull;
    }
}

// A long chain of composite, eased and property actions stepped through the
// manager with uneven frames; the node's state after every frame is hashed.
// Any change of timing or arithmetic anywhere in the chain changes the hash.
TEST_F(ActionDeterminismTest, FixedFramesGiveAFixedHash)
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

    std::uint64_t hash = 14695981039346656037ull;
    const float frames[] = {1.0f / 60.0f, 1.0f / 30.0f, 0.05f, 1.0f / 60.0f, 0.0f};
    for (int i = 0; i < 300; ++i) {
        frame(frames[i % 5]);
        hashFloat(hash, node->getPositionX());
        hashFloat(hash, node->getPositionY());
        hashFloat(hash, node->getRotationSkewX());
        hashFloat(hash, node->getScaleX());
        hashFloat(hash, node->getScaleY());
        hashFloat(hash, static_cast<float>(node->getOpacity()));
        hashFloat(hash, static_cast<float>(node->getColor().r * 65536 + node->getColor().g * 256 + node->getColor().b));
    }
    EXPECT_EQ(actionManager->getNumberOfRunningActionsInTarget(node), 1); // only the endless tint
    // The moves add up whatever the easing: (90, -40) + (-30, 0) + (120, 30).
    EXPECT_NEAR(node->getPositionX(), 180.0f, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), -10.0f, 1e-3f);
    EXPECT_EQ(hash, 7973966186161175225ull);
    actionManager->removeAllActionsFromTarget(node);
    node->release();
}

} // namespace
} // namespace e2d::test
