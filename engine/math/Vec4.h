/*
 * Provides a four-component float vector with exact comparison and component-wise arithmetic,
 * which can also carry a colour with its alpha in w. Alpha gets no special treatment: sums,
 * scaling and dot() include w like the other components.
 */
#pragma once

namespace e2d {

class Vec4 {
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    // Starts at 0, unlike the w of Quaternion, so a default Vec4 equals ZERO.
    float w = 0.0f;

    constexpr Vec4() = default;
    constexpr Vec4(float xx, float yy, float zz, float ww) : x(xx), y(yy), z(zz), w(ww) {}

    static const Vec4 ZERO;

    // 0xRRGGBBAA, each byte / 255 (x red from the top byte, w alpha from the low byte).
    static Vec4 fromColor(unsigned int color);

    void set(float xx, float yy, float zz, float ww)
    {
        x = xx;
        y = yy;
        z = zz;
        w = ww;
    }

    float dot(const Vec4& v) const { return x * v.x + y * v.y + z * v.z + w * v.w; }

    constexpr Vec4 operator+(const Vec4& v) const { return Vec4(x + v.x, y + v.y, z + v.z, w + v.w); }
    constexpr Vec4 operator-(const Vec4& v) const { return Vec4(x - v.x, y - v.y, z - v.z, w - v.w); }
    constexpr Vec4 operator*(float s) const { return Vec4(x * s, y * s, z * s, w * s); }
    // Exact, so a colour that went through arithmetic may miss its expected value by rounding.
    constexpr bool operator==(const Vec4& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
    constexpr bool operator!=(const Vec4& v) const { return !(*this == v); }
};

} // namespace e2d
