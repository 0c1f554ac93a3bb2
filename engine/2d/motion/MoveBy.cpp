/*
 * Interpolates a node's 3D position linearly from the start recorded by startWithTarget. Each
 * update first adds to that start whatever moved the node since the last write, then remembers its
 * own write for the next comparison. The 2D overloads go through the 3D ones with z 0.
 */
#include "2d/motion/MoveBy.h"

#include "2d/core/Node.h"

#include <new>

namespace e2d {

MoveBy* MoveBy::create(float duration, const Vec2& deltaPosition)
{
    return create(duration, Vec3(deltaPosition.x, deltaPosition.y, 0.0f));
}

MoveBy* MoveBy::create(float duration, const Vec3& deltaPosition)
{
    return initialised(new (std::nothrow) MoveBy(), duration, deltaPosition);
}

bool MoveBy::initWithDuration(float duration, const Vec2& deltaPosition)
{
    return initWithDuration(duration, Vec3(deltaPosition.x, deltaPosition.y, 0.0f));
}

bool MoveBy::initWithDuration(float duration, const Vec3& deltaPosition)
{
    if (!ActionInterval::initWithDuration(duration)) {
        return false;
    }
    _argument = _positionDelta = deltaPosition;
    return true;
}

MoveBy* MoveBy::clone() const
{
    return create(_duration, _positionDelta);
}

MoveBy* MoveBy::reverse() const
{
    return create(_duration, -_positionDelta);
}

void MoveBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (target) {
        _previousPosition = _startPosition = target->getPosition3D();
    }
}

void MoveBy::update(float time)
{
    if (!_target) {
        return;
    }
    const Vec3 current = _target->getPosition3D();
    // If the last write was x 10 and the node now stands at 13, the start moves by 3 and later
    // positions move with it.
    _startPosition += current - _previousPosition;
    const Vec3 next = _startPosition + _positionDelta * time;
    _target->setPosition3D(next);
    _previousPosition = next;
}

} // namespace e2d
