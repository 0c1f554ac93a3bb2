#pragma once
// Rows of tiles flatten away from the top down.

#include "2d/grid/FadeOutUpTiles.h"

#include <new>

namespace e2d {

class FadeOutDownTiles : public FadeOutUpTiles {
public:
    // Null when the arguments are refused.
    static FadeOutDownTiles* create(float duration, const Size& gridSize)
    {
        return initialised(new (std::nothrow) FadeOutDownTiles(), duration, gridSize);
    }
    FadeOutDownTiles* clone() const override { return create(_duration, _gridSize); }
    float testFunc(const Size& pos, float time) override;

protected:
    FadeOutDownTiles() = default;
};

} // namespace e2d
