#include "2d/easing/EaseExponentialOut.h"

#include "2d/easing/EaseCurveMembers.h"
#include "2d/easing/EaseExponentialIn.h"

namespace e2d {

template class EaseCurve<EaseExponentialOut, EaseExponentialIn, tweenfunc::expoEaseOut>;

} // namespace e2d
