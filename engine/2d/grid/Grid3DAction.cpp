/*
 * Makes a Grid3D over the target's grid rectangle and passes vertex reads and writes on to the
 * grid the target holds. The accessors look that grid up through grid3D on each call instead of
 * keeping a pointer, so a grid replaced in the meantime is noticed.
 */
#include "2d/grid/Grid3DAction.h"

#include "2d/grid/Grid3D.h"
#include "2d/grid/NodeGrid.h"

namespace e2d {

GridBase* Grid3DAction::getGrid()
{
    return _gridNodeTarget ? Grid3D::create(_gridSize, _gridNodeTarget->getGridRect()) : nullptr;
}

Grid3D* Grid3DAction::grid3D() const
{
    // The cast gives null for a missing grid as well as for one of another kind.
    auto* grid = _gridNodeTarget ? dynamic_cast<Grid3D*>(_gridNodeTarget->getGrid()) : nullptr;
    return grid && fitsGrid(grid) ? grid : nullptr;
}

Rect Grid3DAction::getGridRect() const
{
    Grid3D* grid = grid3D();
    return grid ? grid->getGridRect() : Rect::ZERO;
}

Vec3 Grid3DAction::restVertexAt(const Vec2& pos) const
{
    Grid3D* grid = grid3D();
    return grid ? grid->restVertexAt(pos) : Vec3::ZERO;
}

Vec3 Grid3DAction::vertexAt(const Vec2& pos) const
{
    Grid3D* grid = grid3D();
    return grid ? grid->vertexAt(pos) : Vec3::ZERO;
}

void Grid3DAction::setVertexAt(const Vec2& pos, const Vec3& vertex)
{
    if (Grid3D* grid = grid3D())
        grid->setVertexAt(pos, vertex);
}

} // namespace e2d
