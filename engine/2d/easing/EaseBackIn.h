#pragma once
// Eases the inner action with tweenfunc::backEaseIn (slow start).
// Reverses to EaseBackOut.

#include "2d/easing/EaseCurve.h"
#include "2d/easing/TweenFunction.h"

namespace e2d {

class EaseBackOut;

class EaseBackIn : public EaseCurve<EaseBackIn, EaseBackOut, tweenfunc::backEaseIn> {
    friend EaseCurve;
    EaseBackIn() = default;
};

} // namespace e2d
