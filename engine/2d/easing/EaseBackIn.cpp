/*
 * Defines reverse here, where EaseBackOut is complete; the headers need not include each other.
 */
#include "2d/easing/EaseBackIn.h"

#include "2d/easing/EaseBackOut.h"

namespace e2d {

ActionEase* EaseBackIn::reverse() const
{
    return innerReverse<EaseBackOut>();
}

} // namespace e2d
