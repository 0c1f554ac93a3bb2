/*
 * Instantiates EaseCurve for quadEaseOut, with the class as its own reverse.
 */
#include "2d/easing/EaseQuadraticActionOut.h"

#include "2d/easing/EaseCurveMembers.h"
namespace e2d {

template class EaseCurve<EaseQuadraticActionOut, EaseQuadraticActionOut, tweenfunc::quadEaseOut>;

} // namespace e2d
