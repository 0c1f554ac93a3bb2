#pragma once
// Eases the inner action with tweenfunc::rateEaseInOut at a rate (the power of
// the curve).
// Reverses to EaseInOut with rate 1 / rate.

#include "2d/easing/EaseCurve.h"
#include "2d/easing/EaseRateAction.h"
#include "2d/easing/TweenFunction.h"

namespace e2d {

class EaseInOut : public EaseParamCurve<EaseInOut, EaseInOut, tweenfunc::rateEaseInOut, EaseRateAction> {
    friend EaseParamCurve;
    EaseInOut() = default;
};

} // namespace e2d
