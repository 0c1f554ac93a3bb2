/*
 * A tile's share is the sixth power of (1 - t) times the grid's width plus height, over column
 * plus row; tile (0, 0) gets 1, which avoids a division by zero.
 */
#include "2d/grid/FadeOutBLTiles.h"

#include <cmath>
#include <new>

namespace e2d {

float FadeOutBLTiles::testFunc(const Size& pos, float time)
{
    const float s = pos.width + pos.height;
    if (s == 0.0f)
        return 1.0f;
    return std::pow(((1.0f - time) * _gridSize.height + (1.0f - time) * _gridSize.width) / s, 6.0f);
}

} // namespace e2d
