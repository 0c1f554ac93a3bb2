#pragma once
// Eases the inner action with tweenfunc::backEaseInOut (slow start and end).
// Reverses to its own class.

#include "2d/easing/EaseCurve.h"
#include "2d/easing/TweenFunction.h"

namespace e2d {

class EaseBackInOut : public EaseCurve<EaseBackInOut, EaseBackInOut, tweenfunc::backEaseInOut> {
    friend EaseCurve;
    EaseBackInOut() = default;
};

} // namespace e2d
