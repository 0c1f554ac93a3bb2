#include "base/events/Touch.h"

#include "base/DirectorSeam.h"

namespace e2d {

void Touch::setTouchInfo(int id, float x, float y)
{
    setTouchInfo(id, x, y, 0.0f, 0.0f);
}

void Touch::setTouchInfo(int id, float x, float y, float force, float maxForce)
{
    _id = id;
    _prevPoint = _point;
    _point.x = x;
    _point.y = y;
    _curForce = force;
    _maxForce = maxForce;
    if (!_startPointCaptured) {
        _startPoint = _point;
        _startPointCaptured = true;
        _prevPoint = _point;
    }
}

Vec2 Touch::getLocation() const
{
    return DirectorSeam::toGL(_point);
}

Vec2 Touch::getPreviousLocation() const
{
    return DirectorSeam::toGL(_prevPoint);
}

Vec2 Touch::getStartLocation() const
{
    return DirectorSeam::toGL(_startPoint);
}

Vec2 Touch::getDelta() const
{
    return getLocation() - getPreviousLocation();
}

} // namespace e2d
