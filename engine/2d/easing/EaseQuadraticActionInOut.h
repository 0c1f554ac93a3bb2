#pragma once
// Eases the inner action with tweenfunc::quadEaseInOut (slow start and end).
// Reverses to its own class.

#include "2d/easing/EaseCurve.h"
#include "2d/easing/TweenFunction.h"

namespace e2d {

class EaseQuadraticActionInOut
    : public EaseCurve<EaseQuadraticActionInOut, EaseQuadraticActionInOut, tweenfunc::quadEaseInOut> {
    friend EaseCurve;
    EaseQuadraticActionInOut() = default;
};

} // namespace e2d
