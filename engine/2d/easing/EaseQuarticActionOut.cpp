/*
 * Instantiates EaseCurve for quartEaseOut, with the class as its own reverse.
 */
#include "2d/easing/EaseQuarticActionOut.h"

#include "2d/easing/EaseCurveMembers.h"
namespace e2d {

template class EaseCurve<EaseQuarticActionOut, EaseQuarticActionOut, tweenfunc::quartEaseOut>;

} // namespace e2d
