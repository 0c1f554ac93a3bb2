#pragma once
// Whole tiles rise and fall in depth as waves run across the grid.

#include "2d/grid/TiledGrid3DWaveAction.h"

#include <new>

namespace e2d {

class WavesTiles3D : public TiledGrid3DWaveAction {
public:
    // Null when the arguments are refused.
    static WavesTiles3D* create(float duration, const Size& gridSize, unsigned int waves, float amplitude)
    {
        return initialised(new (std::nothrow) WavesTiles3D(), duration, gridSize, waves, amplitude);
    }
    WavesTiles3D* clone() const override { return create(_duration, _gridSize, _waves, _amplitude); }
    void update(float time) override;

protected:
    WavesTiles3D() = default;
};

} // namespace e2d
