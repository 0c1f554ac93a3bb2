/*
 * Provides a three-component float vector with arithmetic, products and normalising, also used for
 * colours and rotation axes. Most small operations are inline; the compound operators and the
 * one-argument cross() change the object, while the binary operators return a new vector.
 */
#pragma once

namespace e2d {

class Vec3 {
public:
    // The order and adjacency of these three matter, as cross() hands them on as a float array.
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vec3() = default;
    constexpr Vec3(float xx, float yy, float zz) : x(xx), y(yy), z(zz) {}

    static const Vec3 ZERO;

    // 0xRRGGBB, each byte / 255 (x red, y green, z blue).
    static Vec3 fromColor(unsigned int color);

    float dot(const Vec3& v) const { return x * v.x + y * v.y + z * v.z; }
    static float dot(const Vec3& a, const Vec3& b) { return a.dot(b); }

    // *this = *this × v (right-handed).
    void cross(const Vec3& v);
    // dst = a × b; dst may alias a or b.
    static void cross(const Vec3& a, const Vec3& b, Vec3* dst);

    float length() const;
    // Avoids the square root, which is enough for comparing distances.
    float lengthSquared() const { return x * x + y * y + z * z; }

    // Same rule as Vec2::normalize: below 2e-37 or exactly unit, unchanged.
    void normalize();
    // Works on a copy, so a vector too short to normalise comes back as it was.
    Vec3 getNormalized() const;

    void set(float xx, float yy, float zz)
    {
        x = xx;
        y = yy;
        z = zz;
    }

    // dst may be a or b, because each component is read before its own slot is written and is not
    // needed again.
    static void subtract(const Vec3& a, const Vec3& b, Vec3* dst);

    constexpr Vec3 operator+(const Vec3& v) const { return Vec3(x + v.x, y + v.y, z + v.z); }
    constexpr Vec3 operator-(const Vec3& v) const { return Vec3(x - v.x, y - v.y, z - v.z); }
    constexpr Vec3 operator-() const { return Vec3(-x, -y, -z); }
    constexpr Vec3 operator*(float s) const { return Vec3(x * s, y * s, z * s); }
    constexpr Vec3 operator/(float s) const { return Vec3(x / s, y / s, z / s); }
    Vec3& operator+=(const Vec3& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    Vec3& operator-=(const Vec3& v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    Vec3& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    // Exact comparison with no tolerance; a NaN component makes a vector unequal even to itself.
    constexpr bool operator==(const Vec3& v) const { return x == v.x && y == v.y && z == v.z; }
    constexpr bool operator!=(const Vec3& v) const { return !(*this == v); }
};

} // namespace e2d
