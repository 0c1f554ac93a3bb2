#pragma once
// A grid whose cells own their four corners, so tiles can move apart. Tile
// (column i, row j) is tile number i * rows + j; its quad's corners are in
// the order bottom left, bottom right, top left, top right.

#include "2d/grid/GridBase.h"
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

class TiledGrid3D : public GridBase {
public:
    static TiledGrid3D* create(const Size& gridSize);
    static TiledGrid3D* create(const Size& gridSize, const Rect& rect);
    static TiledGrid3D* create(const Size& gridSize, Texture2D* texture, bool flipped);
    static TiledGrid3D* create(const Size& gridSize, Texture2D* texture, bool flipped, const Rect& rect);

    // Positions are (column, row); callers pass valid ones.
    TileQuad restTileAt(const Vec2& pos) const;
    TileQuad tileAt(const Vec2& pos) const;
    void setTileAt(const Vec2& pos, const TileQuad& quad);

    void blit() override;
    void reuse() override;
    void calculateVertexPoints() override;

protected:
    TiledGrid3D() = default;
    bool acceptsGridSize(const Size& gridSize) const override;
    std::size_t tileIndex(const Vec2& pos) const;

    std::vector<GLfloat> _texCoordinates;
    std::vector<GLfloat> _vertices;
    std::vector<GLfloat> _originalVertices;
    std::vector<GLushort> _indices;
};

} // namespace e2d
