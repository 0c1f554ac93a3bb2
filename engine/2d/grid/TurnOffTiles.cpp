/*
 * Walks the shuffled order at each update, collapsing the tiles before a moving limit and
 * restoring the rest. Since every tile is set anew, a time that runs backwards brings tiles back.
 */
#include "2d/grid/TurnOffTiles.h"

#include "math/TruncatedInt.h"

#include <new>

namespace e2d {

void TurnOffTiles::update(float time)
{
    TiledGrid3D* grid = tiledGrid();
    if (!grid)
        return;
    const unsigned int rows = static_cast<unsigned int>(_gridSize.height);
    // Eased times far outside 0..1 switch every tile on or off.
    const unsigned int off = truncatedInt<unsigned int>(time * static_cast<float>(_tilesCount));
    for (unsigned int k = 0; k < _tilesCount && k < _tilesOrder.size(); ++k) {
        const unsigned int n = _tilesOrder[k];
        // Undoes column * rows + row: with 4 rows, tile 9 is column 2, row 1.
        const Vec2 pos(static_cast<float>(static_cast<unsigned int>(n / _gridSize.height)),
                       static_cast<float>(n % rows));
        // With 12 tiles at time 0.25, off is 3: the first three in the order vanish and nine stay.
        if (k < off)
            turnOffTile(pos);
        else
            turnOnTile(pos);
    }
}

TurnOffTiles* TurnOffTiles::create(float duration, const Size& gridSize)
{
    return create(duration, gridSize, 0);
}

void TurnOffTiles::turnOnTile(const Vec2& pos)
{
    setTileAt(pos, restTileAt(pos));
}

void TurnOffTiles::turnOffTile(const Vec2& pos)
{
    // With all corners at one point the quad covers no area.
    setTileAt(pos, TileQuad{});
}

} // namespace e2d
