/*
 * Drives fades, tints and blinks by hand on a bare node and checks the exact bytes and flags they
 * write. The tests share one pattern: set the node's state, call startWithTarget so the action can
 * take its start from it, then call update with a progress value, so no clock is involved.
 * Progress normally runs from 0 to 1, but one test goes far beyond that on purpose. The reverse
 * tests also depend on call order, because a reversed fade gets its destination from the run of
 * the fade it came from.
 */
#include "2d/motion/FadeTo.h"
#include "2d/actions/ActionTestSupport.h"
#include "2d/core/NodeTestSupport.h"
#include "2d/motion/Blink.h"
#include "2d/motion/FadeIn.h"
#include "2d/motion/FadeOut.h"
#include "2d/motion/TintBy.h"
#include "2d/motion/TintTo.h"

#include <gtest/gtest.h>

#include <limits>

namespace e2d::test {
namespace {

class FadeToTest : public NodeServicesTest {
protected:
    // Made anew for each test and left to the autorelease pool, so a test that clears the pool has
    // to retain it first.
    Node* node = nullptr;
    void SetUp() override
    {
        NodeServicesTest::SetUp();
        node = Node::create();
    }
};

TEST_F(FadeToTest, FadeWritesOpacityTowardZero)
{
    node->setOpacity(0);
    auto* fade = FadeTo::create(1.0f, 255);
    fade->startWithTarget(node);
    // Fractions are cut off, not rounded: 0.5 * 255 = 127.5 gives 127 and 0.999 * 255 = 254.7
    // gives 254.
    const float table[][2] = {{0.0f, 0.0f}, {0.5f, 127.0f}, {0.999f, 254.0f}, {1.0f, 255.0f}};
    for (const auto& row : table) {
        fade->update(row[0]);
        EXPECT_EQ(node->getOpacity(), static_cast<int>(row[1])) << row[0];
    }
    EXPECT_EQ(fade->reverse(), nullptr);
}

TEST_F(FadeToTest, ReversedFadesReturnToWhereTheyStarted)
{
    node->setOpacity(100);
    auto* fadeIn = FadeIn::create(1.0f);
    // Taken before fadeIn has started, so the opacity to return to is not known yet; back has to
    // find it when it is started itself.
    FadeTo* back = fadeIn->reverse();
    ASSERT_NE(back, nullptr);
    fadeIn->startWithTarget(node);
    fadeIn->update(1.0f);
    EXPECT_EQ(node->getOpacity(), 255);
    back->startWithTarget(node);
    back->update(1.0f);
    EXPECT_EQ(node->getOpacity(), 100); // not 0

    node->setOpacity(180);
    auto* fadeOut = FadeOut::create(1.0f);
    // The mirror case: 180 fades to 0, and undo returns to 180 instead of the full 255.
    FadeTo* undo = fadeOut->reverse();
    fadeOut->startWithTarget(node);
    fadeOut->update(1.0f);
    EXPECT_EQ(node->getOpacity(), 0);
    undo->startWithTarget(node);
    undo->update(1.0f);
    EXPECT_EQ(node->getOpacity(), 180); // not 255

    // A clone carries no link.
    FadeTo* copy = back->clone();
    // Without the link the copy heads for the plain opposite of a fade-in, 0, and not for the 100
    // that back returned to.
    copy->startWithTarget(node);
    copy->update(1.0f);
    EXPECT_EQ(node->getOpacity(), 0);
}

TEST_F(FadeToTest, ReverseKeepsTheFadeItCameFromAlive)
{
    FadeTo* back = nullptr;
    // The pool clear below would otherwise destroy the node, which create() left with the pool as
    // its owner.
    node->retain();
    {
        auto* fadeIn = FadeIn::create(1.0f);
        back = fadeIn->reverse();
        back->retain();
        node->setOpacity(40);
        fadeIn->startWithTarget(node);
        PoolManager::getInstance()->getCurrentPool()->clear(); // drops fadeIn's own reference
    }
    // The 40 was recorded by fadeIn when it started, so reading it here works only if back still
    // holds fadeIn.
    back->startWithTarget(node);
    back->update(1.0f);
    EXPECT_EQ(node->getOpacity(), 40);
    back->release();
    node->release();
}

TEST_F(FadeToTest, TintToAndTintBy)
{
    node->setColor(Color3B(200, 0, 100));
    auto* tint = TintTo::create(1.0f, Color3B(0, 255, 100));
    tint->startWithTarget(node);
    // Halfway, red falls from 200 to 100, green reaches 127.5 and is cut to 127, and blue has no
    // distance to go.
    tint->update(0.5f);
    EXPECT_EQ(node->getColor(), Color3B(100, 127, 100));
    EXPECT_EQ(tint->reverse(), nullptr);

    node->setColor(Color3B(200, 10, 10));
    auto* tintBy = TintBy::create(1.0f, 100, -5, 0);
    tintBy->startWithTarget(node);
    tintBy->update(1.0f);
    EXPECT_EQ(node->getColor(), Color3B(44, 5, 10)); // 300 keeps its low 8 bits
    auto* back = tintBy->reverse();
    // The reverse negates the deltas, so from this fresh colour red gives 200 - 100 = 100 and
    // green 10 + 5 = 15, with no channel leaving the byte range.
    node->setColor(Color3B(200, 10, 10));
    back->startWithTarget(node);
    back->update(1.0f);
    EXPECT_EQ(node->getColor(), Color3B(100, 15, 10));
}

TEST_F(FadeToTest, ProgressFarOutsideTheRangeEndsAtTheIntegerLimits)
{
    // Eased progress from a curve with huge control values: the channel
    // ends at the integer range's limit, kept to a byte; NaN gives 0.
    struct Case {
        float time;
        // 255 * 1e30 stops at the largest int, whose low 8 bits are 255; the negative case stops
        // at the smallest int, whose low 8 bits are 0.
        int opacity;
        // Green has a negative delta, so its limits are swapped against red's. Blue has delta 0
        // and stays 10 for huge progress, but 0 * NaN is still NaN, so it too becomes 0 in the
        // last case.
        Color3B tint; // TintBy (100, -5, 0) from (200, 10, 10)
    } cases[] = {
        {1e30f, 255, Color3B(255, 0, 10)},
        {-1e30f, 0, Color3B(0, 255, 10)},
        {std::numeric_limits<float>::quiet_NaN(), 0, Color3B(0, 0, 0)},
    };
    for (const Case& c : cases) {
        node->setOpacity(0);
        auto* fade = FadeTo::create(1.0f, 255);
        fade->startWithTarget(node);
        fade->update(c.time);
        EXPECT_EQ(node->getOpacity(), c.opacity) << c.time;

        node->setColor(Color3B(200, 10, 10));
        auto* tint = TintBy::create(1.0f, 100, -5, 0);
        tint->startWithTarget(node);
        tint->update(c.time);
        EXPECT_EQ(node->getColor(), c.tint) << c.time;
    }
}

TEST_F(FadeToTest, BlinkTogglesAndStopRestores)
{
    node->setVisible(true);
    auto* blink = Blink::create(1.0f, 2);
    blink->startWithTarget(node);
    // Two blinks in one second make slots of 0.5, hidden for the first half and shown for the
    // second. The midpoint 0.25 still counts as hidden, and 1.0 opens a new slot, so the action
    // itself ends with the node hidden.
    const float visibleTable[][2] = {{0.0f, 0}, {0.25f, 0}, {0.3f, 1}, {0.49f, 1},
                                     {0.5f, 0}, {0.75f, 0}, {0.8f, 1}, {1.0f, 0}};
    for (const auto& row : visibleTable) {
        blink->update(row[0]);
        EXPECT_EQ(node->isVisible(), row[1] != 0.0f) << row[0];
    }
    // The last update left the node hidden; stop brings back the visibility it had at the start.
    blink->stop();
    EXPECT_TRUE(node->isVisible());

    // A count of 0 is accepted and just hides the node, while a negative count is refused with
    // null.
    auto* never = Blink::create(1.0f, 0);
    never->startWithTarget(node);
    never->update(0.7f);
    EXPECT_FALSE(node->isVisible());
    EXPECT_EQ(Blink::create(1.0f, -1), nullptr);
    EXPECT_NE(blink->reverse(), nullptr);
}

} // namespace
} // namespace e2d::test
