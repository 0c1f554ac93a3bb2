/*
 * Instantiates EaseCurve for quadEaseIn, with the class as its own reverse.
 */
#include "2d/easing/EaseQuadraticActionIn.h"

#include "2d/easing/EaseCurveMembers.h"
namespace e2d {

template class EaseCurve<EaseQuadraticActionIn, EaseQuadraticActionIn, tweenfunc::quadEaseIn>;

} // namespace e2d
