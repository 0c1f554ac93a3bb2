#pragma once
// Eases the inner action with tweenfunc::quartEaseOut (slow end).
// Reverses to its own class.

#include "2d/easing/EaseCurve.h"
#include "2d/easing/TweenFunction.h"

namespace e2d {

class EaseQuarticActionOut : public EaseCurve<EaseQuarticActionOut, EaseQuarticActionOut, tweenfunc::quartEaseOut> {
    friend EaseCurve;
    EaseQuarticActionOut() = default;
};

} // namespace e2d
