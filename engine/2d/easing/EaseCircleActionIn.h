#pragma once
// Eases the inner action with tweenfunc::circEaseIn (slow start).
// Reverses to its own class.

#include "2d/easing/EaseCurve.h"
#include "2d/easing/TweenFunction.h"

namespace e2d {

class EaseCircleActionIn : public EaseCurve<EaseCircleActionIn, EaseCircleActionIn, tweenfunc::circEaseIn> {
    friend EaseCurve;
    EaseCircleActionIn() = default;
};

} // namespace e2d
