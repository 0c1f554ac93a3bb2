#include "2d/motion/CardinalSplineTo.h"

#include "2d/core/Node.h"
#include "base/Log.h"
#include "math/TruncatedInt.h"

#include <cmath>
#include <new>

namespace e2d {

Vec2 ccCardinalSplineAt(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float tension, float t)
{
    const float t2 = t * t;
    const float t3 = t2 * t;
    const float s = (1.0f - tension) / 2.0f;

    const float b1 = s * ((-t3 + (2.0f * t2)) - t);
    const float b2 = s * (-t3 + t2) + (2.0f * t3 - 3.0f * t2 + 1.0f);
    const float b3 = s * (t3 - 2.0f * t2 + t) + (-2.0f * t3 + 3.0f * t2);
    const float b4 = s * (t3 - t2);

    const float x = p0.x * b1 + p1.x * b2 + p2.x * b3 + p3.x * b4;
    const float y = p0.y * b1 + p1.y * b2 + p2.y * b3 + p3.y * b4;
    return Vec2(x, y);
}

void CardinalSplineTo::logUntargetedPosition(const char* className, const Vec2& position)
{
    log("%s::updatePosition: (%g, %g) refused: the action has no target (it is not running)", className,
        static_cast<double>(position.x), static_cast<double>(position.y));
}

CardinalSplineTo* CardinalSplineTo::create(float duration, PointArray* points, float tension)
{
    return initialised(new (std::nothrow) CardinalSplineTo(), duration, points, tension);
}

bool CardinalSplineTo::initWithDuration(float duration, PointArray* points, float tension)
{
    if (!points || points->count() < 2) {
        log("CardinalSplineTo::initWithDuration error: a spline needs at least 2 control points, got %d",
            points ? static_cast<int>(points->count()) : 0);
        return false;
    }
    if (!ActionInterval::initWithDuration(duration)) {
        return false;
    }
    setPoints(points);
    _tension = tension;
    return true;
}

void CardinalSplineTo::setPoints(PointArray* points)
{
    // Start, update, clone and reverse all read the points.
    if (!points) {
        log("CardinalSplineTo::setPoints: a null point array refused; the path keeps its %d points",
            _points ? static_cast<int>(_points->count()) : 0);
        return;
    }
    points->retain();
    if (_points) {
        _points->release();
    }
    _points = points;
}

CardinalSplineTo::~CardinalSplineTo()
{
    if (_points) {
        _points->release();
    }
}

CardinalSplineTo* CardinalSplineTo::clone() const
{
    return create(_duration, _points->clone(), _tension);
}

CardinalSplineTo* CardinalSplineTo::reverse() const
{
    return create(_duration, _points->reverse(), _tension);
}

void CardinalSplineTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _deltaT = 1.0f / static_cast<float>(static_cast<long>(_points->count()) - 1);
    if (target) {
        _previousPosition = target->getPosition();
    }
    _accumulatedDiff = Vec2();
}

void CardinalSplineTo::update(float time)
{
    // A time that is no number (a script's, or an ease's of bad parameters)
    // names no place on the path: the node stays where it is.
    if (!_target || std::isnan(time)) {
        return;
    }
    const long last = static_cast<long>(_points->count()) - 1;
    long segment = 0;
    float localTime = 0.0f;
    if (time == 1.0f) {
        segment = last;
        localTime = 1.0f;
    } else {
        // From segment -2 down and from one past the last up, all four points
        // a segment reads are the same end point, so the node is on it.
        // Far-off times are held at the start of such a segment: the index
        // stays in range and rounding does not move the node off the point.
        segment = truncatedInt<long>(time / _deltaT);
        if (segment < -2 || segment > last + 1) {
            segment = segment < 0 ? -2 : last + 1;
        } else {
            localTime = (time - _deltaT * static_cast<float>(segment)) / _deltaT;
        }
    }

    const Vec2 pp0 = _points->getControlPointAtIndex(segment - 1);
    const Vec2 pp1 = _points->getControlPointAtIndex(segment);
    const Vec2 pp2 = _points->getControlPointAtIndex(segment + 1);
    const Vec2 pp3 = _points->getControlPointAtIndex(segment + 2);
    Vec2 newPosition = ccCardinalSplineAt(pp0, pp1, pp2, pp3, _tension, localTime);

    const Vec2 diff = _target->getPosition() - _previousPosition;
    if (diff.x != 0.0f || diff.y != 0.0f) {
        _accumulatedDiff += diff;
        newPosition += _accumulatedDiff;
    }
    updatePosition(newPosition);
}

void CardinalSplineTo::updatePosition(const Vec2& newPosition)
{
    if (!_target) {
        logUntargetedPosition("CardinalSplineTo", newPosition);
        return;
    }
    _target->setPosition(newPosition);
    _previousPosition = newPosition;
}

} // namespace e2d
