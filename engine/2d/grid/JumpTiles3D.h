#pragma once
// Tiles jump in depth like a chequerboard: neighbours move out of step.
// The count of waves is the count of jumps.

#include "2d/grid/WaveEffect.h"

namespace e2d {

class JumpTiles3D : public WaveEffect<TiledGrid3DAction> {
public:
    // Null when the arguments are refused.
    static JumpTiles3D* create(float duration, const Size& gridSize, unsigned int jumps, float amplitude);

    void update(float time) override;
    JumpTiles3D* clone() const override;

protected:
    JumpTiles3D() = default;
};

} // namespace e2d
