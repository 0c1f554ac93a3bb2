/*
 * Gives fonts a content scale that is positive, so callers can divide by it.
 */
#include "2d/text/Font.h"

#include "2d/core/Director.h"

namespace e2d {

float Font::contentScaleFactor()
{
    if (!Director::hasInstance())
        return 1.0f;
    const float factor = Director::getInstance()->getContentScaleFactor();
    return factor > 0 ? factor : 1.0f;
}

} // namespace e2d
