/*
 * Supplies the end value 0 and FadeIn as the opposite; fading and linking happen in the base
 * classes.
 */
#include "2d/motion/FadeOut.h"

#include "2d/motion/FadeIn.h"

#include <new>

namespace e2d {

FadeOut* FadeOut::create(float duration)
{
    return initialised(new (std::nothrow) FadeOut(), duration, std::uint8_t{0});
}

FadeTo* FadeOut::reverse() const
{
    return linkedReverse(FadeIn::create(_duration));
}

} // namespace e2d
