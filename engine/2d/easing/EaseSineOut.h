#pragma once
// Eases the inner action with tweenfunc::sineEaseOut (slow end).
// Reverses to EaseSineIn.

#include "2d/easing/EaseCurve.h"
#include "2d/easing/TweenFunction.h"

namespace e2d {

class EaseSineIn;

class EaseSineOut : public EaseCurve<EaseSineOut, EaseSineIn, tweenfunc::sineEaseOut> {
    friend EaseCurve;
    EaseSineOut() = default;
};

} // namespace e2d
