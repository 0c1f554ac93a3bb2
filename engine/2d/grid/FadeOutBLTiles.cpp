#include "2d/grid/FadeOutBLTiles.h"

#include <cmath>
#include <new>

namespace e2d {

FadeOutBLTiles* FadeOutBLTiles::create(float duration, const Size& gridSize)
{
    return initialised(new (std::nothrow) FadeOutBLTiles(), duration, gridSize);
}

FadeOutBLTiles* FadeOutBLTiles::clone() const
{
    return create(_duration, _gridSize);
}

float FadeOutBLTiles::testFunc(const Size& pos, float time)
{
    const float s = pos.width + pos.height;
    if (s == 0.0f)
        return 1.0f;
    return std::pow(((1.0f - time) * _gridSize.height + (1.0f - time) * _gridSize.width) / s, 6.0f);
}

} // namespace e2d
