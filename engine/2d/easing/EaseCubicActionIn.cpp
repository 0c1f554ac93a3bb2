/*
 * Explicitly instantiates EaseCurve for EaseCubicActionIn, with cubicEaseIn as the curve.
 */
#include "2d/easing/EaseCubicActionIn.h"

#include "2d/easing/EaseCurveMembers.h"
namespace e2d {

template class EaseCurve<EaseCubicActionIn, EaseCubicActionIn, tweenfunc::cubicEaseIn>;

} // namespace e2d
