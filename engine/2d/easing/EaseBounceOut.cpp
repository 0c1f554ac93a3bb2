/*
 * Defines reverse here because innerReverse calls EaseBounceIn::create, which needs the full
 * class.
 */
#include "2d/easing/EaseBounceOut.h"

#include "2d/easing/EaseBounceIn.h"

namespace e2d {

ActionEase* EaseBounceOut::reverse() const
{
    return innerReverse<EaseBounceIn>();
}

} // namespace e2d
