#pragma once
// Tiles shrink away from the bottom left corner towards the top right one:
// a tile whose test value is 0 is switched off, one between 0 and 1 is
// shrunk by that much, the others are shown whole. Subclasses change the
// test (the direction) and the way a tile shrinks.

#include "2d/grid/TiledGrid3DAction.h"

#include <new>

namespace e2d {

class FadeOutTRTiles : public TiledGrid3DAction {
public:
    // Null when the arguments are refused.
    static FadeOutTRTiles* create(float duration, const Size& gridSize)
    {
        return initialised(new (std::nothrow) FadeOutTRTiles(), duration, gridSize);
    }
    FadeOutTRTiles* clone() const override { return create(_duration, _gridSize); }
    void update(float time) override;

    // How much of the tile at (column, row) remains at time t.
    virtual float testFunc(const Size& pos, float time);
    virtual void transformTile(const Vec2& pos, float distance);

    void turnOnTile(const Vec2& pos);
    void turnOffTile(const Vec2& pos);

protected:
    FadeOutTRTiles() = default;
};

} // namespace e2d
