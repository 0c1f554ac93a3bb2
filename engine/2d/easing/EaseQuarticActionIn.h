#pragma once
// Eases the inner action with tweenfunc::quartEaseIn (slow start).
// Reverses to its own class.

#include "2d/easing/EaseCurve.h"
#include "2d/easing/TweenFunction.h"

namespace e2d {

class EaseQuarticActionIn : public EaseCurve<EaseQuarticActionIn, EaseQuarticActionIn, tweenfunc::quartEaseIn> {
    friend EaseCurve;
    EaseQuarticActionIn() = default;
};

} // namespace e2d
