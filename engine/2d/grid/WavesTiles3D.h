#pragma once
// Whole tiles rise and fall in depth as waves run across the grid.

#include "2d/grid/WaveEffect.h"

namespace e2d {

class WavesTiles3D : public WaveEffect<TiledGrid3DAction> {
public:
    // Null when the arguments are refused.
    static WavesTiles3D* create(float duration, const Size& gridSize, unsigned int waves, float amplitude);

    void update(float time) override;
    WavesTiles3D* clone() const override;

protected:
    WavesTiles3D() = default;
};

} // namespace e2d
