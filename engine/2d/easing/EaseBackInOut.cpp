/*
 * Explicitly instantiates EaseCurve for EaseBackInOut, emitting its members in this unit.
 */
#include "2d/easing/EaseBackInOut.h"

#include "2d/easing/EaseCurveMembers.h"
namespace e2d {

template class EaseCurve<EaseBackInOut, EaseBackInOut, tweenfunc::backEaseInOut>;

} // namespace e2d
