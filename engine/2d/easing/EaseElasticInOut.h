#pragma once
// Eases the inner action with tweenfunc::elasticEaseInOut and a period.
// Reverses to EaseElasticInOut with the same period (0.3 unless given).

#include "2d/easing/EaseCurve.h"
#include "2d/easing/EaseElastic.h"
#include "2d/easing/TweenFunction.h"

namespace e2d {

class EaseElasticInOut
    : public EaseParamCurve<EaseElasticInOut, EaseElasticInOut, tweenfunc::elasticEaseInOut, EaseElastic> {
    friend EaseParamCurve;
    EaseElasticInOut() = default;
};

} // namespace e2d
