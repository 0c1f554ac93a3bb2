#pragma once
// Tiles jump in depth like a chequerboard: neighbours move out of step.
// The count of waves is the count of jumps.

#include "2d/grid/TiledGrid3DWaveAction.h"

#include <new>

namespace e2d {

class JumpTiles3D : public TiledGrid3DWaveAction {
public:
    // Null when the arguments are refused.
    static JumpTiles3D* create(float duration, const Size& gridSize, unsigned int jumps, float amplitude)
    {
        return initialised(new (std::nothrow) JumpTiles3D(), duration, gridSize, jumps, amplitude);
    }
    JumpTiles3D* clone() const override { return create(_duration, _gridSize, _waves, _amplitude); }
    void update(float time) override;

protected:
    JumpTiles3D() = default;
};

} // namespace e2d
