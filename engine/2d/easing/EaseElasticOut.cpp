#include "2d/easing/EaseElasticOut.h"

#include "2d/easing/EaseCurveMembers.h"
#include "2d/easing/EaseElasticIn.h"

namespace e2d {

template class EaseParamCurve<EaseElasticOut, EaseElasticIn, tweenfunc::elasticEaseOut, EaseElastic>;

} // namespace e2d
