#include "2d/easing/EaseSineIn.h"

#include "2d/easing/EaseCurveMembers.h"
#include "2d/easing/EaseSineOut.h"

namespace e2d {

template class EaseCurve<EaseSineIn, EaseSineOut, tweenfunc::sineEaseIn>;

} // namespace e2d
