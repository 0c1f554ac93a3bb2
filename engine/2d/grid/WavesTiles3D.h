#pragma once
// Whole tiles rise and fall in depth as waves run across the grid.

#include "2d/grid/GridEffect.h"
#include "2d/grid/WaveEffect.h"

namespace e2d {

class WavesTiles3D : public GridEffect<WavesTiles3D, WaveEffect<TiledGrid3DAction>> {
public:
    void update(float time) override;

protected:
    friend GridEffect;
    WavesTiles3D() = default;
};

} // namespace e2d
