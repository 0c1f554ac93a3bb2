#pragma once
// Base of the effects that move the tiles of a TiledGrid3D.

#include "2d/grid/GridAction.h"
#include "2d/grid/TiledGrid3D.h"

namespace e2d {

class TiledGrid3DAction : public GridAction {
public:
    GridBase* getGrid() override;
    // Forwarded to the target's grid. Without a grid of the effect's size,
    // or for a position that is no tile, reads give a quad of zeroes and
    // writes change nothing.
    TileQuad restTileAt(const Vec2& pos) const;
    TileQuad tileAt(const Vec2& pos) const;
    void setTileAt(const Vec2& pos, const TileQuad& quad);

protected:
    TiledGrid3DAction() = default;
    // The target's grid when it is tiled and of the effect's size; updates
    // do nothing without one.
    TiledGrid3D* tiledGrid() const;

    // Calls visit(grid, position) for every tile, column by column (tile
    // number i * rows + j). False, with nothing visited, without a grid.
    template <class Visit> bool forEachTile(Visit&& visit) const;
    // The body of the tile effects' update: sets each tile to what
    // move(quad, position) makes of its rest quad. False without a grid.
    template <class Move> bool moveTiles(Move&& move);
};

template <class Visit> bool TiledGrid3DAction::forEachTile(Visit&& visit) const
{
    TiledGrid3D* grid = tiledGrid();
    if (!grid)
        return false;
    const unsigned int columns = static_cast<unsigned int>(_gridSize.width);
    const unsigned int rows = static_cast<unsigned int>(_gridSize.height);
    for (unsigned int i = 0; i < columns; ++i) {
        for (unsigned int j = 0; j < rows; ++j)
            visit(*grid, Vec2(static_cast<float>(i), static_cast<float>(j)));
    }
    return true;
}

template <class Move> bool TiledGrid3DAction::moveTiles(Move&& move)
{
    return forEachTile([&move](TiledGrid3D& grid, const Vec2& pos) {
        TileQuad quad = grid.restTileAt(pos);
        move(quad, pos);
        grid.setTileAt(pos, quad);
    });
}

} // namespace e2d
