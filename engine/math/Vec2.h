#pragma once

namespace e2d {

// A 2D position or direction. operator== is exact; equals() is the tolerant
// comparison setters use to decide whether anything changed.
class Vec2 {
public:
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float xx, float yy) : x(xx), y(yy) {}

    static const Vec2 ZERO;

    float length() const;
    float lengthSquared() const { return x * x + y * y; }
    float distance(const Vec2& v) const;
    float dot(const Vec2& v) const { return x * v.x + y * v.y; }

    // Lengths below 2e-37 count as zero and leave the vector unchanged, as
    // does an exact unit length (no rounding drift on repeated calls).
    void normalize();
    Vec2 getNormalized() const;

    void set(const Vec2& v)
    {
        x = v.x;
        y = v.y;
    }
    void set(float xx, float yy)
    {
        x = xx;
        y = yy;
    }

    // Both components within FLT_EPSILON (strictly less).
    bool equals(const Vec2& v) const;

    // Counter-clockwise rotation by angle (radians) around pivot; *this is unchanged.
    Vec2 rotateByAngle(const Vec2& pivot, float angle) const;

    // Infinite lines AB and CD. False for a degenerate line (A == B or C == D)
    // and for parallel or collinear lines. On success the crossing point is
    // A + S·(B − A) = C + T·(D − C); S and T may be null.
    static bool isLineIntersect(const Vec2& A, const Vec2& B, const Vec2& C, const Vec2& D, float* S = nullptr,
                                float* T = nullptr);

    constexpr Vec2 operator+(const Vec2& v) const { return Vec2(x + v.x, y + v.y); }
    constexpr Vec2 operator-(const Vec2& v) const { return Vec2(x - v.x, y - v.y); }
    constexpr Vec2 operator-() const { return Vec2(-x, -y); }
    constexpr Vec2 operator*(float s) const { return Vec2(x * s, y * s); }
    constexpr Vec2 operator/(float s) const { return Vec2(x / s, y / s); }
    Vec2& operator+=(const Vec2& v)
    {
        x += v.x;
        y += v.y;
        return *this;
    }
    Vec2& operator-=(const Vec2& v)
    {
        x -= v.x;
        y -= v.y;
        return *this;
    }
    Vec2& operator*=(float s)
    {
        x *= s;
        y *= s;
        return *this;
    }
    Vec2& operator/=(float s)
    {
        x /= s;
        y /= s;
        return *this;
    }
    constexpr bool operator==(const Vec2& v) const { return x == v.x && y == v.y; }
    constexpr bool operator!=(const Vec2& v) const { return !(*this == v); }
};

inline constexpr Vec2 operator*(float s, const Vec2& v)
{
    return v * s;
}

} // namespace e2d
