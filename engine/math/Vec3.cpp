/*
 * Implements colour unpacking, cross product, length and normalising for Vec3.
 */
#include "math/Vec3.h"

#include "math/MathUtil.h"
#include "math/UnitScale.h"

#include <cmath>

namespace e2d {

const Vec3 Vec3::ZERO(0.0f, 0.0f, 0.0f);

Vec3 Vec3::fromColor(unsigned int color)
{
    // Bits above the low 24 are ignored: 0xFF8000 gives (1, 128/255, 0).
    return Vec3(static_cast<float>((color >> 16) & 0xFF) / 255.0f, static_cast<float>((color >> 8) & 0xFF) / 255.0f,
                static_cast<float>(color & 0xFF) / 255.0f);
}

void Vec3::cross(const Vec3& v)
{
    // Operand and destination are the same object, which the three-argument form allows.
    cross(*this, v, this);
}

void Vec3::cross(const Vec3& a, const Vec3& b, Vec3* dst)
{
    // Only the address of x is passed, so x, y and z must stay consecutive floats.
    MathUtil::crossVec3(&a.x, &b.x, &dst->x);
}

float Vec3::length() const
{
    return std::sqrt(x * x + y * y + z * z);
}

void Vec3::normalize()
{
    const float n = unitScale(x * x + y * y + z * z, 2e-37f);
    x *= n;
    y *= n;
    z *= n;
}

Vec3 Vec3::getNormalized() const
{
    Vec3 v(*this);
    v.normalize();
    return v;
}

void Vec3::subtract(const Vec3& a, const Vec3& b, Vec3* dst)
{
    dst->x = a.x - b.x;
    dst->y = a.y - b.y;
    dst->z = a.z - b.z;
}

} // namespace e2d
