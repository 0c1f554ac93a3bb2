/*
 * Turns an end position into an offset at each start, so the inherited update works unchanged.
 */
#include "2d/motion/MoveTo.h"

#include "2d/core/Node.h"

#include <new>

namespace e2d {

MoveTo* MoveTo::create(float duration, const Vec2& position)
{
    return initialised(new (std::nothrow) MoveTo(), duration, position);
}

MoveTo* MoveTo::create(float duration, const Vec3& position)
{
    return initialised(new (std::nothrow) MoveTo(), duration, position);
}

void MoveTo::startWithTarget(Node* target)
{
    MoveBy::startWithTarget(target);
    if (target) {
        // With the end at x 100 and the node at 30, the delta is 70.
        _positionDelta = _argument - target->getPosition3D();
    }
}

} // namespace e2d
