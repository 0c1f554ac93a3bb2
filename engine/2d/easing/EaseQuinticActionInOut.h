#pragma once
// Eases the inner action with tweenfunc::quintEaseInOut (slow start and end).
// Reverses to its own class.

#include "2d/easing/EaseCurve.h"
#include "2d/easing/TweenFunction.h"

namespace e2d {

class EaseQuinticActionInOut
    : public EaseCurve<EaseQuinticActionInOut, EaseQuinticActionInOut, tweenfunc::quintEaseInOut> {
    friend EaseCurve;
    EaseQuinticActionInOut() = default;
};

} // namespace e2d
