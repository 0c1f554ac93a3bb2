/*
 * Keeps the range and the z choice for the shaking tile effects and does the shaking for them.
 * Offsets are added to rest quads, so repeated calls do not pile up.
 */
#include "2d/grid/TiledGrid3DShakeAction.h"

namespace e2d {

bool TiledGrid3DShakeAction::initWithDuration(float duration, const Size& gridSize, int range, bool shakeZ)
{
    if (!TiledGrid3DAction::initWithDuration(duration, gridSize))
        return false;
    _range = range;
    _shakeZ = shakeZ;
    return true;
}

void TiledGrid3DShakeAction::shakeTiles()
{
    if (_range == 0)
        return;
    moveTiles([this](TileQuad& quad, const Vec2&) {
        // One loop per axis fixes the order in which random offsets are taken; merging the loops
        // would hand the same values to other coordinates.
        for (Vec3* corner : {&quad.bl, &quad.br, &quad.tl, &quad.tr})
            corner->x += randomOffset(_range);
        for (Vec3* corner : {&quad.bl, &quad.br, &quad.tl, &quad.tr})
            corner->y += randomOffset(_range);
        if (_shakeZ) {
            for (Vec3* corner : {&quad.bl, &quad.br, &quad.tl, &quad.tr})
                corner->z += randomOffset(_range);
        }
    });
}

} // namespace e2d
