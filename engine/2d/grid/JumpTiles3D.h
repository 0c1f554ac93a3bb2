#pragma once
// Tiles jump in depth like a chequerboard: neighbours move out of step.
// The count of waves is the count of jumps.

#include "2d/grid/GridEffect.h"
#include "2d/grid/WaveEffect.h"

namespace e2d {

class JumpTiles3D : public GridEffect<JumpTiles3D, WaveEffect<TiledGrid3DAction>> {
public:
    void update(float time) override;

protected:
    friend GridEffect;
    JumpTiles3D() = default;
};

} // namespace e2d
