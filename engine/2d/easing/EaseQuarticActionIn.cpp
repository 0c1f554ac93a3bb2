/*
 * Instantiates EaseCurve for quartEaseIn, with the class as its own reverse.
 */
#include "2d/easing/EaseQuarticActionIn.h"

#include "2d/easing/EaseCurveMembers.h"
namespace e2d {

template class EaseCurve<EaseQuarticActionIn, EaseQuarticActionIn, tweenfunc::quartEaseIn>;

} // namespace e2d
