/*
 * Defines reverse here because innerReverse calls EaseBackIn::create, which needs the full class.
 */
#include "2d/easing/EaseBackOut.h"

#include "2d/easing/EaseBackIn.h"

namespace e2d {

ActionEase* EaseBackOut::reverse() const
{
    return innerReverse<EaseBackIn>();
}

} // namespace e2d
