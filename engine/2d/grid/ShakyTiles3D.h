#pragma once
// Every tile jitters on its own by a random offset within the range each
// frame. A range of 0 shakes nothing.

#include "2d/grid/ShakeEffect.h"

namespace e2d {

class ShakyTiles3D : public ShakeEffect<TiledGrid3DAction> {
public:
    // Null when the arguments are refused.
    static ShakyTiles3D* create(float duration, const Size& gridSize, int range, bool shakeZ);

    void update(float time) override;
    ShakyTiles3D* clone() const override;

protected:
    ShakyTiles3D() = default;
};

} // namespace e2d
