#pragma once
// Tiles shrink away from the top right corner towards the bottom left one.

#include "2d/grid/FadeOutTRTiles.h"

namespace e2d {

class FadeOutBLTiles : public FadeOutTRTiles {
public:
    static FadeOutBLTiles* create(float duration, const Size& gridSize);
    FadeOutBLTiles* clone() const override;
    float testFunc(const Size& pos, float time) override;

protected:
    FadeOutBLTiles() = default;
};

} // namespace e2d
