#pragma once

#include "math/Vec2.h"

namespace e2d {

// Turns points[0 .. offset + count - 1] into a triangle strip two vertices
// per point, stroke wide: writes vertices[2i] and vertices[2i + 1] for i from
// offset to offset + count - 1 (vertices holds 2·(offset + count) entries).
// Nothing is written for fewer than two points in total.
void vertexLineToPolygon(const Vec2* points, float stroke, Vec2* vertices, unsigned int offset, unsigned int count);

// Where line CD crosses line AB, as a fraction T of AB's length from A.
// False for a degenerate or a parallel line.
bool vertexLineIntersect(float Ax, float Ay, float Bx, float By, float Cx, float Cy, float Dx, float Dy, float* T);

} // namespace e2d
