#pragma once
// Eases the inner action with tweenfunc::expoEaseOut (slow end).
// Reverses to EaseExponentialIn.

#include "2d/easing/EaseCurve.h"
#include "2d/easing/TweenFunction.h"

namespace e2d {

class EaseExponentialIn;

class EaseExponentialOut : public EaseCurve<EaseExponentialOut, EaseExponentialIn, tweenfunc::expoEaseOut> {
    friend EaseCurve;
    EaseExponentialOut() = default;
};

} // namespace e2d
