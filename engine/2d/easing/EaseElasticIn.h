#pragma once
// Eases the inner action with tweenfunc::elasticEaseIn and a period.
// Reverses to EaseElasticOut with the same period (0.3 unless given).

#include "2d/easing/EaseCurve.h"
#include "2d/easing/EaseElastic.h"
#include "2d/easing/TweenFunction.h"

namespace e2d {

class EaseElasticOut;

class EaseElasticIn : public EaseParamCurve<EaseElasticIn, EaseElasticOut, tweenfunc::elasticEaseIn, EaseElastic> {
    friend EaseParamCurve;
    EaseElasticIn() = default;
};

} // namespace e2d
