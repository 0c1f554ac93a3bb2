#pragma once
// Waves run across the picture in depth: every grid point rises and falls.

#include "2d/grid/Grid3DWaveAction.h"

#include <new>

namespace e2d {

class Waves3D : public Grid3DWaveAction {
public:
    // Null when the arguments are refused.
    static Waves3D* create(float duration, const Size& gridSize, unsigned int waves, float amplitude)
    {
        return initialised(new (std::nothrow) Waves3D(), duration, gridSize, waves, amplitude);
    }
    Waves3D* clone() const override { return create(_duration, _gridSize, _waves, _amplitude); }
    void update(float time) override;

protected:
    Waves3D() = default;
};

} // namespace e2d
