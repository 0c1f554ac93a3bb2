/*
 * Explicitly instantiates EaseCurve for EaseCubicActionInOut, with cubicEaseInOut as the curve.
 */
#include "2d/easing/EaseCubicActionInOut.h"

#include "2d/easing/EaseCurveMembers.h"
namespace e2d {

template class EaseCurve<EaseCubicActionInOut, EaseCubicActionInOut, tweenfunc::cubicEaseInOut>;

} // namespace e2d
