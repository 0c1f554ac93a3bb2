#include "2d/easing/EaseBounceIn.h"

#include "2d/easing/EaseBounceOut.h"
#include "2d/easing/EaseCurveMembers.h"

namespace e2d {

template class EaseCurve<EaseBounceIn, EaseBounceOut, tweenfunc::bounceEaseIn>;

} // namespace e2d
