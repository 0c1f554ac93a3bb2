#pragma once
// Waves run across the picture in depth: every grid point rises and falls.

#include "2d/grid/GridEffect.h"
#include "2d/grid/WaveEffect.h"

namespace e2d {

class Waves3D : public GridEffect<Waves3D, WaveEffect<Grid3DAction>> {
public:
    void update(float time) override;

protected:
    friend GridEffect;
    Waves3D() = default;
};

} // namespace e2d
