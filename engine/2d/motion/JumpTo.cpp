/*
 * Reuses the relative jump by turning the end position into an offset at each start.
 */
#include "2d/motion/JumpTo.h"

#include <new>

namespace e2d {

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps)
{
    return initialised(new (std::nothrow) JumpTo(), duration, position, height, jumps);
}

bool JumpTo::initWithDuration(float duration, const Vec2& position, float height, int jumps)
{
    return initJump(duration, position, height, jumps, "JumpTo::initWithDuration error:Number of jumps must be >= 0");
}

void JumpTo::startWithTarget(Node* target)
{
    // This records _startPosition, which the next line needs: from (10, 0) to (50, 20) the offset
    // is (40, 20).
    JumpBy::startWithTarget(target);
    _delta = Vec2(_argument.x - _startPosition.x, _argument.y - _startPosition.y);
}

} // namespace e2d
