#pragma once
// The inner grid points sway in x and y like the surface of a liquid; the
// border stays put.

#include "2d/grid/GridEffect.h"
#include "2d/grid/WaveEffect.h"

namespace e2d {

class Liquid : public GridEffect<Liquid, WaveEffect<Grid3DAction>> {
public:
    void update(float time) override;

protected:
    friend GridEffect;
    Liquid() = default;
};

} // namespace e2d
