/*
 * Defines reverse here because it needs EaseSineOut as a complete type.
 */
#include "2d/easing/EaseSineIn.h"

#include "2d/easing/EaseSineOut.h"

namespace e2d {

ActionEase* EaseSineIn::reverse() const
{
    return innerReverse<EaseSineOut>();
}

} // namespace e2d
