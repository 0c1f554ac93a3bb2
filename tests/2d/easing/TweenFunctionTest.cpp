/*
 * Pins the easing curves as plain functions of time, without any action around them. A table gives
 * expected values at chosen points, and further tests cover results outside 0 to 1, the choice of
 * a curve by number through tweenTo() and the layout of the array for custom curves. The functions
 * keep no visible state between calls, so the tests need no fixture.
 */
#include "2d/easing/TweenFunction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace e2d::test {
namespace {

using namespace e2d::tweenfunc;

// One point on a curve. Curves that take a rate, a period or control values are wrapped in a
// lambda that fixes them.
struct CurvePoint {
    const char* name;
    std::function<float(float)> curve;
    float t;
    float expected;
};

TEST(TweenFunctionTest, CurveValuesAtFixedPoints)
{
    // Points are picked at ends, branches and places easy to work out. The exponential In curve is
    // 2^(10(t - 1)) - 0.001: at 0.5 that is 0.03125 - 0.001 = 0.03025, and at 1 it is 0.999. At 0
    // the formula would give about -0.00002, so the expected 0 needs a case of its own. The first
    // bounce arc is 7.5625 * t * t, which makes 0.3025 at 0.2.
    const CurvePoint table[] = {
        {"linear", linear, 0.3f, 0.3f},
        {"sineIn", sineEaseIn, 0.5f, 0.29289322f},
        {"sineOut", sineEaseOut, 0.5f, 0.70710677f},
        {"sineInOut", sineEaseInOut, 0.5f, 0.5f},
        {"quadIn", quadEaseIn, 0.5f, 0.25f},
        {"quadOut", quadEaseOut, 0.5f, 0.75f},
        {"quadInOut", quadEaseInOut, 0.25f, 0.125f},
        {"quadInOut", quadEaseInOut, 0.75f, 0.875f},
        {"cubicIn", cubicEaseIn, 0.5f, 0.125f},
        {"cubicOut", cubicEaseOut, 0.5f, 0.875f},
        {"cubicInOut", cubicEaseInOut, 0.25f, 0.0625f},
        {"cubicInOut at the branch", cubicEaseInOut, 0.5f, 0.5f},
        {"quartIn", quartEaseIn, 0.5f, 0.0625f},
        {"quartOut", quartEaseOut, 0.5f, 0.9375f},
        {"quartInOut", quartEaseInOut, 0.25f, 0.03125f},
        {"quintIn", quintEaseIn, 0.5f, 0.03125f},
        {"quintOut", quintEaseOut, 0.5f, 0.96875f},
        {"quintInOut", quintEaseInOut, 0.75f, 0.984375f},
        {"expoIn at 0", expoEaseIn, 0.0f, 0.0f},
        {"expoIn at 1 stops short", expoEaseIn, 1.0f, 0.999f},
        {"expoIn", expoEaseIn, 0.5f, 0.03025f},
        {"expoOut at 1", expoEaseOut, 1.0f, 1.0f},
        {"expoOut", expoEaseOut, 0.5f, 0.96875f},
        {"expoInOut", expoEaseInOut, 0.25f, 0.015625f},
        {"expoInOut", expoEaseInOut, 0.75f, 0.984375f},
        {"expoInOut at 1", expoEaseInOut, 1.0f, 1.0f},
        {"circIn", circEaseIn, 0.6f, 0.2f},
        {"circOut", circEaseOut, 0.4f, 0.8f},
        {"circInOut", circEaseInOut, 0.3f, 0.1f},
        {"elasticIn", [](float t) { return elasticEaseIn(t, 0.3f); }, 0.5f, -0.015625f},
        {"elasticOut", [](float t) { return elasticEaseOut(t, 0.3f); }, 0.5f, 1.015625f},
        {"elasticIn at 0", [](float t) { return elasticEaseIn(t, 0.0f); }, 0.0f, 0.0f},
        {"elasticOut at 1", [](float t) { return elasticEaseOut(t, 0.0f); }, 1.0f, 1.0f},
        {"elasticInOut with period 0", [](float t) { return elasticEaseInOut(t, 0.0f); }, 0.5f, 0.5f},
        {"backIn at 1", backEaseIn, 1.0f, 1.0f},
        {"backOut at 0", backEaseOut, 0.0f, 0.0f},
        {"backInOut at the branch", backEaseInOut, 0.5f, 0.5f},
        {"bounceShape at 0", bounceShape, 0.0f, 0.0f},
        {"bounceOut first arc", bounceEaseOut, 0.2f, 0.3025f},
        {"bounceOut second arc", bounceEaseOut, 0.5f, 0.765625f},
        {"bounceOut at 1", bounceEaseOut, 1.0f, 1.0f},
        {"bounceIn at 0", bounceEaseIn, 0.0f, 0.0f},
        {"bounceInOut at the branch", bounceEaseInOut, 0.5f, 0.5f},
        {"rateIn", [](float t) { return rateEaseIn(t, 2.0f); }, 0.5f, 0.25f},
        {"rateOut", [](float t) { return rateEaseOut(t, 2.0f); }, 0.25f, 0.5f},
        {"rateInOut", [](float t) { return rateEaseInOut(t, 2.0f); }, 0.25f, 0.125f},
        {"rateInOut", [](float t) { return rateEaseInOut(t, 2.0f); }, 0.75f, 0.875f},
        {"cubicBezier", [](float t) { return cubicBezier(0.0f, 0.2f, 0.9f, 1.0f, t); }, 0.5f, 0.5375f},
    };
    for (const CurvePoint& p : table) {
        // The tolerance leaves room for float rounding but is finer than the offset of the
        // exponential curve at 0.
        EXPECT_NEAR(p.curve(p.t), p.expected, 2e-6f) << p.name << " at " << p.t;
    }
}

TEST(TweenFunctionTest, OvershootingCurvesLeaveTheUnitRange)
{
    EXPECT_LT(backEaseIn(0.2f), 0.0f);
    EXPECT_GT(backEaseOut(0.8f), 1.0f);
    // A period of 0 yields no number between the ends, whereas the table shows the ends themselves
    // still exact. Callers must not expect an elastic curve to replace a zero period for them
    // here.
    EXPECT_TRUE(std::isnan(elasticEaseIn(0.5f, 0.0f)));
    EXPECT_TRUE(std::isnan(elasticEaseOut(0.5f, 0.0f)));
}

TEST(TweenFunctionTest, TweenToDispatchesByNumber)
{
    using Curve = float (*)(float);
    // The position in this array is the type number, so the order matters: 0 is linear, 4 is
    // quadEaseIn and 21 is circEaseInOut.
    const Curve plain[] = {linear,         sineEaseIn,  sineEaseOut,  sineEaseInOut,  quadEaseIn,  quadEaseOut,
                           quadEaseInOut,  cubicEaseIn, cubicEaseOut, cubicEaseInOut, quartEaseIn, quartEaseOut,
                           quartEaseInOut, quintEaseIn, quintEaseOut, quintEaseInOut, expoEaseIn,  expoEaseOut,
                           expoEaseInOut,  circEaseIn,  circEaseOut,  circEaseInOut};
    for (int type = 0; type <= 21; ++type) {
        EXPECT_EQ(tweenTo(0.3f, type, nullptr), plain[type](0.3f)) << type;
    }
    // Types 22 to 24 are the elastic curves. They read their period from the first element of the
    // array and use 0.3 when, as here, the array is null.
    EXPECT_EQ(tweenTo(0.3f, 22, nullptr), elasticEaseIn(0.3f, 0.3f));
    EXPECT_EQ(tweenTo(0.3f, 23, nullptr), elasticEaseOut(0.3f, 0.3f));
    float period[] = {0.5f};
    EXPECT_EQ(tweenTo(0.3f, 22, period), elasticEaseIn(0.3f, 0.5f));
    float zero[] = {0.0f};
    // For the InOut curve a zero period counts as 0.45. The literal has this many digits because
    // the comparison is exact, and 0.45f is a different float.
    EXPECT_EQ(tweenTo(0.3f, 24, zero), elasticEaseInOut(0.3f, 0.45000002f));
    // Types 25 to 30 follow on from the elastic ones, so 25 maps to index 0 and 30 to index 5.
    const Curve tail[] = {backEaseIn, backEaseOut, backEaseInOut, bounceEaseIn, bounceEaseOut, bounceEaseInOut};
    for (int type = 25; type <= 30; ++type) {
        EXPECT_EQ(tweenTo(0.3f, type, nullptr), tail[type - 25](0.3f)) << type;
    }
    // Numbers without a curve fall back to sineEaseInOut. -1 is missing from the list because it
    // selects the custom curve.
    for (int other : {31, -2, 10000}) {
        EXPECT_EQ(tweenTo(0.3f, other, nullptr), sineEaseInOut(0.3f)) << other;
    }
    // A custom curve without an array returns the time unchanged.
    EXPECT_EQ(tweenTo(0.3f, -1, nullptr), 0.3f);
    // No clamping: the curve is evaluated as given.
    EXPECT_EQ(tweenTo(1.5f, 4, nullptr), 2.25f);
}

TEST(TweenFunctionTest, CustomEaseReadsOnlyOddElements)
{
    // Elements 1, 3, 5 and 7 are 0, 0.5, 0.5 and 1 in both arrays, while the even elements differ
    // in every place. Equal results therefore mean that the even ones play no part.
    float a[] = {9.0f, 0.0f, 9.0f, 0.5f, 9.0f, 0.5f, 9.0f, 1.0f};
    float b[] = {-1.0f, 0.0f, 7.0f, 0.5f, -3.0f, 0.5f, 2.0f, 1.0f};
    EXPECT_FLOAT_EQ(customEase(0.5f, a), 0.5f);
    EXPECT_EQ(customEase(0.3f, a), customEase(0.3f, b));
    // Given an array, type -1 hands it on to customEase().
    EXPECT_EQ(tweenTo(0.3f, -1, a), customEase(0.3f, a));
}

} // namespace
} // namespace e2d::test
