#pragma once
// Base of the effects that move the shared vertices of a Grid3D.

#include "2d/grid/Grid3D.h"
#include "2d/grid/GridAction.h"
#include "math/Rect.h"
#include "math/Vec2.h"
#include "math/Vec3.h"

namespace e2d {

class Grid3DAction : public GridAction {
public:
    GridBase* getGrid() override;
    Rect getGridRect() const;
    // Forwarded to the target's grid. Without a grid of the effect's size,
    // or for a position that is no grid point, reads give zero and writes
    // change nothing.
    Vec3 restVertexAt(const Vec2& pos) const;
    Vec3 vertexAt(const Vec2& pos) const;
    void setVertexAt(const Vec2& pos, const Vec3& vertex);

protected:
    Grid3DAction() = default;
    // The target's grid when it is a Grid3D of the effect's size; updates
    // do nothing without one.
    Grid3D* grid3D() const;

    // The body of the vertex effects' update: sets each vertex, `inset`
    // lines in from the border, to what move(vertex, position) makes of its
    // rest place. False, with nothing moved, without a grid.
    template <class Move> bool moveVertices(Move&& move, unsigned int inset = 0);
};

template <class Move> bool Grid3DAction::moveVertices(Move&& move, unsigned int inset)
{
    Grid3D* grid = grid3D();
    if (!grid)
        return false;
    const unsigned int columns = static_cast<unsigned int>(_gridSize.width);
    const unsigned int rows = static_cast<unsigned int>(_gridSize.height);
    for (unsigned int i = inset; i + inset <= columns; ++i) {
        for (unsigned int j = inset; j + inset <= rows; ++j) {
            const Vec2 pos(static_cast<float>(i), static_cast<float>(j));
            Vec3 vertex = grid->restVertexAt(pos);
            move(vertex, pos);
            grid->setVertexAt(pos, vertex);
        }
    }
    return true;
}

} // namespace e2d
