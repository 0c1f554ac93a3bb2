#include "2d/easing/EaseSineOut.h"

#include "2d/easing/EaseCurveMembers.h"
#include "2d/easing/EaseSineIn.h"

namespace e2d {

template class EaseCurve<EaseSineOut, EaseSineIn, tweenfunc::sineEaseOut>;

} // namespace e2d
