/*
 * Instantiates EaseCurve for expoEaseInOut, with the class as its own reverse.
 */
#include "2d/easing/EaseExponentialInOut.h"

#include "2d/easing/EaseCurveMembers.h"
namespace e2d {

template class EaseCurve<EaseExponentialInOut, EaseExponentialInOut, tweenfunc::expoEaseInOut>;

} // namespace e2d
