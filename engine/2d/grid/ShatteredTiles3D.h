#pragma once
// The tiles are thrown apart by random offsets once, at the first update;
// later updates (also after a restart) leave them there. A range of 0
// shatters nothing.

#include "2d/grid/GridEffect.h"
#include "2d/grid/ShakeEffect.h"

namespace e2d {

class ShatteredTiles3D : public GridEffect<ShatteredTiles3D, ShakeEffect<TiledGrid3DAction>> {
public:
    void update(float time) override;

protected:
    friend GridEffect;
    ShatteredTiles3D() = default;

    bool _once = false;
};

} // namespace e2d
