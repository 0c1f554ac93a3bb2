/*
 * Runs the path of CardinalSplineTo as offsets from where the target stood at the start.
 * startWithTarget records that position and updatePosition adds it to each point it is given.
 * reverse() builds a new path from the steps between the points.
 */
#include "2d/motion/CardinalSplineBy.h"

#include "2d/core/Node.h"

#include <new>

namespace e2d {

CardinalSplineBy* CardinalSplineBy::create(float duration, PointArray* points, float tension)
{
    return initialised(new (std::nothrow) CardinalSplineBy(), duration, points, tension);
}

CardinalSplineBy* CardinalSplineBy::clone() const
{
    // The new action gets its own copy of the points.
    return create(_duration, _points->clone(), _tension);
}

PointArray* CardinalSplineBy::reversedRelativePath(const PointArray* points)
{
    // Works on a copy, since the points are overwritten in place below.
    PointArray* copy = points->clone();
    const std::size_t count = copy->count();

    // Absolute points to the steps between them (the first stays).
    Vec2 previous = copy->getControlPointAtIndex(0);
    for (std::size_t i = 1; i < count; ++i) {
        const Vec2 current = copy->getControlPointAtIndex(static_cast<long>(i));
        copy->replaceControlPoint(current - previous, i);
        // Keeps the original point, as entry i now holds a step.
        previous = current;
    }

    PointArray* reversed = copy->reverse();

    // Reversing put the unchanged first point last; it moves to the front, negated. Points 0, 10,
    // 30 become steps 0, 10, 20, then 0, 20, 10 here, and end as 0, -20, -30.
    Vec2 running = reversed->getControlPointAtIndex(static_cast<long>(count) - 1);
    reversed->removeControlPointAtIndex(count - 1);
    running = -running;
    reversed->insertControlPoint(running, 0);

    // The steps, walked backwards, back to points.
    for (std::size_t i = 1; i < count; ++i) {
        const Vec2 step = reversed->getControlPointAtIndex(static_cast<long>(i));
        running = running - step;
        reversed->replaceControlPoint(running, i);
    }
    return reversed;
}

CardinalSplineBy* CardinalSplineBy::reverse() const
{
    return create(_duration, reversedRelativePath(_points), _tension);
}

void CardinalSplineBy::startWithTarget(Node* target)
{
    CardinalSplineTo::startWithTarget(target);
    if (target) {
        _startPosition = target->getPosition();
    }
}

void CardinalSplineBy::updatePosition(const Vec2& newPosition)
{
    if (!_target) {
        logUntargetedPosition("CardinalSplineBy", newPosition);
        return;
    }
    const Vec2 position = newPosition + _startPosition;
    _target->setPosition(position);
    _previousPosition = position;
}

} // namespace e2d
