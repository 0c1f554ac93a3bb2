#pragma once
// Eases the inner action with tweenfunc::cubicEaseIn (slow start).
// Reverses to its own class.

#include "2d/easing/EaseCurve.h"
#include "2d/easing/TweenFunction.h"

namespace e2d {

class EaseCubicActionIn : public EaseCurve<EaseCubicActionIn, EaseCubicActionIn, tweenfunc::cubicEaseIn> {
    friend EaseCurve;
    EaseCubicActionIn() = default;
};

} // namespace e2d
