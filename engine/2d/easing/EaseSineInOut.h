#pragma once
// Eases the inner action with tweenfunc::sineEaseInOut (slow start and end).
// Reverses to its own class.

#include "2d/easing/EaseCurve.h"
#include "2d/easing/TweenFunction.h"

namespace e2d {

class EaseSineInOut : public EaseCurve<EaseSineInOut, EaseSineInOut, tweenfunc::sineEaseInOut> {
    friend EaseCurve;
    EaseSineInOut() = default;
};

} // namespace e2d
