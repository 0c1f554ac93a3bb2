#pragma once
// Tiles shrink away from the top right corner towards the bottom left one.

#include "2d/grid/FadeOutTRTiles.h"
#include "2d/grid/GridEffect.h"

namespace e2d {

class FadeOutBLTiles : public GridEffect<FadeOutBLTiles, FadeOutTRTiles> {
public:
    float testFunc(const Size& pos, float time) override;

protected:
    friend GridEffect;
    FadeOutBLTiles() = default;
};

} // namespace e2d
