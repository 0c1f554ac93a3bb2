/*
 * Adds to the depth of points within a radius a sine of time and of their distance from the
 * position.
 */
#include "2d/grid/Ripple3D.h"

#include <cmath>
#include <new>

namespace e2d {

Ripple3D* Ripple3D::create(float duration, const Size& gridSize, const Vec2& position, float radius, unsigned int waves,
                           float amplitude)
{
    return initialised(new (std::nothrow) Ripple3D(), duration, gridSize, position, radius, waves, amplitude);
}

bool Ripple3D::initWithDuration(float duration, const Size& gridSize, const Vec2& position, float radius,
                                unsigned int waves, float amplitude)
{
    if (!Grid3DWaveAction::initWithDuration(duration, gridSize, waves, amplitude))
        return false;
    _position = position;
    _radius = radius;
    return true;
}

Ripple3D* Ripple3D::clone() const
{
    return create(_duration, _gridSize, _position, _radius, _waves, _amplitude);
}

void Ripple3D::update(float time)
{
    const float phase = wavePhase(time);
    moveVertices([&](Vec3& v, const Vec2&) {
        const float r = (_position - Vec2(v.x, v.y)).length();
        // A radius of 0 lets no point in, so the division below never sees it.
        if (r < _radius) {
            const float q = _radius - r;
            // The fade is quadratic: halfway to a radius of 100 the rate is 0.25, so an amplitude
            // of 40 peaks at 10.
            const float rate = std::pow(q / _radius, 2.0f);
            // q shrinks outwards, so crests travel away from the centre as the phase grows, about
            // 63 units apart.
            v.z += std::sin(phase + q * 0.1f) * _amplitude * _amplitudeRate * rate;
        }
    });
}

} // namespace e2d
