#pragma once
// Eases the inner action with tweenfunc::circEaseInOut (slow start and end).
// Reverses to its own class.

#include "2d/easing/EaseCurve.h"
#include "2d/easing/TweenFunction.h"

namespace e2d {

class EaseCircleActionInOut : public EaseCurve<EaseCircleActionInOut, EaseCircleActionInOut, tweenfunc::circEaseInOut> {
    friend EaseCurve;
    EaseCircleActionInOut() = default;
};

} // namespace e2d
