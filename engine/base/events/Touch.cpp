/*
 * Stores a touch's slot, force and position; the shorter overload reports both forces as zero.
 */
#include "base/events/Touch.h"

namespace e2d {

void Touch::setTouchInfo(int id, float x, float y)
{
    setTouchInfo(id, x, y, 0.0f, 0.0f);
}

void Touch::setTouchInfo(int id, float x, float y, float force, float maxForce)
{
    _id = id;
    _curForce = force;
    _maxForce = maxForce;
    moveTo(x, y, true);
}

} // namespace e2d
