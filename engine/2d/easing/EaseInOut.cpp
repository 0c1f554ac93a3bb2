/*
 * Instantiates EaseParamCurve for rateEaseInOut over EaseRateAction, reversing to the same class.
 */
#include "2d/easing/EaseInOut.h"

#include "2d/easing/EaseCurveMembers.h"
namespace e2d {

template class EaseParamCurve<EaseInOut, EaseInOut, tweenfunc::rateEaseInOut, EaseRateAction>;

} // namespace e2d
