/*
 * Samples Bézier curves and cardinal splines at evenly spaced parameters, holding no state between
 * calls.
 */
#include "2d/draw/CurveSampling.h"

#include "2d/motion/CardinalSplineTo.h"
#include "2d/motion/PointArray.h"

namespace e2d {
namespace curves {

std::vector<Vec2> quadBezier(const Vec2& origin, const Vec2& control, const Vec2& destination, unsigned int segments)
{
    std::vector<Vec2> vertices(segments + 1);
    float t = 0.0f;
    for (unsigned int i = 0; i < segments; ++i) {
        const float u = 1.0f - t;
        vertices[i] = origin * (u * u) + control * (2.0f * u * t) + destination * (t * t);
        t += 1.0f / static_cast<float>(segments);
    }
    // Repeated float additions can leave t slightly off 1, so the end point is stored, not
    // evaluated. With 0 segments the loop is skipped and this is the only point.
    vertices[segments] = destination;
    return vertices;
}

std::vector<Vec2> cubicBezier(const Vec2& origin, const Vec2& control1, const Vec2& control2, const Vec2& destination,
                              unsigned int segments)
{
    std::vector<Vec2> vertices(segments + 1);
    float t = 0.0f;
    for (unsigned int i = 0; i < segments; ++i) {
        const float u = 1.0f - t;
        vertices[i] = origin * (u * u * u) + control1 * (3.0f * u * u * t) + control2 * (3.0f * u * t * t) +
                      destination * (t * t * t);
        t += 1.0f / static_cast<float>(segments);
    }
    vertices[segments] = destination;
    return vertices;
}

std::vector<Vec2> cardinalSpline(PointArray& config, float tension, unsigned int segments)
{
    std::vector<Vec2> vertices(segments + 1);
    const long count = static_cast<long>(config.count());
    const float deltaT = 1.0f / static_cast<float>(count);
    for (unsigned int i = 0; i <= segments; ++i) {
        // The division needs at least one segment.
        const float dt = static_cast<float>(i) / static_cast<float>(segments);
        // At dt = 1 the division below would give p = count, so the end is pinned to the last
        // control point with lt = 1.
        long p = count - 1;
        float lt = 1.0f;
        if (dt != 1.0f) {
            // The whole part picks the span and the rest the place in it: with 4 points deltaT is
            // 0.25, so dt = 0.6 gives p = 2 and lt = 0.4.
            p = static_cast<long>(dt / deltaT);
            lt = (dt - deltaT * static_cast<float>(p)) / deltaT;
        }
        // The neighbours run from index -1 to count + 1, so this relies on getControlPointAtIndex
        // accepting indexes outside the array.
        vertices[i] =
            ccCardinalSplineAt(config.getControlPointAtIndex(p - 1), config.getControlPointAtIndex(p),
                               config.getControlPointAtIndex(p + 1), config.getControlPointAtIndex(p + 2), tension, lt);
    }
    return vertices;
}

} // namespace curves
} // namespace e2d
