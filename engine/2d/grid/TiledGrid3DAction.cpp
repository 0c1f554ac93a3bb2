#include "2d/grid/TiledGrid3DAction.h"

#include "2d/grid/NodeGrid.h"

namespace e2d {

GridBase* TiledGrid3DAction::getGrid()
{
    return _gridNodeTarget ? TiledGrid3D::create(_gridSize, _gridNodeTarget->getGridRect()) : nullptr;
}

TiledGrid3D* TiledGrid3DAction::tiledGrid() const
{
    return _gridNodeTarget ? dynamic_cast<TiledGrid3D*>(_gridNodeTarget->getGrid()) : nullptr;
}

TileQuad TiledGrid3DAction::restTileAt(const Vec2& pos) const
{
    return tiledGrid()->restTileAt(pos);
}

TileQuad TiledGrid3DAction::tileAt(const Vec2& pos) const
{
    return tiledGrid()->tileAt(pos);
}

void TiledGrid3DAction::setTileAt(const Vec2& pos, const TileQuad& quad)
{
    tiledGrid()->setTileAt(pos, quad);
}

} // namespace e2d
