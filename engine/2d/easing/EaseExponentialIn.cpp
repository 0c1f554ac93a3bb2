#include "2d/easing/EaseExponentialIn.h"

#include "2d/easing/EaseCurveMembers.h"
#include "2d/easing/EaseExponentialOut.h"

namespace e2d {

template class EaseCurve<EaseExponentialIn, EaseExponentialOut, tweenfunc::expoEaseIn>;

} // namespace e2d
