/*
 * Gives the effects built on it a random order of tile numbers, drawn again at each start. The
 * base start runs before the order is made, because the tile count depends on the target's grid.
 */
#include "2d/grid/ShuffledTilesAction.h"

#include "math/TruncatedInt.h"

#include <cstdlib>
#include <utility>

namespace e2d {

bool ShuffledTilesAction::initWithDuration(float duration, const Size& gridSize, unsigned int seed)
{
    if (!TiledGrid3DAction::initWithDuration(duration, gridSize))
        return false;
    _seed = seed;
    return true;
}

void ShuffledTilesAction::startWithTarget(Node* target)
{
    TiledGrid3DAction::startWithTarget(target);
    if (_seed != static_cast<unsigned int>(-1))
        std::srand(_seed);
    // The tiles of the grid the effect got: none when its size made no grid.
    _tilesCount = tiledGrid() ? truncatedInt<unsigned int>(_gridSize.width * _gridSize.height) : 0;
    _tilesOrder.assign(_tilesCount, 0);
    for (unsigned int k = 0; k < _tilesCount; ++k)
        _tilesOrder[k] = k;
    // Entry k swaps with one of the entries 0 to k, so the order stays a permutation. With 4
    // tiles, j is drawn modulo 4, 3, 2 and 1. The signed k lets the loop end, and skips it when
    // there are no tiles.
    for (int k = static_cast<int>(_tilesCount) - 1; k >= 0; --k) {
        const unsigned int j = static_cast<unsigned int>(std::rand()) % static_cast<unsigned int>(k + 1);
        std::swap(_tilesOrder[static_cast<unsigned int>(k)], _tilesOrder[j]);
    }
}

} // namespace e2d
