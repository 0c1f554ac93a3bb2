#pragma once
// Cuts a simple polygon (no self-intersections, no holes, either winding)
// into triangles by ear clipping. Collinear runs are clipped without
// emitting zero-area triangles. Any thread; no shared state.

#include "math/Vec2.h"

#include <vector>

namespace e2d {

class PolygonTriangulator {
public:
    // Appends three indices into `polygon` per triangle, counter-clockwise.
    // False (with `triangles` left empty) for fewer than 3 points or a
    // polygon that cannot be cut, such as one that crosses itself.
    static bool triangulate(const std::vector<Vec2>& polygon, std::vector<unsigned>& triangles);
};

} // namespace e2d
