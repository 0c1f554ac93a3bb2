#pragma once
// Rows of tiles flatten away from the top down.

#include "2d/grid/FadeOutUpTiles.h"
#include "2d/grid/GridEffect.h"

namespace e2d {

class FadeOutDownTiles : public GridEffect<FadeOutDownTiles, FadeOutUpTiles> {
public:
    float testFunc(const Size& pos, float time) override;

protected:
    friend GridEffect;
    FadeOutDownTiles() = default;
};

} // namespace e2d
