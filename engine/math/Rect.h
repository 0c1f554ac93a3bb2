#pragma once

#include "math/Size.h"
#include "math/Vec2.h"

namespace e2d {

// Spans origin.x .. origin.x + size.width and origin.y .. origin.y + size.height.
// Negative sizes are kept as given, not normalised.
class Rect {
public:
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float width, float height) : origin(x, y), size(width, height) {}
    constexpr Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}

    static const Rect ZERO;

    void setRect(float x, float y, float width, float height);

    float getMinX() const { return origin.x; }
    float getMaxX() const { return origin.x + size.width; }
    float getMidX() const { return origin.x + size.width / 2.0f; }
    float getMinY() const { return origin.y; }
    float getMaxY() const { return origin.y + size.height; }
    float getMidY() const { return origin.y + size.height / 2.0f; }

    // Origins by Vec2::equals, sizes by Size::equals.
    bool equals(const Rect& other) const;
    // All four edges count as inside.
    bool containsPoint(const Vec2& point) const;
    // Rectangles that only touch along an edge or at a corner intersect.
    bool intersectsRect(const Rect& other) const;

    constexpr bool operator==(const Rect& r) const { return origin == r.origin && size == r.size; }
    constexpr bool operator!=(const Rect& r) const { return !(*this == r); }
};

} // namespace e2d
