#pragma once
// The tiles are thrown apart by random offsets once, at the first update;
// later updates (also after a restart) leave them there. A range of 0
// shatters nothing.

#include "2d/grid/TiledGrid3DShakeAction.h"

#include <new>

namespace e2d {

class ShatteredTiles3D : public TiledGrid3DShakeAction {
public:
    // Null when the arguments are refused.
    static ShatteredTiles3D* create(float duration, const Size& gridSize, int range, bool shatterZ)
    {
        return initialised(new (std::nothrow) ShatteredTiles3D(), duration, gridSize, range, shatterZ);
    }
    ShatteredTiles3D* clone() const override { return create(_duration, _gridSize, _range, _shakeZ); }
    void update(float time) override;

protected:
    ShatteredTiles3D() = default;

    bool _once = false;
};

} // namespace e2d
