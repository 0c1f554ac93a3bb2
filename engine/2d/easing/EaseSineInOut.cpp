/*
 * Instantiates EaseCurve for sineEaseInOut, with the class as its own reverse.
 */
#include "2d/easing/EaseSineInOut.h"

#include "2d/easing/EaseCurveMembers.h"
namespace e2d {

template class EaseCurve<EaseSineInOut, EaseSineInOut, tweenfunc::sineEaseInOut>;

} // namespace e2d
