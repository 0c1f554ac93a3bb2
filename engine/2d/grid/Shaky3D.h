#pragma once
// Every grid point jitters by a random offset within the range each frame.
// A range of 0 shakes nothing.

#include "2d/grid/Grid3DAction.h"

#include <new>

namespace e2d {

class Shaky3D : public Grid3DAction {
public:
    // Null when the arguments are refused.
    static Shaky3D* create(float duration, const Size& gridSize, int range, bool shakeZ)
    {
        return initialised(new (std::nothrow) Shaky3D(), duration, gridSize, range, shakeZ);
    }
    bool initWithDuration(float duration, const Size& gridSize, int range, bool shakeZ);
    Shaky3D* clone() const override { return create(_duration, _gridSize, _range, _shakeZ); }

    void update(float time) override;

protected:
    Shaky3D() = default;

    int _range{};
    bool _shakeZ{};
};

} // namespace e2d
