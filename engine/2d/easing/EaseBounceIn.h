#pragma once
// Eases the inner action with tweenfunc::bounceEaseIn (slow start).
// Reverses to EaseBounceOut.

#include "2d/easing/EaseCurve.h"
#include "2d/easing/TweenFunction.h"

namespace e2d {

class EaseBounceOut;

class EaseBounceIn : public EaseCurve<EaseBounceIn, EaseBounceOut, tweenfunc::bounceEaseIn> {
    friend EaseCurve;
    EaseBounceIn() = default;
};

} // namespace e2d
