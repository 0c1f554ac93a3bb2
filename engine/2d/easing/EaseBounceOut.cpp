#include "2d/easing/EaseBounceOut.h"

#include "2d/easing/EaseBounceIn.h"
#include "2d/easing/EaseCurveMembers.h"

namespace e2d {

template class EaseCurve<EaseBounceOut, EaseBounceIn, tweenfunc::bounceEaseOut>;

} // namespace e2d
