#pragma once
// Eases the inner action with tweenfunc::cubicEaseInOut (slow start and end).
// Reverses to its own class.

#include "2d/easing/EaseCurve.h"
#include "2d/easing/TweenFunction.h"

namespace e2d {

class EaseCubicActionInOut : public EaseCurve<EaseCubicActionInOut, EaseCubicActionInOut, tweenfunc::cubicEaseInOut> {
    friend EaseCurve;
    EaseCubicActionInOut() = default;
};

} // namespace e2d
