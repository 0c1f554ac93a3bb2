/*
 * Shifts whole tiles in depth, choosing between two sine offsets by the parity of column plus row.
 */
#include "2d/grid/JumpTiles3D.h"

#include <cmath>
#include <new>

namespace e2d {

void JumpTiles3D::update(float time)
{
    const float pi = 3.1415927f;
    const float a = _amplitude * _amplitudeRate;
    const float even = std::sin(pi * time * _waves * 2) * a;
    // Adding 1 inside the product with pi is half a turn, so odd mirrors even.
    const float odd = std::sin(pi * (time * _waves * 2 + 1)) * a;
    moveTiles([&](TileQuad& q, const Vec2& pos) {
        const unsigned int i = static_cast<unsigned int>(pos.x);
        const unsigned int j = static_cast<unsigned int>(pos.y);
        const float dz = (i + j) % 2 == 0 ? even : odd;
        for (Vec3* corner : {&q.bl, &q.br, &q.tl, &q.tr})
            corner->z += dz;
    });
}

} // namespace e2d
