#pragma once
// Curves sampled into polylines of segments + 1 points (the last point is
// the curve's end exactly), for the retained and the immediate drawers.
// Callers bound the segment count.

#include "math/Vec2.h"

#include <vector>

namespace e2d {

class PointArray;

namespace curves {

std::vector<Vec2> quadBezier(const Vec2& origin, const Vec2& control, const Vec2& destination, unsigned int segments);
std::vector<Vec2> cubicBezier(const Vec2& origin, const Vec2& control1, const Vec2& control2, const Vec2& destination,
                              unsigned int segments);
// The control points must not be empty.
std::vector<Vec2> cardinalSpline(PointArray& config, float tension, unsigned int segments);

} // namespace curves
} // namespace e2d
