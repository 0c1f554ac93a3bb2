#pragma once
// Every tile jitters on its own by a random offset within the range each
// frame. A range of 0 shakes nothing.

#include "2d/grid/GridEffect.h"
#include "2d/grid/ShakeEffect.h"

namespace e2d {

class ShakyTiles3D : public GridEffect<ShakyTiles3D, ShakeEffect<TiledGrid3DAction>> {
public:
    void update(float time) override;

protected:
    friend GridEffect;
    ShakyTiles3D() = default;
};

} // namespace e2d
