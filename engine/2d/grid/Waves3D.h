#pragma once
// Waves run across the picture in depth: every grid point rises and falls.

#include "2d/grid/WaveEffect.h"

namespace e2d {

class Waves3D : public WaveEffect<Grid3DAction> {
public:
    // Null when the arguments are refused.
    static Waves3D* create(float duration, const Size& gridSize, unsigned int waves, float amplitude);

    void update(float time) override;
    Waves3D* clone() const override;

protected:
    Waves3D() = default;
};

} // namespace e2d
