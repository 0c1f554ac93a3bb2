/*
 * Records a pointer's start, previous and current points in view coordinates and converts them to
 * GL coordinates on each request.
 */
#include "base/events/PointerTrail.h"

#include "base/DirectorSeam.h"

namespace e2d {

void PointerTrail::moveTo(float x, float y, bool firstMoveHasNoDelta)
{
    // Must come before _point is overwritten: moving from (10, 20) to (13, 24) leaves (10, 20) as
    // the previous point.
    _prevPoint = _point;
    _point.x = x;
    _point.y = y;
    if (!_startPointCaptured) {
        _startPoint = _point;
        _startPointCaptured = true;
        if (firstMoveHasNoDelta)
            _prevPoint = _point;
    }
}

Vec2 PointerTrail::getLocation() const
{
    return DirectorSeam::toGL(_point);
}

Vec2 PointerTrail::getPreviousLocation() const
{
    return DirectorSeam::toGL(_prevPoint);
}

Vec2 PointerTrail::getStartLocation() const
{
    return DirectorSeam::toGL(_startPoint);
}

Vec2 PointerTrail::getDelta() const
{
    return getLocation() - getPreviousLocation();
}

} // namespace e2d
