/*
 * Explicitly instantiates EaseCurve for EaseBounceInOut, with bounceEaseInOut as the curve.
 */
#include "2d/easing/EaseBounceInOut.h"

#include "2d/easing/EaseCurveMembers.h"
namespace e2d {

template class EaseCurve<EaseBounceInOut, EaseBounceInOut, tweenfunc::bounceEaseInOut>;

} // namespace e2d
