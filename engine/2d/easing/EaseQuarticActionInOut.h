#pragma once
// Eases the inner action with tweenfunc::quartEaseInOut (slow start and end).
// Reverses to its own class.

#include "2d/easing/EaseCurve.h"
#include "2d/easing/TweenFunction.h"

namespace e2d {

class EaseQuarticActionInOut
    : public EaseCurve<EaseQuarticActionInOut, EaseQuarticActionInOut, tweenfunc::quartEaseInOut> {
    friend EaseCurve;
    EaseQuarticActionInOut() = default;
};

} // namespace e2d
