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
    // Positions are (column, row). One that falls outside the mesh is
    // refused with a log line: reads give a quad of zeroes, writes change
    // nothing.
    TileQuad restTileAt(const Vec2& pos) const;
    TileQuad tileAt(const Vec2& pos) const;
    void setTileAt(const Vec2& pos, const TileQuad& quad);

    void blit() override;
    void calculateVertexPoints() override;

protected:
    friend GridMesh;
    TiledGrid3D() = default;
    bool acceptsGridSize(const Size& gridSize) const override;
    static constexpr std::size_t kNoTile = static_cast<std::size_t>(-1);
    // The first float of the tile's quad in the vertex arrays, or kNoTile.
    std::size_t tileIndex(const Vec2& pos, const char* caller) const;
};

} // namespace e2d
