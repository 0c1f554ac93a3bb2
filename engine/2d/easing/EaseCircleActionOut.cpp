/*
 * Explicitly instantiates EaseCurve for EaseCircleActionOut, with circEaseOut as the curve.
 */
#include "2d/easing/EaseCircleActionOut.h"

#include "2d/easing/EaseCurveMembers.h"
namespace e2d {

template class EaseCurve<EaseCircleActionOut, EaseCircleActionOut, tweenfunc::circEaseOut>;

} // namespace e2d
