#pragma once
// The inner grid points sway in x and y like the surface of a liquid; the
// border stays put.

#include "2d/grid/WaveEffect.h"

namespace e2d {

class Liquid : public WaveEffect<Grid3DAction> {
public:
    // Null when the arguments are refused.
    static Liquid* create(float duration, const Size& gridSize, unsigned int waves, float amplitude);

    void update(float time) override;
    Liquid* clone() const override;

protected:
    Liquid() = default;
};

} // namespace e2d
