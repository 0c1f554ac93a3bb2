/*
 * Builds and draws a mesh in which each tile has four vertices of its own, and gives access to
 * single tiles. calculateVertexPoints() fills the vertex, texture and index arrays and copies the
 * vertices as the rest positions. restTileAt() reads that copy, while tileAt() and setTileAt()
 * work on the live array that blit() draws, so an effect can start again from the unmoved tile.
 */
#include "2d/grid/TiledGrid3D.h"

#include "base/Log.h"
#include "math/TruncatedInt.h"
#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"
#include "renderer/RenderEnvironment.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

#include <new>

namespace e2d {

bool TiledGrid3D::acceptsGridSize(const Size& gridSize) const
{
    if (!GridBase::acceptsGridSize(gridSize))
        return false;
    // Sizes from scripts can be anything; the huge ones end at the unsigned
    // range and are refused with the rest.
    const double tiles = static_cast<double>(truncatedInt<unsigned int>(gridSize.width)) *
                         static_cast<double>(truncatedInt<unsigned int>(gridSize.height));
    // Each tile has 4 vertices and the indices are GLushort: 128 x 128 = 16384 tiles use vertices
    // 0 to 65535, the whole 16-bit range. One more tile would wrap round to the first vertices.
    // The product is taken in double so that two huge sizes cannot overflow it.
    return tiles <= 16384.0;
}

std::size_t TiledGrid3D::tileIndex(const Vec2& pos, const char* caller) const
{
    // Effects pass their own tiles; scripts may pass anything.
    const float tile = _gridSize.height * pos.x + pos.y;
    // The test is negated so that NaN, which fails both comparisons, is refused too. A tile takes
    // 12 floats: x, y and z for 4 corners.
    if (!(tile >= 0.0f && tile < static_cast<float>(_vertices.size() / 12))) {
        log("TiledGrid3D::%s: (%g, %g) refused: no tile of the %gx%g grid", caller, static_cast<double>(pos.x),
            static_cast<double>(pos.y), static_cast<double>(_gridSize.width), static_cast<double>(_gridSize.height));
        return kNoTile;
    }
    // With 4 rows, (2, 1) is tile 9 and starts at float 108. Cutting to a whole number before
    // multiplying keeps the result on the first float of a tile.
    return static_cast<std::size_t>(tile) * 12;
}

namespace {

TileQuad tiledGridQuadAt(const std::vector<GLfloat>& v, std::size_t i)
{
    return TileQuad{Vec3(v[i], v[i + 1], v[i + 2]), Vec3(v[i + 3], v[i + 4], v[i + 5]),
                    Vec3(v[i + 6], v[i + 7], v[i + 8]), Vec3(v[i + 9], v[i + 10], v[i + 11])};
}

} // namespace

TileQuad TiledGrid3D::restTileAt(const Vec2& pos) const
{
    const std::size_t i = tileIndex(pos, "restTileAt");
    return i == kNoTile ? TileQuad{} : tiledGridQuadAt(_originalVertices, i);
}

TileQuad TiledGrid3D::tileAt(const Vec2& pos) const
{
    const std::size_t i = tileIndex(pos, "tileAt");
    return i == kNoTile ? TileQuad{} : tiledGridQuadAt(_vertices, i);
}

void TiledGrid3D::setTileAt(const Vec2& pos, const TileQuad& quad)
{
    const std::size_t i = tileIndex(pos, "setTileAt");
    if (i == kNoTile)
        return;
    const Vec3* corners[4] = {&quad.bl, &quad.br, &quad.tl, &quad.tr};
    for (int k = 0; k < 4; ++k) {
        _vertices[i + k * 3] = corners[k]->x;
        _vertices[i + k * 3 + 1] = corners[k]->y;
        _vertices[i + k * 3 + 2] = corners[k]->z;
    }
}

void TiledGrid3D::blit()
{
    if (!drawMesh(_vertices, _texCoordinates, _indices))
        return;
    if (Renderer* renderer = RenderEnvironment::getRenderer()) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(static_cast<ssize_t>(_indices.size()));
    }
}

void TiledGrid3D::calculateVertexPoints()
{
    const unsigned int columns = static_cast<unsigned int>(_gridSize.width);
    const unsigned int rows = static_cast<unsigned int>(_gridSize.height);
    const float width = static_cast<float>(_texture->getPixelsWide());
    const float height = static_cast<float>(_texture->getPixelsHigh());
    const float contentHeight = _texture->getContentSizeInPixels().height;
    const std::size_t tiles = static_cast<std::size_t>(columns) * rows;

    _vertices.assign(tiles * 12, 0.0f);
    _texCoordinates.assign(tiles * 8, 0.0f);
    _indices.assign(tiles * 6, 0);

    std::size_t tile = 0;
    for (unsigned int x = 0; x < columns; ++x) {
        for (unsigned int y = 0; y < rows; ++y, ++tile) {
            const float x1 = x * _step.x + _gridRect.origin.x;
            const float x2 = x1 + _step.x;
            const float y1 = y * _step.y + _gridRect.origin.y;
            const float y2 = y1 + _step.y;
            // The corners run bottom left, bottom right, top left, top right, the order in which
            // tiledGridQuadAt() and setTileAt() read and write them.
            const float px[4] = {x1, x2, x1, x2};
            const float py[4] = {y1, y1, y2, y2};
            for (int k = 0; k < 4; ++k) {
                _vertices[tile * 12 + k * 3] = px[k];
                _vertices[tile * 12 + k * 3 + 1] = py[k];
                _vertices[tile * 12 + k * 3 + 2] = 0.0f;
                _texCoordinates[tile * 8 + k * 2] = px[k] / width;
                // A flipped texture is read from the content height downwards: with content 300
                // high in a texture of 512, y 0 maps to 300/512 and y 300 to 0.
                _texCoordinates[tile * 8 + k * 2 + 1] =
                    _isTextureFlipped ? (contentHeight - py[k]) / height : py[k] / height;
            }
            const GLushort base = static_cast<GLushort>(tile * 4);
            // Two triangles, bottom left to top left and bottom right to top right, share the
            // diagonal between the bottom right and top left corners.
            const GLushort quadIndices[6] = {base,
                                             static_cast<GLushort>(base + 1),
                                             static_cast<GLushort>(base + 2),
                                             static_cast<GLushort>(base + 1),
                                             static_cast<GLushort>(base + 2),
                                             static_cast<GLushort>(base + 3)};
            for (int k = 0; k < 6; ++k)
                _indices[tile * 6 + k] = quadIndices[k];
        }
    }
    // Copied once all tiles are placed; restTileAt() depends on this copy staying unmoved.
    _originalVertices = _vertices;
}

} // namespace e2d
