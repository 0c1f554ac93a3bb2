/*
 * Keeps control points in a vector whose edits and reads tolerate indexes outside it. Spline code
 * relies on the clamped read for the neighbours before the first point and after the last.
 * Reversed and cloned arrays hold separate copies and come back autoreleased, so a caller has to
 * retain one to keep it.
 */
#include "2d/motion/PointArray.h"

#include <algorithm>
#include <new>
#include <utility>

namespace e2d {

PointArray* PointArray::create(std::size_t capacity)
{
    auto* points = new (std::nothrow) PointArray();
    if (!points) {
        return nullptr;
    }
    points->initWithCapacity(capacity);
    points->autorelease();
    return points;
}

bool PointArray::initWithCapacity(std::size_t capacity)
{
    _points.reserve(capacity);
    return true;
}

void PointArray::addControlPoint(const Vec2& point)
{
    _points.push_back(point);
}

void PointArray::insertControlPoint(const Vec2& point, std::size_t index)
{
    _points.insert(_points.begin() + static_cast<std::ptrdiff_t>(std::min(index, _points.size())), point);
}

void PointArray::replaceControlPoint(const Vec2& point, std::size_t index)
{
    // An index past the end changes nothing and is not reported.
    if (index < _points.size()) {
        _points[index] = point;
    }
}

void PointArray::removeControlPointAtIndex(std::size_t index)
{
    if (index < _points.size()) {
        _points.erase(_points.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

Vec2 PointArray::getControlPointAtIndex(long index) const
{
    // Without this, last would be -1 and the clamp would give an index outside the vector.
    if (_points.empty()) {
        return Vec2();
    }
    const long last = static_cast<long>(_points.size()) - 1;
    // With 3 points, index -1 reads point 0 and index 4 reads point 2.
    index = std::min(last, std::max(0L, index));
    return _points[static_cast<std::size_t>(index)];
}

void PointArray::setControlPoints(std::vector<Vec2> points)
{
    _points = std::move(points);
}

PointArray* PointArray::reverse() const
{
    PointArray* reversed = create(_points.size());
    if (reversed) {
        reversed->_points.assign(_points.rbegin(), _points.rend());
    }
    return reversed;
}

PointArray* PointArray::clone() const
{
    PointArray* copy = create(10);
    if (copy) {
        copy->_points = _points;
    }
    return copy;
}

} // namespace e2d
