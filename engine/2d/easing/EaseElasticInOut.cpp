/*
 * Instantiates EaseParamCurve for elasticEaseInOut over EaseElastic, reversing to the same class.
 */
#include "2d/easing/EaseElasticInOut.h"

#include "2d/easing/EaseCurveMembers.h"
namespace e2d {

template class EaseParamCurve<EaseElasticInOut, EaseElasticInOut, tweenfunc::elasticEaseInOut, EaseElastic>;

} // namespace e2d
