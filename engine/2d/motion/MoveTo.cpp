#include "2d/motion/MoveTo.h"

#include "2d/core/Node.h"

namespace e2d {

MoveTo* MoveTo::create(float duration, const Vec2& position)
{
    return create(duration, Vec3(position.x, position.y, 0.0f));
}

MoveTo* MoveTo::create(float duration, const Vec3& position)
{
    auto* action = new MoveTo();
    action->initWithDuration(duration, position);
    action->autorelease();
    return action;
}

bool MoveTo::initWithDuration(float duration, const Vec2& position)
{
    return initWithDuration(duration, Vec3(position.x, position.y, 0.0f));
}

bool MoveTo::initWithDuration(float duration, const Vec3& position)
{
    if (!ActionInterval::initWithDuration(duration)) {
        return false;
    }
    _endPosition = position;
    return true;
}

MoveTo* MoveTo::clone() const
{
    return create(_duration, _endPosition);
}

MoveTo* MoveTo::reverse() const
{
    return nullptr;
}

void MoveTo::startWithTarget(Node* target)
{
    MoveBy::startWithTarget(target);
    if (target) {
        _positionDelta = _endPosition - target->getPosition3D();
    }
}

} // namespace e2d
