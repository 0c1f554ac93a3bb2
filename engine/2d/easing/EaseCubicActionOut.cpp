/*
 * Instantiates EaseCurve for cubicEaseOut, with the class as its own reverse.
 */
#include "2d/easing/EaseCubicActionOut.h"

#include "2d/easing/EaseCurveMembers.h"
namespace e2d {

template class EaseCurve<EaseCubicActionOut, EaseCubicActionOut, tweenfunc::cubicEaseOut>;

} // namespace e2d
