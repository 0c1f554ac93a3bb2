#pragma once
// Every tile jitters on its own by a random offset within the range each
// frame. A range of 0 shakes nothing.

#include "2d/grid/TiledGrid3DShakeAction.h"

#include <new>

namespace e2d {

class ShakyTiles3D : public TiledGrid3DShakeAction {
public:
    // Null when the arguments are refused.
    static ShakyTiles3D* create(float duration, const Size& gridSize, int range, bool shakeZ)
    {
        return initialised(new (std::nothrow) ShakyTiles3D(), duration, gridSize, range, shakeZ);
    }
    ShakyTiles3D* clone() const override { return create(_duration, _gridSize, _range, _shakeZ); }
    void update(float time) override;

protected:
    ShakyTiles3D() = default;
};

} // namespace e2d
