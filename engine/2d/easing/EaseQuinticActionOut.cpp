/*
 * Instantiates EaseCurve for quintEaseOut, with the class as its own reverse.
 */
#include "2d/easing/EaseQuinticActionOut.h"

#include "2d/easing/EaseCurveMembers.h"
namespace e2d {

template class EaseCurve<EaseQuinticActionOut, EaseQuinticActionOut, tweenfunc::quintEaseOut>;

} // namespace e2d
