#pragma once
// Eases the inner action with tweenfunc::quintEaseOut (slow end).
// Reverses to its own class.

#include "2d/easing/EaseCurve.h"
#include "2d/easing/TweenFunction.h"

namespace e2d {

class EaseQuinticActionOut : public EaseCurve<EaseQuinticActionOut, EaseQuinticActionOut, tweenfunc::quintEaseOut> {
    friend EaseCurve;
    EaseQuinticActionOut() = default;
};

} // namespace e2d
