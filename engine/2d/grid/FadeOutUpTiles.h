#pragma once
// Rows of tiles flatten away from the bottom up.

#include "2d/grid/FadeOutTRTiles.h"
#include "2d/grid/GridEffect.h"

namespace e2d {

class FadeOutUpTiles : public GridEffect<FadeOutUpTiles, FadeOutTRTiles> {
public:
    float testFunc(const Size& pos, float time) override;
    void transformTile(const Vec2& pos, float distance) override;

protected:
    friend GridEffect;
    FadeOutUpTiles() = default;
};

} // namespace e2d
