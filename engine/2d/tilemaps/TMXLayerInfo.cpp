/*
 * Frees or replaces the tile array a layer record owns, and counts its cells.
 */
#include "2d/tilemaps/TMXLayerInfo.h"

namespace e2d {

TMXLayerInfo::~TMXLayerInfo()
{
    if (_ownTiles)
        delete[] _tiles;
}

void TMXLayerInfo::setTiles(std::uint32_t* tiles)
{
    // The array already held may be passed in again without being freed.
    if (_ownTiles && tiles != _tiles)
        delete[] _tiles;
    _tiles = tiles;
    _ownTiles = true;
}

std::size_t TMXLayerInfo::getTileCount() const
{
    if (!(_layerSize.width > 0.0f) || !(_layerSize.height > 0.0f))
        return 0;
    return static_cast<std::size_t>(_layerSize.width * _layerSize.height);
}

} // namespace e2d
