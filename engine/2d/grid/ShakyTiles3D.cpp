#include "2d/grid/ShakyTiles3D.h"

#include <new>

namespace e2d {

void ShakyTiles3D::update(float /*time*/)
{
    shakeTiles();
}

} // namespace e2d
