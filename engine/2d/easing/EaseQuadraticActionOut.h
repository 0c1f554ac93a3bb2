#pragma once
// Eases the inner action with tweenfunc::quadEaseOut (slow end).
// Reverses to its own class.

#include "2d/easing/EaseCurve.h"
#include "2d/easing/TweenFunction.h"

namespace e2d {

class EaseQuadraticActionOut
    : public EaseCurve<EaseQuadraticActionOut, EaseQuadraticActionOut, tweenfunc::quadEaseOut> {
    friend EaseCurve;
    EaseQuadraticActionOut() = default;
};

} // namespace e2d
