/*
 * Passes duration and size to the tile base and, once accepted, the wave values to setWaves().
 */
#include "2d/grid/TiledGrid3DWaveAction.h"

namespace e2d {

bool TiledGrid3DWaveAction::initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude)
{
    if (!TiledGrid3DAction::initWithDuration(duration, gridSize))
        return false;
    setWaves(waves, amplitude);
    return true;
}

} // namespace e2d
