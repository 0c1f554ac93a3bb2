#include "2d/grid/WavesTiles3D.h"

#include <cmath>
#include <new>

namespace e2d {

void WavesTiles3D::update(float time)
{
    const float pi = 3.1415927f;
    moveTiles([&](TileQuad& q, const Vec2&) {
        const float z = std::sin(time * pi * _waves * 2 + (q.bl.y + q.bl.x) * 0.01f) * _amplitude * _amplitudeRate;
        q.bl.z = q.br.z = q.tl.z = q.tr.z = z;
    });
}

} // namespace e2d
