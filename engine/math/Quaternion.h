#pragma once

namespace e2d {

class Mat4;
class Vec3;

// Rotation as (x, y, z, w), vector part first. Default is the identity.
class Quaternion {
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float xx, float yy, float zz, float ww) : x(xx), y(yy), z(zz), w(ww) {}

    static const Quaternion ZERO;
    static const Quaternion& identity();

    // angle in radians; the axis is normalised by the Vec3 rule first.
    static void createFromAxisAngle(const Vec3& axis, float angle, Quaternion* dst);
    // The rotation part of m (see Mat4::getRotation); dst is untouched when m
    // has a vanishing axis.
    static void createFromRotationMatrix(const Mat4& m, Quaternion* dst);

    // Left unchanged when the squared norm is exactly 1 or the norm is below 1e-6.
    void normalize();

    bool isIdentity() const { return x == 0.0f && y == 0.0f && z == 0.0f && w == 1.0f; }

    // Hamilton product: applying the result rotates by q first, then by *this.
    Quaternion operator*(const Quaternion& q) const;

    bool operator==(const Quaternion& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
    bool operator!=(const Quaternion& q) const { return !(*this == q); }
};

} // namespace e2d
