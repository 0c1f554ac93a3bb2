/*
 * Defines reverse here because it needs EaseExponentialIn as a complete type.
 */
#include "2d/easing/EaseExponentialOut.h"

#include "2d/easing/EaseExponentialIn.h"

namespace e2d {

ActionEase* EaseExponentialOut::reverse() const
{
    return innerReverse<EaseExponentialIn>();
}

} // namespace e2d
