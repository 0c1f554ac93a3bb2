/*
 * Stores the cursor position and advances the pointer trail with it.
 */
#include "base/events/EventMouse.h"

namespace e2d {

void EventMouse::setCursorPosition(float x, float y)
{
    _x = x;
    _y = y;
    moveTo(x, y, false);
}

} // namespace e2d
