/*
 * Explicitly instantiates EaseCurve for EaseCircleActionIn, with circEaseIn as the curve.
 */
#include "2d/easing/EaseCircleActionIn.h"

#include "2d/easing/EaseCurveMembers.h"
namespace e2d {

template class EaseCurve<EaseCircleActionIn, EaseCircleActionIn, tweenfunc::circEaseIn>;

} // namespace e2d
