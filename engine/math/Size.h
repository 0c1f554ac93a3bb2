/*
 * Holds a width and height pair with component-wise arithmetic and explicit conversions to and
 * from Vec2. The operators return new values and leave their operands alone.
 */
#pragma once

#include "math/Vec2.h"

namespace e2d {

class Size {
public:
    float width = 0.0f;
    float height = 0.0f;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    // Explicit, so that a position is not silently taken for a size.
    explicit constexpr Size(const Vec2& v) : width(v.x), height(v.y) {}

    static const Size ZERO;

    void setSize(float w, float h)
    {
        width = w;
        height = h;
    }

    // Both components within FLT_EPSILON (strictly less).
    bool equals(const Size& other) const;

    constexpr Size operator+(const Size& s) const { return Size(width + s.width, height + s.height); }
    constexpr Size operator-(const Size& s) const { return Size(width - s.width, height - s.height); }
    constexpr Size operator*(float a) const { return Size(width * a, height * a); }
    // Dividing by zero gives infinities; callers own that case.
    constexpr Size operator/(float a) const { return Size(width / a, height / a); }
    // Exact: sizes one rounding step apart differ here even where equals() accepts them.
    constexpr bool operator==(const Size& s) const { return width == s.width && height == s.height; }
    constexpr bool operator!=(const Size& s) const { return !(*this == s); }
    explicit operator Vec2() const { return Vec2(width, height); }
};

} // namespace e2d
