/*
 * Walks a ring of vertex indices counter-clockwise and removes one corner at a time until three
 * are left, writing a triangle for each removed corner that turns left and holds no other vertex.
 * The sign of the input's area picks the ring's direction, so either winding gives
 * counter-clockwise triangles. Results gather in a local list that reaches the caller after the
 * last cut, which keeps a failed run from leaving half a mesh behind.
 */
#include "2d/sprites/PolygonTriangulator.h"

#include <cstddef>

namespace e2d {

namespace {

struct TriPoint {
    double x;
    double y;
};

// Twice the signed area of abc, positive when the path a, b, c turns left. For (0,0), (2,0), (0,2)
// it gives 2 * 2 - 0 * 0 = 4; swapping the last two points gives -4.
double triCross(const TriPoint& a, const TriPoint& b, const TriPoint& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Inside or on the edges of the counter-clockwise triangle abc.
bool triContains(const TriPoint& a, const TriPoint& b, const TriPoint& c, const TriPoint& p)
{
    return triCross(a, b, p) >= 0.0 && triCross(b, c, p) >= 0.0 && triCross(c, a, p) >= 0.0;
}

} // namespace

bool PolygonTriangulator::triangulate(const std::vector<Vec2>& polygon, std::vector<unsigned>& triangles)
{
    triangles.clear();
    const std::size_t n = polygon.size();
    if (n < 3)
        return false;

    std::vector<TriPoint> points(n);
    double twiceArea = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        points[i] = TriPoint{polygon[i].x, polygon[i].y};
        const Vec2& a = polygon[i];
        const Vec2& b = polygon[(i + 1) % n];
        twiceArea += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    if (twiceArea == 0.0)
        return false;

    // The ring of remaining vertices, walked counter-clockwise.
    std::vector<unsigned> ring(n);
    // A clockwise input is walked backwards: four such points give the ring 3, 2, 1, 0. The
    // indices still refer to the caller's order.
    for (std::size_t i = 0; i < n; ++i)
        ring[i] = static_cast<unsigned>(twiceArea > 0.0 ? i : n - 1 - i);

    std::vector<unsigned> out;
    out.reserve((n - 2) * 3);
    while (ring.size() > 3) {
        const std::size_t m = ring.size();
        bool clipped = false;
        for (std::size_t i = 0; i < m && !clipped; ++i) {
            const unsigned ia = ring[(i + m - 1) % m], ib = ring[i], ic = ring[(i + 1) % m];
            const TriPoint &a = points[ia], &b = points[ib], &c = points[ic];
            const double turn = triCross(a, b, c);
            if (turn < 0.0)
                continue; // a reflex corner is never an ear
            if (turn > 0.0) {
                bool blocked = false;
                for (std::size_t j = 0; j < m && !blocked; ++j) {
                    const unsigned ip = ring[j];
                    if (ip == ia || ip == ib || ip == ic)
                        continue;
                    const TriPoint& p = points[ip];
                    // Vertices that share a position with a corner do not block it.
                    if ((p.x == a.x && p.y == a.y) || (p.x == b.x && p.y == b.y) || (p.x == c.x && p.y == c.y))
                        continue;
                    blocked = triContains(a, b, c, p);
                }
                if (blocked)
                    continue;
                out.push_back(ia);
                out.push_back(ib);
                out.push_back(ic);
            }
            // A straight corner adds no area: drop the vertex, emit nothing.
            ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
        }
        // A full pass without a cut would repeat unchanged, so this return is also what ends the
        // loop for input that has no ear left.
        if (!clipped)
            return false;
    }
    if (triCross(points[ring[0]], points[ring[1]], points[ring[2]]) > 0.0) {
        out.push_back(ring[0]);
        out.push_back(ring[1]);
        out.push_back(ring[2]);
    }
    triangles.swap(out);
    return !triangles.empty();
}

} // namespace e2d
