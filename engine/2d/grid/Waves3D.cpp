/*
 * Adds a sine of x plus y to a point's depth, so crests run diagonally.
 */
#include "2d/grid/Waves3D.h"

#include <cmath>
#include <new>

namespace e2d {

void Waves3D::update(float time)
{
    const float phase = wavePhase(time);
    moveVertices(
        [&](Vec3& v, const Vec2&) { v.z += std::sin(phase + (v.y + v.x) * 0.01f) * _amplitude * _amplitudeRate; });
}

} // namespace e2d
