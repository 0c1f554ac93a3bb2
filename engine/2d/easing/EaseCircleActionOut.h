#pragma once
// Eases the inner action with tweenfunc::circEaseOut (slow end).
// Reverses to its own class.

#include "2d/easing/EaseCurve.h"
#include "2d/easing/TweenFunction.h"

namespace e2d {

class EaseCircleActionOut : public EaseCurve<EaseCircleActionOut, EaseCircleActionOut, tweenfunc::circEaseOut> {
    friend EaseCurve;
    EaseCircleActionOut() = default;
};

} // namespace e2d
