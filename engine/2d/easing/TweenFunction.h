#pragma once
// Easing curves: pure single-precision functions mapping a normalised time t
// (0 at the start, 1 at the end) to an eased progress. Shared by the ease
// actions, the studio timelines, the skeletal tweens and the scroll view.
// No state, no allocation, no failure; t is never clamped.

namespace e2d {
namespace tweenfunc {

// Numbers of tweenTo; any number outside -1..30 gives sine in-out.
enum TweenType {
    CUSTOM_EASING = -1,
    Linear,
    Sine_EaseIn,
    Sine_EaseOut,
    Sine_EaseInOut,
    Quad_EaseIn,
    Quad_EaseOut,
    Quad_EaseInOut,
    Cubic_EaseIn,
    Cubic_EaseOut,
    Cubic_EaseInOut,
    Quart_EaseIn,
    Quart_EaseOut,
    Quart_EaseInOut,
    Quint_EaseIn,
    Quint_EaseOut,
    Quint_EaseInOut,
    Expo_EaseIn,
    Expo_EaseOut,
    Expo_EaseInOut,
    Circ_EaseIn,
    Circ_EaseOut,
    Circ_EaseInOut,
    Elastic_EaseIn,
    Elastic_EaseOut,
    Elastic_EaseInOut,
    Back_EaseIn,
    Back_EaseOut,
    Back_EaseInOut,
    Bounce_EaseIn,
    Bounce_EaseOut,
    Bounce_EaseInOut,
    TWEEN_EASING_MAX = 10000
};

// `easingParam` is owned by the caller and may be null. The custom curve
// reads elements 1, 3, 5 and 7 as the control values of a cubic Bezier;
// the elastic curves take their period from element 0 (0.3 when null).
float tweenTo(float time, int type, float* easingParam);

float linear(float time);

float sineEaseIn(float time);
float sineEaseOut(float time);
float sineEaseInOut(float time);

float quadEaseIn(float time);
float quadEaseOut(float time);
float quadEaseInOut(float time);

float cubicEaseIn(float time);
float cubicEaseOut(float time);
float cubicEaseInOut(float time);

float quartEaseIn(float time);
float quartEaseOut(float time);
float quartEaseInOut(float time);

float quintEaseIn(float time);
float quintEaseOut(float time);
float quintEaseInOut(float time);

// expoEaseIn(1) is 0.999, not 1.
float expoEaseIn(float time);
float expoEaseOut(float time);
float expoEaseInOut(float time);

float circEaseIn(float time);
float circEaseOut(float time);
float circEaseInOut(float time);

// A period of 0 gives no number (except at exactly 0 and 1) for in and out;
// in-out replaces it with 0.45.
float elasticEaseIn(float time, float period);
float elasticEaseOut(float time, float period);
float elasticEaseInOut(float time, float period);

float backEaseIn(float time);
float backEaseOut(float time);
float backEaseInOut(float time);

float bounceShape(float time);
float bounceEaseIn(float time);
float bounceEaseOut(float time);
float bounceEaseInOut(float time);

float customEase(float time, float* easingParam);

float rateEaseIn(float time, float rate);
float rateEaseOut(float time, float rate);
float rateEaseInOut(float time, float rate);

float cubicBezier(float a, float b, float c, float d, float time);

} // namespace tweenfunc
} // namespace e2d
