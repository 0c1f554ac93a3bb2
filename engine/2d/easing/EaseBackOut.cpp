#include "2d/easing/EaseBackOut.h"

#include "2d/easing/EaseBackIn.h"
#include "2d/easing/EaseCurveMembers.h"

namespace e2d {

template class EaseCurve<EaseBackOut, EaseBackIn, tweenfunc::backEaseOut>;

} // namespace e2d
