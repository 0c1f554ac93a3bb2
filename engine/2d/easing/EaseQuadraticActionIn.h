#pragma once
// Eases the inner action with tweenfunc::quadEaseIn (slow start).
// Reverses to its own class.

#include "2d/easing/EaseCurve.h"
#include "2d/easing/TweenFunction.h"

namespace e2d {

class EaseQuadraticActionIn : public EaseCurve<EaseQuadraticActionIn, EaseQuadraticActionIn, tweenfunc::quadEaseIn> {
    friend EaseCurve;
    EaseQuadraticActionIn() = default;
};

} // namespace e2d
