#pragma once
// Eases the inner action with tweenfunc::expoEaseInOut (slow start and end).
// Reverses to its own class.

#include "2d/easing/EaseCurve.h"
#include "2d/easing/TweenFunction.h"

namespace e2d {

class EaseExponentialInOut : public EaseCurve<EaseExponentialInOut, EaseExponentialInOut, tweenfunc::expoEaseInOut> {
    friend EaseCurve;
    EaseExponentialInOut() = default;
};

} // namespace e2d
