#pragma once
// Rows of tiles flatten away from the bottom up.

#include "2d/grid/FadeOutTRTiles.h"

#include <new>

namespace e2d {

class FadeOutUpTiles : public FadeOutTRTiles {
public:
    // Null when the arguments are refused.
    static FadeOutUpTiles* create(float duration, const Size& gridSize)
    {
        return initialised(new (std::nothrow) FadeOutUpTiles(), duration, gridSize);
    }
    FadeOutUpTiles* clone() const override { return create(_duration, _gridSize); }
    float testFunc(const Size& pos, float time) override;
    void transformTile(const Vec2& pos, float distance) override;

protected:
    FadeOutUpTiles() = default;
};

} // namespace e2d
