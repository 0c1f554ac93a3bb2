#include "base/events/EventMouse.h"

#include "base/DirectorSeam.h"

namespace e2d {

void EventMouse::setCursorPosition(float x, float y)
{
    _x = x;
    _y = y;
    _prevPoint = _point;
    _point.x = x;
    _point.y = y;
    if (!_startPointCaptured) {
        _startPoint = _point;
        _startPointCaptured = true;
    }
}

Vec2 EventMouse::getLocation() const
{
    return DirectorSeam::toGL(_point);
}

Vec2 EventMouse::getPreviousLocation() const
{
    return DirectorSeam::toGL(_prevPoint);
}

Vec2 EventMouse::getStartLocation() const
{
    return DirectorSeam::toGL(_startPoint);
}

Vec2 EventMouse::getDelta() const
{
    return getLocation() - getPreviousLocation();
}

} // namespace e2d
