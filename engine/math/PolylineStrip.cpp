/*
 * Widens a polyline into a strip with two vertices per point, half the stroke to either side. The
 * first pass picks each point's offset direction from its neighbours; the second uses
 * vertexLineIntersect to keep both sides of the strip from changing places.
 */
#include "math/PolylineStrip.h"

#include <algorithm>
#include <cmath>

namespace e2d {

static Vec2 polylinePerpendicular(const Vec2& v)
{
    return Vec2(-v.y, v.x);
}

void vertexLineToPolygon(const Vec2* points, float stroke, Vec2* vertices, unsigned int offset, unsigned int count)
{
    const unsigned int n = offset + count;
    if (n < 2)
        return;

    const float halfStroke = stroke * 0.5f;
    for (unsigned int i = offset; i < n; ++i) {
        const Vec2 p1 = points[i];
        Vec2 perp;
        if (i == 0) {
            // Both end cases take the direction from the later point to the earlier, so their
            // sides agree: (0,0) to (10,0) with stroke 2 starts with (0,-1), then (0,1).
            perp = polylinePerpendicular((p1 - points[1]).getNormalized());
        } else if (i == n - 1) {
            perp = polylinePerpendicular((points[n - 2] - p1).getNormalized());
        } else {
            const Vec2 p0 = points[i - 1];
            const Vec2 p2 = points[i + 1];
            const Vec2 u = (p2 - p1).getNormalized();
            const Vec2 v = (p0 - p1).getNormalized();
            // The angle between the two segments at p1, pi when they run straight on. Below about
            // 70 degrees the offset lies across the bisector, up to about 170 along it; beyond
            // that u + v nearly vanishes and gives no direction.
            const float angle = std::acos(u.dot(v));
            if (angle < 1.2217305f) {
                perp = polylinePerpendicular(((u + v) * 0.5f).getNormalized());
            } else if (angle < 2.9670596f) {
                perp = ((u + v) * 0.5f).getNormalized();
            } else {
                // Nearly straight (or acos undefined): the chord decides.
                perp = polylinePerpendicular((p2 - p0).getNormalized());
            }
        }
        vertices[2 * i] = p1 + perp * halfStroke;
        vertices[2 * i + 1] = p1 - perp * halfStroke;
    }

    // A corner can cross the strip's two sides; swap the pair after it back.
    const unsigned int first = offset > 0 ? offset - 1 : 0;
    // With offset above 0 this starts at the pair before it, so vertices must still hold that pair
    // from an earlier call.
    for (unsigned int i = first; i + 2 <= n; ++i) {
        const Vec2 q1 = vertices[2 * i];
        const Vec2 q2 = vertices[2 * i + 1];
        const Vec2 q3 = vertices[2 * i + 2];
        const Vec2 q4 = vertices[2 * i + 3];
        float s = 0.0f;
        // In a well-ordered quad the diagonals q1-q4 and q2-q3 cross, with s between 0 and 1;
        // otherwise the next pair is reversed.
        const bool crossing = vertexLineIntersect(q1.x, q1.y, q4.x, q4.y, q2.x, q2.y, q3.x, q3.y, &s);
        if (!crossing || s < 0.0f || s > 1.0f) {
            vertices[2 * i + 2] = q4;
            vertices[2 * i + 3] = q3;
        }
    }
}

// Moves A to the origin, turns B onto the x axis and finds where the line through C and D meets
// that axis; T is that place as a fraction of AB. Both lines are endless, so callers check T's
// range. A(0,0), B(4,0), C(1,-1), D(1,1) give 0.25.
bool vertexLineIntersect(float Ax, float Ay, float Bx, float By, float Cx, float Cy, float Dx, float Dy, float* T)
{
    if ((Ax == Bx && Ay == By) || (Cx == Dx && Cy == Dy))
        return false;

    const float bx = Bx - Ax;
    const float by = By - Ay;
    const float dist = std::sqrt(bx * bx + by * by);
    const float cosA = bx / dist;
    const float sinA = by / dist;

    const float cx = Cx - Ax;
    const float cy = Cy - Ay;
    const float dx = Dx - Ax;
    const float dy = Dy - Ay;
    const float rcx = cx * cosA + cy * sinA;
    const float rcy = cy * cosA - cx * sinA;
    const float rdx = dx * cosA + dy * sinA;
    const float rdy = dy * cosA - dx * sinA;

    // Equal heights mean CD is parallel to AB, and the division below would be by zero.
    if (rcy == rdy)
        return false;
    if (T)
        *T = (rdx + (rcx - rdx) * rdy / (rdy - rcy)) / dist;
    return true;
}

} // namespace e2d
