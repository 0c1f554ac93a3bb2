#pragma once
// Eases the inner action with tweenfunc::elasticEaseOut and a period.
// Reverses to EaseElasticIn with the same period (0.3 unless given).

#include "2d/easing/EaseCurve.h"
#include "2d/easing/EaseElastic.h"
#include "2d/easing/TweenFunction.h"

namespace e2d {

class EaseElasticIn;

class EaseElasticOut : public EaseParamCurve<EaseElasticOut, EaseElasticIn, tweenfunc::elasticEaseOut, EaseElastic> {
    friend EaseParamCurve;
    EaseElasticOut() = default;
};

} // namespace e2d
