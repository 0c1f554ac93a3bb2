#pragma once
// The tiles are thrown apart by random offsets once, at the first update;
// later updates (also after a restart) leave them there. A range of 0
// shatters nothing.

#include "2d/grid/ShakeEffect.h"

namespace e2d {

class ShatteredTiles3D : public ShakeEffect<TiledGrid3DAction> {
public:
    // Null when the arguments are refused.
    static ShatteredTiles3D* create(float duration, const Size& gridSize, int range, bool shatterZ);

    void update(float time) override;
    ShatteredTiles3D* clone() const override;

protected:
    ShatteredTiles3D() = default;

    bool _once = false;
};

} // namespace e2d
