#pragma once
// Eases the inner action with tweenfunc::sineEaseIn (slow start).
// Reverses to EaseSineOut.

#include "2d/easing/EaseCurve.h"
#include "2d/easing/TweenFunction.h"

namespace e2d {

class EaseSineOut;

class EaseSineIn : public EaseCurve<EaseSineIn, EaseSineOut, tweenfunc::sineEaseIn> {
    friend EaseCurve;
    EaseSineIn() = default;
};

} // namespace e2d
