#include "2d/grid/ShakyTiles3D.h"

#include <new>

namespace e2d {

ShakyTiles3D* ShakyTiles3D::create(float duration, const Size& gridSize, int range, bool shakeZ)
{
    return initialised(new (std::nothrow) ShakyTiles3D(), duration, gridSize, range, shakeZ);
}

ShakyTiles3D* ShakyTiles3D::clone() const
{
    return create(_duration, _gridSize, _range, _shakeZ);
}

void ShakyTiles3D::update(float /*time*/)
{
    if (_range != 0)
        shakeTiles();
}

} // namespace e2d
