/*
 * Defines reverse here because it needs EaseSineIn as a complete type.
 */
#include "2d/easing/EaseSineOut.h"

#include "2d/easing/EaseSineIn.h"

namespace e2d {

ActionEase* EaseSineOut::reverse() const
{
    return innerReverse<EaseSineIn>();
}

} // namespace e2d
