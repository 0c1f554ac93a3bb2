#pragma once
// Eases the inner action with tweenfunc::rateEaseOut at a rate (the power of
// the curve).
// Reverses to EaseOut with rate 1 / rate.

#include "2d/easing/EaseCurve.h"
#include "2d/easing/EaseRateAction.h"
#include "2d/easing/TweenFunction.h"

namespace e2d {

class EaseOut : public EaseParamCurve<EaseOut, EaseOut, tweenfunc::rateEaseOut, EaseRateAction> {
    friend EaseParamCurve;
    EaseOut() = default;
};

} // namespace e2d
