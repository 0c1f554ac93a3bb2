/*
 * Instantiates EaseParamCurve for rateEaseIn over EaseRateAction, reversing to the same class.
 */
#include "2d/easing/EaseIn.h"

#include "2d/easing/EaseCurveMembers.h"
namespace e2d {

template class EaseParamCurve<EaseIn, EaseIn, tweenfunc::rateEaseIn, EaseRateAction>;

} // namespace e2d
