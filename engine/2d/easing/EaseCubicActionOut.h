#pragma once
// Eases the inner action with tweenfunc::cubicEaseOut (slow end).
// Reverses to its own class.

#include "2d/easing/EaseCurve.h"
#include "2d/easing/TweenFunction.h"

namespace e2d {

class EaseCubicActionOut : public EaseCurve<EaseCubicActionOut, EaseCubicActionOut, tweenfunc::cubicEaseOut> {
    friend EaseCurve;
    EaseCubicActionOut() = default;
};

} // namespace e2d
