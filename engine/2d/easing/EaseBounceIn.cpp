/*
 * Defines reverse here, where EaseBounceOut is complete; its header is not needed by
 * EaseBounceIn.h.
 */
#include "2d/easing/EaseBounceIn.h"

#include "2d/easing/EaseBounceOut.h"

namespace e2d {

ActionEase* EaseBounceIn::reverse() const
{
    return innerReverse<EaseBounceOut>();
}

} // namespace e2d
