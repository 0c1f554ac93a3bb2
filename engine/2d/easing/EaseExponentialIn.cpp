/*
 * Defines reverse here because it needs EaseExponentialOut as a complete type.
 */
#include "2d/easing/EaseExponentialIn.h"

#include "2d/easing/EaseExponentialOut.h"

namespace e2d {

ActionEase* EaseExponentialIn::reverse() const
{
    return innerReverse<EaseExponentialOut>();
}

} // namespace e2d
