#pragma once
// Eases the inner action with tweenfunc::expoEaseIn (slow start).
// Reverses to EaseExponentialOut.

#include "2d/easing/EaseCurve.h"
#include "2d/easing/TweenFunction.h"

namespace e2d {

class EaseExponentialOut;

class EaseExponentialIn : public EaseCurve<EaseExponentialIn, EaseExponentialOut, tweenfunc::expoEaseIn> {
    friend EaseCurve;
    EaseExponentialIn() = default;
};

} // namespace e2d
