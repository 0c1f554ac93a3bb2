#include "2d/motion/FadeOut.h"

#include "2d/motion/FadeIn.h"
#include "2d/motion/LinkedFadeMembers.h"

namespace e2d {

template class LinkedFade<FadeOut, FadeIn, 0>;

} // namespace e2d
