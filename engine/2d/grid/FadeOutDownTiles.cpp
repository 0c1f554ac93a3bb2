/*
 * The share left of a row is the sixth power of (1 - t) times the row count over the row number;
 * row 0 divides by 0.1 instead, so it still reaches 0 at time 1.
 */
#include "2d/grid/FadeOutDownTiles.h"

#include <cmath>
#include <new>

namespace e2d {

float FadeOutDownTiles::testFunc(const Size& pos, float time)
{
    return std::pow((1.0f - time) * _gridSize.height / (pos.height > 0.0f ? pos.height : 0.1f), 6.0f);
}

} // namespace e2d
