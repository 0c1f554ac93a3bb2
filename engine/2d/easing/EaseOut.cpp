/*
 * Instantiates EaseParamCurve for rateEaseOut over EaseRateAction, reversing to the same class.
 */
#include "2d/easing/EaseOut.h"

#include "2d/easing/EaseCurveMembers.h"
namespace e2d {

template class EaseParamCurve<EaseOut, EaseOut, tweenfunc::rateEaseOut, EaseRateAction>;

} // namespace e2d
