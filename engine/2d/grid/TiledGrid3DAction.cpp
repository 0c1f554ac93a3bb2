/*
 * Connects the tile effects to the mesh they move. getGrid() makes a TiledGrid3D for the target's
 * rectangle, and the tile calls go through tiledGrid(), which looks up the node's current grid
 * each time, so a grid replaced on the node is noticed at the next call.
 */
#include "2d/grid/TiledGrid3DAction.h"

#include "2d/grid/NodeGrid.h"

namespace e2d {

GridBase* TiledGrid3DAction::getGrid()
{
    return _gridNodeTarget ? TiledGrid3D::create(_gridSize, _gridNodeTarget->getGridRect()) : nullptr;
}

TiledGrid3D* TiledGrid3DAction::tiledGrid() const
{
    // The cast turns a grid of another kind into null, just like a missing one.
    auto* grid = _gridNodeTarget ? dynamic_cast<TiledGrid3D*>(_gridNodeTarget->getGrid()) : nullptr;
    return grid && fitsGrid(grid) ? grid : nullptr;
}

TileQuad TiledGrid3DAction::restTileAt(const Vec2& pos) const
{
    TiledGrid3D* grid = tiledGrid();
    return grid ? grid->restTileAt(pos) : TileQuad{};
}

TileQuad TiledGrid3DAction::tileAt(const Vec2& pos) const
{
    TiledGrid3D* grid = tiledGrid();
    return grid ? grid->tileAt(pos) : TileQuad{};
}

void TiledGrid3DAction::setTileAt(const Vec2& pos, const TileQuad& quad)
{
    if (TiledGrid3D* grid = tiledGrid())
        grid->setTileAt(pos, quad);
}

} // namespace e2d
