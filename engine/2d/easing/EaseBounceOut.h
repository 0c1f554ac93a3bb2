#pragma once
// Eases the inner action with tweenfunc::bounceEaseOut (slow end).
// Reverses to EaseBounceIn.

#include "2d/easing/EaseCurve.h"
#include "2d/easing/TweenFunction.h"

namespace e2d {

class EaseBounceIn;

class EaseBounceOut : public EaseCurve<EaseBounceOut, EaseBounceIn, tweenfunc::bounceEaseOut> {
    friend EaseCurve;
    EaseBounceOut() = default;
};

} // namespace e2d
