/*
 * Supplies the end value 255 and FadeOut as the opposite; fading and linking happen in the base
 * classes.
 */
#include "2d/motion/FadeIn.h"

#include "2d/motion/FadeOut.h"

#include <new>

namespace e2d {

FadeIn* FadeIn::create(float duration)
{
    return initialised(new (std::nothrow) FadeIn(), duration, std::uint8_t{255});
}

FadeTo* FadeIn::reverse() const
{
    return linkedReverse(FadeOut::create(_duration));
}

} // namespace e2d
