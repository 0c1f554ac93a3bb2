#include "2d/motion/JumpTo.h"

#include "2d/core/Node.h"
#include "base/Log.h"

namespace e2d {

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps)
{
    auto* action = new JumpTo();
    if (!action->initWithDuration(duration, position, height, jumps)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool JumpTo::initWithDuration(float duration, const Vec2& position, float height, int jumps)
{
    if (jumps < 0) {
        log("JumpTo::initWithDuration error:Number of jumps must be >= 0");
        return false;
    }
    if (!ActionInterval::initWithDuration(duration)) {
        return false;
    }
    _endPosition = position;
    _height = height;
    _jumps = jumps;
    return true;
}

JumpTo* JumpTo::clone() const
{
    return create(_duration, _endPosition, _height, _jumps);
}

JumpTo* JumpTo::reverse() const
{
    return nullptr;
}

void JumpTo::startWithTarget(Node* target)
{
    JumpBy::startWithTarget(target);
    _delta = Vec2(_endPosition.x - _startPosition.x, _endPosition.y - _startPosition.y);
}

} // namespace e2d
