#pragma once
// A grid whose cells own their four corners, so tiles can move apart. Tile
// (column i, row j) is tile number i * rows + j; its quad's corners are in
// the order bottom left, bottom right, top left, top right.

#include "2d/grid/GridMesh.h"
#include "math/Vec3.h"

#include <GLES2/gl2.h>

#include <vector>

namespace e2d {

struct TileQuad {
    Vec3 bl;
    Vec3 br;
    Vec3 tl;
    Vec3 tr;
};

class TiledGrid3D : public GridMesh<TiledGrid3D> {
public:
    // Positions are (column, row); callers pass valid ones.
    TileQuad restTileAt(const Vec2& pos) const;
    TileQuad tileAt(const Vec2& pos) const;
    void setTileAt(const Vec2& pos, const TileQuad& quad);

    void blit() override;
    void calculateVertexPoints() override;

protected:
    friend GridMesh;
    TiledGrid3D() = default;
    bool acceptsGridSize(const Size& gridSize) const override;
    std::size_t tileIndex(const Vec2& pos) const;
};

} // namespace e2d
