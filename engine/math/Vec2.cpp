/*
 * Implements the Vec2 operations that need roots or trigonometry, and the crossing of two infinite
 * lines.
 */
#include "math/Vec2.h"

#include "math/UnitScale.h"

#include <cfloat>
#include <cmath>

namespace e2d {

const Vec2 Vec2::ZERO(0.0f, 0.0f);

float Vec2::length() const
{
    return std::sqrt(x * x + y * y);
}

float Vec2::distance(const Vec2& v) const
{
    return (v - *this).length();
}

void Vec2::normalize()
{
    const float n = unitScale(x * x + y * y, 2e-37f);
    x *= n;
    y *= n;
}

Vec2 Vec2::getNormalized() const
{
    Vec2 v(*this);
    v.normalize();
    return v;
}

bool Vec2::equals(const Vec2& v) const
{
    return std::fabs(x - v.x) < FLT_EPSILON && std::fabs(y - v.y) < FLT_EPSILON;
}

Vec2 Vec2::rotateByAngle(const Vec2& pivot, float angle) const
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // Rotates the offset from the pivot: (2, 1) about (1, 1) by 90 degrees turns offset (1, 0)
    // into (0, 1), giving (1, 2).
    const float dx = x - pivot.x;
    const float dy = y - pivot.y;
    return Vec2(pivot.x + c * dx - s * dy, pivot.y + s * dx + c * dy);
}

bool Vec2::isLineIntersect(const Vec2& A, const Vec2& B, const Vec2& C, const Vec2& D, float* S, float* T)
{
    if (A == B || C == D)
        return false;
    // Cross product of the two directions: zero means parallel, and both divisions below need it
    // nonzero.
    const float denom = (B.x - A.x) * (D.y - C.y) - (D.x - C.x) * (B.y - A.y);
    if (denom == 0.0f)
        return false;
    // For A(0,0), B(4,0), C(1,-1), D(1,1) denom is 8, S = 2/8 and T = 4/8, meeting at (1, 0).
    if (S)
        *S = ((D.x - C.x) * (A.y - C.y) - (A.x - C.x) * (D.y - C.y)) / denom;
    if (T)
        *T = ((A.y - C.y) * (B.x - A.x) - (A.x - C.x) * (B.y - A.y)) / denom;
    return true;
}

} // namespace e2d
