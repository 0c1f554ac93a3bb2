/*
 * Offsets inner points along each axis by a sine of the phase and their own coordinate.
 */
#include "2d/grid/Liquid.h"

#include <cmath>
#include <new>

namespace e2d {

void Liquid::update(float time)
{
    const float phase = wavePhase(time);
    const float a = _amplitude * _amplitudeRate;
    const unsigned int border = 1;
    moveVertices(
        [&](Vec3& v, const Vec2&) {
            const Vec3 rest = v;
            // At 0.01 radians per unit, points about 628 units apart sway together.
            v.x = rest.x + std::sin(phase + rest.x * 0.01f) * a;
            v.y = rest.y + std::sin(phase + rest.y * 0.01f) * a;
        },
        border);
}

} // namespace e2d
