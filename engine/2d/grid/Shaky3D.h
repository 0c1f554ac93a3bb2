#pragma once
// Every grid point jitters by a random offset within the range each frame.
// A range of 0 shakes nothing.

#include "2d/grid/ShakeEffect.h"

namespace e2d {

class Shaky3D : public ShakeEffect<Grid3DAction> {
public:
    // Null when the arguments are refused.
    static Shaky3D* create(float duration, const Size& gridSize, int range, bool shakeZ);

    void update(float time) override;
    Shaky3D* clone() const override;

protected:
    Shaky3D() = default;
};

} // namespace e2d
