#pragma once
// Eases the inner action with tweenfunc::quintEaseIn (slow start).
// Reverses to its own class.

#include "2d/easing/EaseCurve.h"
#include "2d/easing/TweenFunction.h"

namespace e2d {

class EaseQuinticActionIn : public EaseCurve<EaseQuinticActionIn, EaseQuinticActionIn, tweenfunc::quintEaseIn> {
    friend EaseCurve;
    EaseQuinticActionIn() = default;
};

} // namespace e2d
