#pragma once
// Base of the tile effects that throw every tile on its own by random whole
// offsets within a range: x and y, and z too when asked. A range of 0 moves
// nothing.

#include "2d/grid/TiledGrid3DAction.h"

namespace e2d {

class TiledGrid3DShakeAction : public TiledGrid3DAction {
public:
    bool initWithDuration(float duration, const Size& gridSize, int range, bool shakeZ);

protected:
    TiledGrid3DShakeAction() = default;

    // Every tile from its rest place: all four corners in x, then in y, then
    // in z.
    void shakeTiles();

    int _range{};
    bool _shakeZ{};
};

} // namespace e2d
