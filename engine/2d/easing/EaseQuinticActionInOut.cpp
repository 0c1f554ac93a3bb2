/*
 * Instantiates EaseCurve for quintEaseInOut, with the class as its own reverse.
 */
#include "2d/easing/EaseQuinticActionInOut.h"

#include "2d/easing/EaseCurveMembers.h"
namespace e2d {

template class EaseCurve<EaseQuinticActionInOut, EaseQuinticActionInOut, tweenfunc::quintEaseInOut>;

} // namespace e2d
