#pragma once
// Every grid point jitters by a random offset within the range each frame.
// A range of 0 shakes nothing.

#include "2d/grid/GridEffect.h"
#include "2d/grid/ShakeEffect.h"

namespace e2d {

class Shaky3D : public GridEffect<Shaky3D, ShakeEffect<Grid3DAction>> {
public:
    void update(float time) override;

protected:
    friend GridEffect;
    Shaky3D() = default;
};

} // namespace e2d
