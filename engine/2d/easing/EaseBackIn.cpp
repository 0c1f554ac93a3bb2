#include "2d/easing/EaseBackIn.h"

#include "2d/easing/EaseBackOut.h"
#include "2d/easing/EaseCurveMembers.h"

namespace e2d {

template class EaseCurve<EaseBackIn, EaseBackOut, tweenfunc::backEaseIn>;

} // namespace e2d
