#pragma once
// Tiles shrink away from the top right corner towards the bottom left one.

#include "2d/grid/FadeOutTRTiles.h"

#include <new>

namespace e2d {

class FadeOutBLTiles : public FadeOutTRTiles {
public:
    // Null when the arguments are refused.
    static FadeOutBLTiles* create(float duration, const Size& gridSize)
    {
        return initialised(new (std::nothrow) FadeOutBLTiles(), duration, gridSize);
    }
    FadeOutBLTiles* clone() const override { return create(_duration, _gridSize); }
    float testFunc(const Size& pos, float time) override;

protected:
    FadeOutBLTiles() = default;
};

} // namespace e2d
