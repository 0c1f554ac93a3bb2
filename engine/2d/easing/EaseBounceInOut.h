#pragma once
// Eases the inner action with tweenfunc::bounceEaseInOut (slow start and end).
// Reverses to its own class.

#include "2d/easing/EaseCurve.h"
#include "2d/easing/TweenFunction.h"

namespace e2d {

class EaseBounceInOut : public EaseCurve<EaseBounceInOut, EaseBounceInOut, tweenfunc::bounceEaseInOut> {
    friend EaseCurve;
    EaseBounceInOut() = default;
};

} // namespace e2d
