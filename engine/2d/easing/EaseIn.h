#pragma once
// Eases the inner action with tweenfunc::rateEaseIn at a rate (the power of
// the curve).
// Reverses to EaseIn with rate 1 / rate.

#include "2d/easing/EaseCurve.h"
#include "2d/easing/EaseRateAction.h"
#include "2d/easing/TweenFunction.h"

namespace e2d {

class EaseIn : public EaseParamCurve<EaseIn, EaseIn, tweenfunc::rateEaseIn, EaseRateAction> {
    friend EaseParamCurve;
    EaseIn() = default;
};

} // namespace e2d
