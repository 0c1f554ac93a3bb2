/*
 * Maps a progress value, normally 0 to 1, to an eased one. Callers either pick a curve by type
 * through tweenTo or call a curve directly, as the ease actions do; the rate curves and
 * cubicBezier are reached only directly. The functions keep no state and do not clamp time. The
 * in-out curves double time and join two halves at 0.5.
 */
#include "2d/easing/TweenFunction.h"

#include <cmath>

namespace e2d {
namespace tweenfunc {

namespace {

constexpr float kTweenHalfPi = 1.5707964f;
constexpr float kTweenPi = 3.1415927f;
constexpr float kElasticDefaultPeriod = 0.3f;
// Deliberately not the float nearest to 0.45: curves recorded with the
// old value must replay identically.
constexpr float kElasticInOutZeroPeriod = 0.45000002f;

float tweenPow2(float x)
{
    return std::pow(2.0f, x);
}

} // namespace

float tweenTo(float time, int type, float* easingParam)
{
    // A non-null easingParam is read here whatever the type, so it must hold at least one float;
    // CUSTOM_EASING needs eight.
    const float period = easingParam ? easingParam[0] : kElasticDefaultPeriod;
    switch (type) {
    case CUSTOM_EASING:
        return customEase(time, easingParam);
    case Linear:
        return linear(time);
    case Sine_EaseIn:
        return sineEaseIn(time);
    case Sine_EaseOut:
        return sineEaseOut(time);
    case Sine_EaseInOut:
        return sineEaseInOut(time);
    case Quad_EaseIn:
        return quadEaseIn(time);
    case Quad_EaseOut:
        return quadEaseOut(time);
    case Quad_EaseInOut:
        return quadEaseInOut(time);
    case Cubic_EaseIn:
        return cubicEaseIn(time);
    case Cubic_EaseOut:
        return cubicEaseOut(time);
    case Cubic_EaseInOut:
        return cubicEaseInOut(time);
    case Quart_EaseIn:
        return quartEaseIn(time);
    case Quart_EaseOut:
        return quartEaseOut(time);
    case Quart_EaseInOut:
        return quartEaseInOut(time);
    case Quint_EaseIn:
        return quintEaseIn(time);
    case Quint_EaseOut:
        return quintEaseOut(time);
    case Quint_EaseInOut:
        return quintEaseInOut(time);
    case Expo_EaseIn:
        return expoEaseIn(time);
    case Expo_EaseOut:
        return expoEaseOut(time);
    case Expo_EaseInOut:
        return expoEaseInOut(time);
    case Circ_EaseIn:
        return circEaseIn(time);
    case Circ_EaseOut:
        return circEaseOut(time);
    case Circ_EaseInOut:
        return circEaseInOut(time);
    case Elastic_EaseIn:
        return elasticEaseIn(time, period);
    case Elastic_EaseOut:
        return elasticEaseOut(time, period);
    case Elastic_EaseInOut:
        return elasticEaseInOut(time, period);
    case Back_EaseIn:
        return backEaseIn(time);
    case Back_EaseOut:
        return backEaseOut(time);
    case Back_EaseInOut:
        return backEaseInOut(time);
    case Bounce_EaseIn:
        return bounceEaseIn(time);
    case Bounce_EaseOut:
        return bounceEaseOut(time);
    case Bounce_EaseInOut:
        return bounceEaseInOut(time);
    // An unknown type falls back to the sine in-out curve rather than failing.
    default:
        return sineEaseInOut(time);
    }
}

float linear(float time)
{
    return time;
}

float sineEaseIn(float time)
{
    return 1.0f - std::cos(time * kTweenHalfPi);
}

float sineEaseOut(float time)
{
    return std::sin(time * kTweenHalfPi);
}

float sineEaseInOut(float time)
{
    // The cosine falls from 1 to -1, so the result climbs from 0 to 1, passing 0.5 at time 0.5.
    return -0.5f * (std::cos(kTweenPi * time) - 1.0f);
}

float quadEaseIn(float time)
{
    return time * time;
}

float quadEaseOut(float time)
{
    return -1.0f * time * (time - 2.0f);
}

float quadEaseInOut(float time)
{
    time = time * 2.0f;
    if (time < 1.0f) {
        return 0.5f * time * time;
    }
    // Second half, as a falling parabola: time 0.75 doubles to 1.5, becomes 0.5 here and gives
    // 0.875.
    --time;
    return -0.5f * (time * (time - 2.0f) - 1.0f);
}

float cubicEaseIn(float time)
{
    return time * time * time;
}

float cubicEaseOut(float time)
{
    // Shifts time to -1..0, where the cube is negative; adding 1 makes it end at 1. Time 0.5 gives
    // -0.125 + 1 = 0.875.
    time -= 1.0f;
    return time * time * time + 1.0f;
}

float cubicEaseInOut(float time)
{
    time = time * 2.0f;
    if (time < 1.0f) {
        return 0.5f * time * time * time;
    }
    time -= 2.0f;
    return 0.5f * (time * time * time + 2.0f);
}

float quartEaseIn(float time)
{
    return time * time * time * time;
}

float quartEaseOut(float time)
{
    time -= 1.0f;
    // An even power drops the sign of the shifted time, so the result is negated here, unlike in
    // the cubic and quintic curves. Time 0.5 gives 1 - 0.0625 = 0.9375.
    return -(time * time * time * time - 1.0f);
}

float quartEaseInOut(float time)
{
    time = time * 2.0f;
    if (time < 1.0f) {
        return 0.5f * time * time * time * time;
    }
    time -= 2.0f;
    return -0.5f * (time * time * time * time - 2.0f);
}

float quintEaseIn(float time)
{
    return time * time * time * time * time;
}

float quintEaseOut(float time)
{
    time -= 1.0f;
    return time * time * time * time * time + 1.0f;
}

float quintEaseInOut(float time)
{
    time = time * 2.0f;
    if (time < 1.0f) {
        return 0.5f * time * time * time * time * time;
    }
    // The doubled time 1..2 becomes -1..0, so the odd power rises to 0 and the sum ends at 1.
    time -= 2.0f;
    return 0.5f * (time * time * time * time * time + 2.0f);
}

float expoEaseIn(float time)
{
    // Zero is answered directly because the formula would give 2^-10 - 0.001 there, slightly below
    // 0.
    return time == 0.0f ? 0.0f : tweenPow2(10.0f * (time - 1.0f)) - 0.001f;
}

float expoEaseOut(float time)
{
    // One is answered directly because the exponential only approaches it: the formula would stop
    // at about 0.999.
    return time == 1.0f ? 1.0f : -tweenPow2(-10.0f * time) + 1.0f;
}

float expoEaseInOut(float time)
{
    // Both ends are pinned, since neither exponential half reaches 0 or 1 exactly. The halves meet
    // at 0.5.
    if (time == 0.0f || time == 1.0f) {
        return time;
    }
    if (time < 0.5f) {
        return 0.5f * tweenPow2(10.0f * (time * 2.0f - 1.0f));
    }
    return 0.5f * (-tweenPow2(-10.0f * (time * 2.0f - 1.0f)) + 2.0f);
}

float circEaseIn(float time)
{
    // Time must stay within -1..1, or the root of a negative number yields NaN. Time 0.6 gives 1 -
    // 0.8 = 0.2.
    return -1.0f * (std::sqrt(1.0f - time * time) - 1.0f);
}

float circEaseOut(float time)
{
    time = time - 1.0f;
    return std::sqrt(1.0f - time * time);
}

float circEaseInOut(float time)
{
    time = time * 2.0f;
    if (time < 1.0f) {
        return -0.5f * (std::sqrt(1.0f - time * time) - 1.0f);
    }
    // Centres the second quarter circle on the end: time 0.7 becomes 1.4, then -0.6, and gives 0.5
    // * (0.8 + 1) = 0.9.
    time -= 2.0f;
    return 0.5f * (std::sqrt(1.0f - time * time) + 1.0f);
}

float elasticEaseIn(float time, float period)
{
    if (time == 0.0f || time == 1.0f) {
        return time;
    }
    // A quarter-period shift puts the sine at -1 when the shifted time is 0, so the negated wave
    // arrives at 1. The period is a divisor and must not be zero.
    const float s = period / 4.0f;
    time = time - 1.0f;
    return -tweenPow2(10.0f * time) * std::sin((time - s) * kTweenPi * 2.0f / period);
}

float elasticEaseOut(float time, float period)
{
    if (time == 0.0f || time == 1.0f) {
        return time;
    }
    const float s = period / 4.0f;
    // The wave decays around 1; at time 0 the quarter-period shift makes the sine -1, which
    // cancels the added 1.
    return tweenPow2(-10.0f * time) * std::sin((time - s) * kTweenPi * 2.0f / period) + 1.0f;
}

float elasticEaseInOut(float time, float period)
{
    if (time == 0.0f || time == 1.0f) {
        return time;
    }
    time = time * 2.0f;
    // Replaces a zero period before it is used as a divisor below.
    if (period == 0.0f) {
        period = kElasticInOutZeroPeriod;
    }
    const float s = period / 4.0f;
    time = time - 1.0f;
    // Negative time is the growing first half, the rest the decaying second; both give 0.5 where
    // they meet at shifted time 0.
    if (time < 0.0f) {
        return -0.5f * tweenPow2(10.0f * time) * std::sin((time - s) * kTweenPi * 2.0f / period);
    }
    return tweenPow2(-10.0f * time) * std::sin((time - s) * kTweenPi * 2.0f / period) * 0.5f + 1.0f;
}

float backEaseIn(float time)
{
    // Goes negative before rising: time 0.5 gives about -0.088. The two constants differ by 1, so
    // time 1 gives 1.
    return time * time * (2.70158f * time - 1.70158f);
}

float backEaseOut(float time)
{
    time = time - 1.0f;
    // Overshoots the end and settles back: time 0.5 gives about 1.088.
    return time * time * (2.70158f * time + 1.70158f) + 1.0f;
}

float backEaseInOut(float time)
{
    time = time * 2.0f;
    if (time < 1.0f) {
        // Same dip as backEaseIn with larger constants, halved in size; time 0.25 gives about
        // -0.1, and the second half mirrors it above 1.
        return 0.5f * time * time * (3.5949094f * time - 2.5949094f);
    }
    time = time - 2.0f;
    return 0.5f * time * time * (3.5949094f * time + 2.5949094f) + 1.0f;
}

float bounceShape(float time)
{
    // Four parabolas with one steepness, split at 4/11, 8/11 and 10/11. Each later arc is centred
    // in its span and lifted by 0.75, 0.9375 or 0.984375 so that neighbours meet at 1; changing
    // one constant alone opens a jump.
    if (time < 0.36363637f) {
        return 7.5625f * time * time;
    }
    if (time < 0.72727275f) {
        time -= 0.54545456f;
        return 7.5625f * time * time + 0.75f;
    }
    if (time < 0.90909094f) {
        time -= 0.8181818f;
        return 7.5625f * time * time + 0.9375f;
    }
    time -= 0.95454544f;
    return 7.5625f * time * time + 0.984375f;
}

float bounceEaseIn(float time)
{
    // Runs the bounce backwards in time and flips it, so the small bounces come first.
    return 1.0f - bounceShape(1.0f - time);
}

float bounceEaseOut(float time)
{
    return bounceShape(time);
}

float bounceEaseInOut(float time)
{
    if (time < 0.5f) {
        time = time * 2.0f;
        // Time 0.25 becomes 0.5, where bounceShape gives 0.765625, so the result is about 0.117.
        return (1.0f - bounceShape(1.0f - time)) * 0.5f;
    }
    return bounceShape(time * 2.0f - 1.0f) * 0.5f + 0.5f;
}

float customEase(float time, float* easingParam)
{
    if (!easingParam) {
        return time;
    }
    // A cubic Bezier through the odd entries 1, 3, 5 and 7. The even entries are not read, and
    // time serves directly as the curve parameter.
    const float u = 1.0f - time;
    return easingParam[1] * u * u * u + 3.0f * easingParam[3] * time * u * u + 3.0f * easingParam[5] * time * time * u +
           easingParam[7] * time * time * time;
}

float rateEaseIn(float time, float rate)
{
    return std::pow(time, rate);
}

float rateEaseOut(float time, float rate)
{
    // Inverse of rateEaseIn at the same rate: at rate 2, 0.5 eases in to 0.25 and 0.25 eases out
    // to 0.5.
    return std::pow(time, 1.0f / rate);
}

float rateEaseInOut(float time, float rate)
{
    time *= 2.0f;
    if (time < 1.0f) {
        return 0.5f * std::pow(time, rate);
    }
    // Mirrors the first half: at rate 2, time 0.25 gives 0.125 and time 0.75 gives 0.875.
    return 1.0f - 0.5f * std::pow(2.0f - time, rate);
}

float cubicBezier(float a, float b, float c, float d, float time)
{
    const float u = 1.0f - time;
    // Starts at a and ends at d; b and c only pull the curve between them, since their weights
    // vanish at both ends.
    return a * u * u * u + 3.0f * b * time * u * u + 3.0f * c * time * time * u + d * time * time * time;
}

} // namespace tweenfunc
} // namespace e2d
