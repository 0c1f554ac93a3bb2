#include "2d/easing/EaseElasticIn.h"

#include "2d/easing/EaseCurveMembers.h"
#include "2d/easing/EaseElasticOut.h"

namespace e2d {

template class EaseParamCurve<EaseElasticIn, EaseElasticOut, tweenfunc::elasticEaseIn, EaseElastic>;

} // namespace e2d
