/*
 * Wraps a recording inner action in each easing action and checks the time that reaches it against
 * the matching tween function. The inner action writes its starts, updates and stops to a log
 * shared by the fixture and keeps the last time it was given, so a test can see both the value and
 * the order of calls. Reverse and clone are checked for their type, their parameters and the inner
 * action they carry. An ease has to be started on a node before its updates count.
 */
#include "2d/actions/ActionTestSupport.h"
#include "2d/core/NodeTestSupport.h"
#include "2d/easing/EaseBackIn.h"
#include "2d/easing/EaseBackInOut.h"
#include "2d/easing/EaseBackOut.h"
#include "2d/easing/EaseBezierAction.h"
#include "2d/easing/EaseBounceIn.h"
#include "2d/easing/EaseBounceInOut.h"
#include "2d/easing/EaseBounceOut.h"
#include "2d/easing/EaseCircleActionIn.h"
#include "2d/easing/EaseCircleActionInOut.h"
#include "2d/easing/EaseCircleActionOut.h"
#include "2d/easing/EaseCubicActionIn.h"
#include "2d/easing/EaseCubicActionInOut.h"
#include "2d/easing/EaseCubicActionOut.h"
#include "2d/easing/EaseElasticIn.h"
#include "2d/easing/EaseElasticInOut.h"
#include "2d/easing/EaseElasticOut.h"
#include "2d/easing/EaseExponentialIn.h"
#include "2d/easing/EaseExponentialInOut.h"
#include "2d/easing/EaseExponentialOut.h"
#include "2d/easing/EaseIn.h"
#include "2d/easing/EaseInOut.h"
#include "2d/easing/EaseOut.h"
#include "2d/easing/EaseQuadraticActionIn.h"
#include "2d/easing/EaseQuadraticActionInOut.h"
#include "2d/easing/EaseQuadraticActionOut.h"
#include "2d/easing/EaseQuarticActionIn.h"
#include "2d/easing/EaseQuarticActionInOut.h"
#include "2d/easing/EaseQuarticActionOut.h"
#include "2d/easing/EaseQuinticActionIn.h"
#include "2d/easing/EaseQuinticActionInOut.h"
#include "2d/easing/EaseQuinticActionOut.h"
#include "2d/easing/EaseRateAction.h"
#include "2d/easing/EaseSineIn.h"
#include "2d/easing/EaseSineInOut.h"
#include "2d/easing/EaseSineOut.h"
#include "2d/easing/TweenFunction.h"
#include "2d/motion/MoveTo.h"

#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

namespace e2d::test {
namespace {

class ActionEaseTest : public NodeServicesTest {
protected:
    Node* node = nullptr;
    // Every probe writes here, so a test that compares the log clears it before the part it wants
    // to see.
    ActionLog log;
    void SetUp() override
    {
        // googletest calls only this override, so the base set-up has to be called by hand, and it
        // comes before the node is made.
        NodeServicesTest::SetUp();
        node = Node::create();
    }
    // Makes the inner action for an ease. It holds the address of the fixture's log, and its name
    // becomes the prefix of its entries, as in "A:start".
    RecordingInterval* probe(const char* name = "A", float duration = 2.0f)
    {
        return RecordingInterval::make(&log, name, duration);
    }
};

// One row of the ease table: how to wrap an inner action, the curve expected to reach it, and the
// exact type its reverse must have.
struct EaseCase {
    const char* name;
    std::function<ActionEase*(ActionInterval*)> make;
    std::function<float(float)> curve;
    // A reference, because type_info cannot be copied. The objects typeid refers to last until the
    // program ends.
    const std::type_info& reverseType;
};

// Builds a row from a class name, which also becomes the label. The curve is an expression in t,
// the parameter of the lambda it is pasted into. Commas inside its parentheses, as in
// elasticEaseIn(t, 0.3f), do not split the macro argument.
#define E2D_EASE_CASE(cls, curveExpr, reverseCls)                                                                      \
    EaseCase                                                                                                           \
    {                                                                                                                  \
#cls, [](ActionInterval *                                                                                      \
                 inner) -> ActionEase* { return cls::create(inner); },                                                 \
                                                                    [](float t) { return curveExpr; },                 \
                                                                                                    typeid(reverseCls) \
    }

TEST_F(ActionEaseTest, EachEaseFeedsItsCurveAndReversesToItsPartner)
{
    using namespace tweenfunc;
    // Exponential, sine, bounce, back and elastic eases swap In and Out when reversed. The
    // quadratic, cubic, quartic, quintic and circle ones reverse to their own type, and so does
    // every InOut. The elastic rows name 0.3 because the macro creates the ease without a period,
    // and 0.3 is the default.
    const EaseCase cases[] = {
        E2D_EASE_CASE(EaseExponentialIn, expoEaseIn(t), EaseExponentialOut),
        E2D_EASE_CASE(EaseExponentialOut, expoEaseOut(t), EaseExponentialIn),
        E2D_EASE_CASE(EaseExponentialInOut, expoEaseInOut(t), EaseExponentialInOut),
        E2D_EASE_CASE(EaseSineIn, sineEaseIn(t), EaseSineOut),
        E2D_EASE_CASE(EaseSineOut, sineEaseOut(t), EaseSineIn),
        E2D_EASE_CASE(EaseSineInOut, sineEaseInOut(t), EaseSineInOut),
        E2D_EASE_CASE(EaseBounceIn, bounceEaseIn(t), EaseBounceOut),
        E2D_EASE_CASE(EaseBounceOut, bounceEaseOut(t), EaseBounceIn),
        E2D_EASE_CASE(EaseBounceInOut, bounceEaseInOut(t), EaseBounceInOut),
        E2D_EASE_CASE(EaseBackIn, backEaseIn(t), EaseBackOut),
        E2D_EASE_CASE(EaseBackOut, backEaseOut(t), EaseBackIn),
        E2D_EASE_CASE(EaseBackInOut, backEaseInOut(t), EaseBackInOut),
        E2D_EASE_CASE(EaseQuadraticActionIn, quadEaseIn(t), EaseQuadraticActionIn),
        E2D_EASE_CASE(EaseQuadraticActionOut, quadEaseOut(t), EaseQuadraticActionOut),
        E2D_EASE_CASE(EaseQuadraticActionInOut, quadEaseInOut(t), EaseQuadraticActionInOut),
        E2D_EASE_CASE(EaseQuarticActionIn, quartEaseIn(t), EaseQuarticActionIn),
        E2D_EASE_CASE(EaseQuarticActionOut, quartEaseOut(t), EaseQuarticActionOut),
        E2D_EASE_CASE(EaseQuarticActionInOut, quartEaseInOut(t), EaseQuarticActionInOut),
        E2D_EASE_CASE(EaseQuinticActionIn, quintEaseIn(t), EaseQuinticActionIn),
        E2D_EASE_CASE(EaseQuinticActionOut, quintEaseOut(t), EaseQuinticActionOut),
        E2D_EASE_CASE(EaseQuinticActionInOut, quintEaseInOut(t), EaseQuinticActionInOut),
        E2D_EASE_CASE(EaseCircleActionIn, circEaseIn(t), EaseCircleActionIn),
        E2D_EASE_CASE(EaseCircleActionOut, circEaseOut(t), EaseCircleActionOut),
        E2D_EASE_CASE(EaseCircleActionInOut, circEaseInOut(t), EaseCircleActionInOut),
        E2D_EASE_CASE(EaseCubicActionIn, cubicEaseIn(t), EaseCubicActionIn),
        E2D_EASE_CASE(EaseCubicActionOut, cubicEaseOut(t), EaseCubicActionOut),
        E2D_EASE_CASE(EaseCubicActionInOut, cubicEaseInOut(t), EaseCubicActionInOut),
        E2D_EASE_CASE(EaseElasticIn, elasticEaseIn(t, 0.3f), EaseElasticOut),
        E2D_EASE_CASE(EaseElasticOut, elasticEaseOut(t, 0.3f), EaseElasticIn),
        E2D_EASE_CASE(EaseElasticInOut, elasticEaseInOut(t, 0.3f), EaseElasticInOut),
    };
    for (const EaseCase& c : cases) {
        // The reverse started in the previous round has left entries, which would spoil the exact
        // comparison below.
        log.clear();
        auto* inner = probe();
        ActionEase* ease = c.make(inner);
        ASSERT_NE(ease, nullptr) << c.name;
        // The ease takes over the duration of the inner action.
        EXPECT_FLOAT_EQ(ease->getDuration(), 2.0f) << c.name;
        EXPECT_EQ(ease->getInnerAction(), inner);
        ease->startWithTarget(node);
        ease->update(0.3f);
        // Compared exactly, since the ease must call the same function with the same float and
        // change nothing afterwards.
        EXPECT_EQ(inner->lastUpdate, c.curve(0.3f)) << c.name;
        ease->stop();
        // For EaseQuadraticActionIn, 0.3 squared is 0.09 and the log reads "A:start A:u0.090
        // A:stop". This also shows that start and stop are passed on, once each.
        EXPECT_EQ(joinLog(log), "A:start A:u" + StringUtils::format("%.3f", c.curve(0.3f)) + " A:stop") << c.name;

        FiniteTimeAction* reversed = ease->reverse();
        ASSERT_NE(reversed, nullptr) << c.name;
        // Dereferencing gives the dynamic type, so a reverse of a mere base class would not pass.
        EXPECT_EQ(typeid(*reversed), c.reverseType) << c.name;
        EXPECT_EQ(static_cast<ActionEase*>(reversed)->getInnerAction()->getDuration(), 2.0f);
        log.clear();
        reversed->startWithTarget(node);
        // The "~" marks a reversed probe: the new ease runs the reverse of the inner action, not
        // the inner action itself.
        EXPECT_EQ(log.front(), "A~:start") << c.name;

        FiniteTimeAction* copy = ease->clone();
        ASSERT_NE(copy, nullptr) << c.name;
        EXPECT_EQ(typeid(*copy), typeid(*ease)) << c.name;
        // The copy needs an inner action of its own, or running both eases would drive the same
        // one.
        EXPECT_NE(static_cast<ActionEase*>(copy)->getInnerAction(), inner) << c.name;

        // Without an inner action there is nothing to ease, and create() returns null.
        EXPECT_EQ(c.make(nullptr), nullptr) << c.name;
        // An inner action without a reverse leaves the ease without one.
        EXPECT_EQ(c.make(MoveTo::create(1.0f, Vec2(1.0f, 1.0f)))->reverse(), nullptr) << c.name;
    }
}

// A rate ease keeps its type when reversed and takes 1 / rate instead, so 2 becomes 0.5. This
// differs from the sine or bounce eases, which change their type.
TEST_F(ActionEaseTest, RateEasesReverseWithTheInverseRate)
{
    struct RateCase {
        const char* name;
        std::function<EaseRateAction*(ActionInterval*, float)> make;
        // Takes the time first and the rate second, in the order of the tween functions.
        std::function<float(float, float)> curve;
    };
    const RateCase cases[] = {
        {"EaseIn", [](ActionInterval* a, float r) -> EaseRateAction* { return EaseIn::create(a, r); },
         tweenfunc::rateEaseIn},
        {"EaseOut", [](ActionInterval* a, float r) -> EaseRateAction* { return EaseOut::create(a, r); },
         tweenfunc::rateEaseOut},
        {"EaseInOut", [](ActionInterval* a, float r) -> EaseRateAction* { return EaseInOut::create(a, r); },
         tweenfunc::rateEaseInOut},
    };
    for (const RateCase& c : cases) {
        auto* inner = probe();
        EaseRateAction* ease = c.make(inner, 2.0f);
        // Reverse and clone are both taken before the ease has been started, so neither depends on
        // a target.
        auto* reversed = static_cast<EaseRateAction*>(ease->reverse());
        ASSERT_NE(reversed, nullptr);
        EXPECT_EQ(typeid(*reversed), typeid(*ease)) << c.name;
        EXPECT_FLOAT_EQ(reversed->getRate(), 0.5f) << c.name;
        auto* copy = static_cast<EaseRateAction*>(ease->clone());
        EXPECT_FLOAT_EQ(copy->getRate(), 2.0f) << c.name;
        ease->startWithTarget(node);
        ease->update(0.3f);
        // With rate 2, EaseIn squares the time, 0.3 to 0.09, and EaseOut takes its square root,
        // about 0.548.
        EXPECT_EQ(inner->lastUpdate, c.curve(0.3f, 2.0f)) << c.name;
    }

    // The bare rate ease passes time through and has no copy or reverse.
    auto* inner = probe();
    // A rate of 3 makes a difference easy to see: a cubed 0.3 would be 0.027, but 0.3 arrives.
    auto* bare = EaseRateAction::create(inner, 3.0f);
    ASSERT_NE(bare, nullptr);
    bare->startWithTarget(node);
    bare->update(0.3f);
    EXPECT_FLOAT_EQ(inner->lastUpdate, 0.3f);
    EXPECT_EQ(bare->clone(), nullptr);
    EXPECT_EQ(bare->reverse(), nullptr);
}

TEST_F(ActionEaseTest, ElasticPeriodSurvivesReverseAndClone)
{
    auto* ease = EaseElasticIn::create(probe());
    // The period used when create() is given none.
    EXPECT_FLOAT_EQ(ease->getPeriod(), 0.3f);
    auto* reversed = ease->reverse();
    EXPECT_EQ(typeid(*reversed), typeid(EaseElasticOut));
    EXPECT_FLOAT_EQ(reversed->getPeriod(), 0.3f);
    // Any value other than the default will do here; with 0.3 a period lost on the way would go
    // unnoticed.
    auto* custom = EaseElasticInOut::create(probe(), 0.7f);
    EXPECT_FLOAT_EQ(custom->clone()->getPeriod(), 0.7f);
    EXPECT_FLOAT_EQ(custom->reverse()->getPeriod(), 0.7f);
}

TEST_F(ActionEaseTest, BezierEaseReversesItsControlValues)
{
    auto* inner = probe();
    auto* ease = EaseBezierAction::create(inner);
    // Set before reverse() and clone() are called, since the two are expected to carry these
    // values.
    ease->setBezierParamer(0.0f, 0.2f, 0.9f, 1.0f);
    auto* reversed = ease->reverse();
    auto* copy = ease->clone();
    ASSERT_NE(reversed, nullptr);
    ASSERT_NE(copy, nullptr);
    // The casts rely on a probe's reverse and clone being recording intervals as well.
    auto* reversedInner = static_cast<RecordingInterval*>(reversed->getInnerAction());
    auto* copyInner = static_cast<RecordingInterval*>(copy->getInnerAction());
    reversed->startWithTarget(node);
    reversed->update(0.25f);
    // With the control values in opposite order, the curve at 0.25 equals the original at 0.75,
    // about 0.83.
    EXPECT_EQ(reversedInner->lastUpdate, tweenfunc::cubicBezier(1.0f, 0.9f, 0.2f, 0.0f, 0.25f));
    copy->startWithTarget(node);
    copy->update(0.25f);
    // The copy keeps the order and gives about 0.227 at the same time, so mixing up the two would
    // show.
    EXPECT_EQ(copyInner->lastUpdate, tweenfunc::cubicBezier(0.0f, 0.2f, 0.9f, 1.0f, 0.25f));
    // Before any control values are set the curve is linear.
    auto* plain = EaseBezierAction::create(probe());
    auto* plainInner = static_cast<RecordingInterval*>(plain->getInnerAction());
    plain->startWithTarget(node);
    plain->update(0.4f);
    // A tolerance is needed because the curve is a sum of rounded products, which need not give
    // back 0.4 exactly.
    EXPECT_NEAR(plainInner->lastUpdate, 0.4f, 1e-6f);
}

TEST_F(ActionEaseTest, EaseRunsOnItsOwnClockAndRefusesANullTarget)
{
    auto* inner = probe("A", 1.0f);
    auto* ease = EaseQuadraticActionIn::create(inner);
    // The refused start must not reach the inner action, hence the empty log, and must not keep
    // the ease from starting properly afterwards.
    ease->startWithTarget(nullptr);
    EXPECT_TRUE(log.empty());
    ease->startWithTarget(node);
    // The steps add up to 1 second, the duration of the ease.
    stepThrough(ease, {0.0f, 0.5f, 0.5f});
    EXPECT_TRUE(ease->isDone());
    // The ease steps itself and hands the inner action finished times through update(). The inner
    // clock therefore stays at 0 although its last update was 1.
    EXPECT_FLOAT_EQ(inner->getElapsed(), 0.0f); // never stepped
    EXPECT_FLOAT_EQ(inner->lastUpdate, 1.0f);
}

} // namespace
} // namespace e2d::test
