#pragma once
// Base of the effects that move the tiles of a TiledGrid3D.

#include "2d/grid/GridAction.h"
#include "2d/grid/TiledGrid3D.h"

namespace e2d {

class TiledGrid3DAction : public GridAction {
public:
    GridBase* getGrid() override;
    // Forwarded to the target's grid; callers pass valid positions.
    TileQuad restTileAt(const Vec2& pos) const;
    TileQuad tileAt(const Vec2& pos) const;
    void setTileAt(const Vec2& pos, const TileQuad& quad);

protected:
    TiledGrid3DAction() = default;
    // The target's grid when it is tiled; updates do nothing without one.
    TiledGrid3D* tiledGrid() const;
};

} // namespace e2d
