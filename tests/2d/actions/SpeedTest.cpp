/*
 * Checks that a Speed stretches or shrinks the time its inner action sees. Two tests run it
 * through the action manager frame by frame and judge it by the node's position; the last steps a
 * reversed copy directly and then takes the inner action away.
 */
#include "2d/actions/Speed.h"
#include "2d/actions/ActionTestSupport.h"
#include "2d/core/NodeTestSupport.h"
#include "2d/motion/MoveBy.h"

#include <gtest/gtest.h>

namespace e2d::test {
namespace {

class SpeedTest : public NodeServicesTest {
protected:
    void SetUp() override
    {
        NodeServicesTest::SetUp();
        node = Node::create();
        node->retain();
    }
    void TearDown() override
    {
        // Needed because a test may end with its action still running, as the speed zero one does.
        // It comes before the base TearDown, while the manager is still in use.
        actionManager->removeAllActionsFromTarget(node);
        node->release();
        NodeServicesTest::TearDown();
    }
    Node* node = nullptr;
};

TEST_F(SpeedTest, ScalesTheTimeOfTheInnerAction)
{
    struct Case {
        float speed;
        int framesToFinish; // of 0.125 s, the first being the start frame
    };
    // Two seconds at speed 2 take 1 s, or 8 frames of 0.125 s, plus the start frame: 9.
    const Case cases[] = {{1.0f, 17}, {2.0f, 9}, {0.5f, 33}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        node->setPosition(Vec2(0, 0));
        Speed* speed = Speed::create(MoveBy::create(2.0f, Vec2(100, 0)), c.speed);
        ASSERT_NE(speed, nullptr);
        actionManager->addAction(speed, node, false);
        int frames = 0;
        // The limit of 100 ends the loop if the action never finishes.
        while (node->getNumberOfRunningActions() > 0 && frames < 100) {
            frame(0.125f);
            ++frames;
        }
        EXPECT_EQ(frames, c.framesToFinish);
        EXPECT_FLOAT_EQ(node->getPositionX(), 100.0f);
    }
}

TEST_F(SpeedTest, SpeedZeroNeverAdvancesAndTheSpeedCanChange)
{
    Speed* speed = Speed::create(MoveBy::create(1.0f, Vec2(100, 0)), 0.0f);
    actionManager->addAction(speed, node, false);
    for (int i = 0; i < 30; ++i)
        frame(0.1f);
    EXPECT_FALSE(speed->isDone());
    EXPECT_FLOAT_EQ(node->getPositionX(), 0.0f);
    speed->setSpeed(4.0f);
    // 0.125 s at speed 4 is half of the 1 s move, hence 50.
    frame(0.125f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 50.0f);
}

TEST_F(SpeedTest, CloneReverseAndMissingInnerActions)
{
    EXPECT_EQ(Speed::create(nullptr, 1.0f), nullptr);

    Speed* speed = Speed::create(MoveBy::create(1.0f, Vec2(100, 0)), 2.0f);
    Speed* back = speed->reverse();
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->getSpeed(), 2.0f);
    node->setPosition(Vec2(100, 0));
    back->startWithTarget(node);
    // The reversed copy keeps speed 2, so 0.5 s covers the whole 1 s move back.
    stepThrough(back, {0.0f, 0.5f});
    EXPECT_FLOAT_EQ(node->getPositionX(), 0.0f);
    EXPECT_TRUE(back->isDone());
    EXPECT_NE(speed->clone(), nullptr);

    // Without an inner action there is nothing to copy or play, so the Speed counts as done and
    // takes no target.
    speed->setInnerAction(nullptr);
    EXPECT_EQ(speed->clone(), nullptr);
    EXPECT_EQ(speed->reverse(), nullptr);
    EXPECT_TRUE(speed->isDone());
    speed->startWithTarget(node); // refused with a log line
    speed->step(0.1f);
    EXPECT_EQ(speed->getTarget(), nullptr);
}

} // namespace
} // namespace e2d::test
