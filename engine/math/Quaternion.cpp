/*
 * Builds rotations from an axis and angle or from a matrix, composes them and brings them to unit
 * length, leaving the matrix case to Mat4.
 */
#include "math/Quaternion.h"

#include "math/Mat4.h"
#include "math/UnitScale.h"
#include "math/Vec3.h"

#include <cmath>

namespace e2d {

const Quaternion Quaternion::ZERO(0.0f, 0.0f, 0.0f, 0.0f);

const Quaternion& Quaternion::identity()
{
    static const Quaternion value(0.0f, 0.0f, 0.0f, 1.0f);
    return value;
}

void Quaternion::createFromAxisAngle(const Vec3& axis, float angle, Quaternion* dst)
{
    // Half the angle goes in: 90 degrees about z gives z = w = about 0.7071.
    const float half = angle * 0.5f;
    const float s = std::sin(half);
    // The axis is const, so a copy is normalised; a zero axis stays zero.
    Vec3 n(axis);
    n.normalize();
    dst->x = n.x * s;
    dst->y = n.y * s;
    dst->z = n.z * s;
    dst->w = std::cos(half);
}

void Quaternion::createFromRotationMatrix(const Mat4& m, Quaternion* dst)
{
    m.getRotation(dst);
}

void Quaternion::normalize()
{
    const float n = unitScale(x * x + y * y + z * z + w * w, 0.000001f);
    x *= n;
    y *= n;
    z *= n;
    w *= n;
}

Quaternion Quaternion::operator*(const Quaternion& q) const
{
    return Quaternion(w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
                      w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z);
}

} // namespace e2d
