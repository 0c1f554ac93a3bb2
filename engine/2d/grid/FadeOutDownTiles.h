#pragma once
// Rows of tiles flatten away from the top down.

#include "2d/grid/FadeOutUpTiles.h"

namespace e2d {

class FadeOutDownTiles : public FadeOutUpTiles {
public:
    static FadeOutDownTiles* create(float duration, const Size& gridSize);
    FadeOutDownTiles* clone() const override;
    float testFunc(const Size& pos, float time) override;

protected:
    FadeOutDownTiles() = default;
};

} // namespace e2d
