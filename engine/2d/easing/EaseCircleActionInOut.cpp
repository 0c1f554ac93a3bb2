/*
 * Explicitly instantiates EaseCurve for EaseCircleActionInOut, with circEaseInOut as the curve.
 */
#include "2d/easing/EaseCircleActionInOut.h"

#include "2d/easing/EaseCurveMembers.h"
namespace e2d {

template class EaseCurve<EaseCircleActionInOut, EaseCircleActionInOut, tweenfunc::circEaseInOut>;

} // namespace e2d
