/*
 * Instantiates EaseCurve for quintEaseIn, with the class as its own reverse.
 */
#include "2d/easing/EaseQuinticActionIn.h"

#include "2d/easing/EaseCurveMembers.h"
namespace e2d {

template class EaseCurve<EaseQuinticActionIn, EaseQuinticActionIn, tweenfunc::quintEaseIn>;

} // namespace e2d
