#pragma once
// The inner grid points sway in x and y like the surface of a liquid; the
// border stays put.

#include "2d/grid/Grid3DWaveAction.h"

#include <new>

namespace e2d {

class Liquid : public Grid3DWaveAction {
public:
    // Null when the arguments are refused.
    static Liquid* create(float duration, const Size& gridSize, unsigned int waves, float amplitude)
    {
        return initialised(new (std::nothrow) Liquid(), duration, gridSize, waves, amplitude);
    }
    Liquid* clone() const override { return create(_duration, _gridSize, _waves, _amplitude); }
    void update(float time) override;

protected:
    Liquid() = default;
};

} // namespace e2d
