#pragma once
// Eases the inner action with tweenfunc::backEaseOut (slow end).
// Reverses to EaseBackIn.

#include "2d/easing/EaseCurve.h"
#include "2d/easing/TweenFunction.h"

namespace e2d {

class EaseBackIn;

class EaseBackOut : public EaseCurve<EaseBackOut, EaseBackIn, tweenfunc::backEaseOut> {
    friend EaseCurve;
    EaseBackOut() = default;
};

} // namespace e2d
