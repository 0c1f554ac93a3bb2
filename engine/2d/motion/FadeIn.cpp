#include "2d/motion/FadeIn.h"

#include "2d/motion/FadeOut.h"
#include "2d/motion/LinkedFadeMembers.h"

namespace e2d {

template class LinkedFade<FadeIn, FadeOut, 255>;

} // namespace e2d
