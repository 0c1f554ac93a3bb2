/*
 * Gives a tile's four corners one depth, worked out from its bottom-left corner, so the tile stays
 * flat.
 */
#include "2d/grid/WavesTiles3D.h"

#include <cmath>
#include <new>

namespace e2d {

void WavesTiles3D::update(float time)
{
    const float phase = wavePhase(time);
    moveTiles([&](TileQuad& q, const Vec2&) {
        const float z = std::sin(phase + (q.bl.y + q.bl.x) * 0.01f) * _amplitude * _amplitudeRate;
        q.bl.z = q.br.z = q.tl.z = q.tr.z = z;
    });
}

} // namespace e2d
