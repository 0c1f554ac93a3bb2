/*
 * Instantiates EaseCurve for quartEaseInOut, with the class as its own reverse.
 */
#include "2d/easing/EaseQuarticActionInOut.h"

#include "2d/easing/EaseCurveMembers.h"
namespace e2d {

template class EaseCurve<EaseQuarticActionInOut, EaseQuarticActionInOut, tweenfunc::quartEaseInOut>;

} // namespace e2d
