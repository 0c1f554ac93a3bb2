#include "2d/grid/WavesTiles3D.h"

#include <cmath>
#include <new>

namespace e2d {

WavesTiles3D* WavesTiles3D::create(float duration, const Size& gridSize, unsigned int waves, float amplitude)
{
    return initialised(new (std::nothrow) WavesTiles3D(), duration, gridSize, waves, amplitude);
}

WavesTiles3D* WavesTiles3D::clone() const
{
    return create(_duration, _gridSize, _waves, _amplitude);
}

void WavesTiles3D::update(float time)
{
    const float pi = 3.1415927f;
    moveTiles([&](TileQuad& q, const Vec2&) {
        const float z = std::sin(time * pi * _waves * 2 + (q.bl.y + q.bl.x) * 0.01f) * _amplitude * _amplitudeRate;
        q.bl.z = q.br.z = q.tl.z = q.tr.z = z;
    });
}

} // namespace e2d
