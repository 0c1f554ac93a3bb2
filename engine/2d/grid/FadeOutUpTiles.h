#pragma once
// Rows of tiles flatten away from the bottom up.

#include "2d/grid/FadeOutTRTiles.h"

namespace e2d {

class FadeOutUpTiles : public FadeOutTRTiles {
public:
    static FadeOutUpTiles* create(float duration, const Size& gridSize);
    FadeOutUpTiles* clone() const override;
    float testFunc(const Size& pos, float time) override;
    void transformTile(const Vec2& pos, float distance) override;

protected:
    FadeOutUpTiles() = default;
};

} // namespace e2d
