#pragma once
// The control points of a spline, stored by value in path order.

#include "base/Clonable.h"
#include "base/Ref.h"
#include "math/Vec2.h"

#include <cstddef>
#include <vector>

namespace e2d {

class PointArray : public Ref, public Clonable {
public:
    static PointArray* create(std::size_t capacity);
    bool initWithCapacity(std::size_t capacity);

    void addControlPoint(const Vec2& point);
    // Inserts before `index` (appends past the end).
    void insertControlPoint(const Vec2& point, std::size_t index);
    void replaceControlPoint(const Vec2& point, std::size_t index);
    void removeControlPointAtIndex(std::size_t index);
    // The index is clamped into the array, so the ends repeat; (0, 0) for an
    // empty array.
    Vec2 getControlPointAtIndex(long index) const;
    std::size_t count() const { return _points.size(); }
    const std::vector<Vec2>& getControlPoints() const { return _points; }
    void setControlPoints(std::vector<Vec2> points);

    // A new array with the points in the opposite order.
    PointArray* reverse() const;
    PointArray* clone() const override;

private:
    PointArray() = default;

    std::vector<Vec2> _points;
};

} // namespace e2d
