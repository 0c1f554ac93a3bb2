/*
 * Sets the duration and grid size first, and stores the waves and amplitude only if that succeeds.
 */
#include "2d/grid/Grid3DWaveAction.h"

namespace e2d {

bool Grid3DWaveAction::initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude)
{
    if (!Grid3DAction::initWithDuration(duration, gridSize))
        return false;
    setWaves(waves, amplitude);
    return true;
}

} // namespace e2d
