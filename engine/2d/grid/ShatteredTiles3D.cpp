/*
 * Shakes the tiles at the first update that finds a fitting grid, then leaves them alone.
 */
#include "2d/grid/ShatteredTiles3D.h"

#include <new>

namespace e2d {

void ShatteredTiles3D::update(float /*time*/)
{
    if (_once || !tiledGrid())
        return;
    shakeTiles();
    _once = true;
}

} // namespace e2d
