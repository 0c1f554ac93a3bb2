/*
 * Instantiates EaseCurve for quadEaseInOut, with the class as its own reverse.
 */
#include "2d/easing/EaseQuadraticActionInOut.h"

#include "2d/easing/EaseCurveMembers.h"
namespace e2d {

template class EaseCurve<EaseQuadraticActionInOut, EaseQuadraticActionInOut, tweenfunc::quadEaseInOut>;

} // namespace e2d
