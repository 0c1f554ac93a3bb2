#include "2d/grid/ShatteredTiles3D.h"

#include <new>

namespace e2d {

ShatteredTiles3D* ShatteredTiles3D::create(float duration, const Size& gridSize, int range, bool shatterZ)
{
    return initialised(new (std::nothrow) ShatteredTiles3D(), duration, gridSize, range, shatterZ);
}

ShatteredTiles3D* ShatteredTiles3D::clone() const
{
    return create(_duration, _gridSize, _range, _shakeZ);
}

void ShatteredTiles3D::update(float /*time*/)
{
    if (_once || !tiledGrid())
        return;
    if (_range != 0)
        shakeTiles();
    _once = true;
}

} // namespace e2d
