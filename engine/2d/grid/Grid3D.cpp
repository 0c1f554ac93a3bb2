/*
 * Lays a mesh of shared points over the grid's rectangle, keeping a rest copy beside the drawn
 * vertices. calculateVertexPoints builds both from the texture, the step and the flip flag;
 * effects then read the rest points and write the drawn ones, with pointIndex checking each
 * position first. beforeBlit and afterBlit go around the drawing and share the saved depth state.
 */
#include "2d/grid/Grid3D.h"

#include "base/GLCalls.h"
#include "base/Log.h"
#include "math/TruncatedInt.h"
#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"
#include "renderer/RenderState.h"
#include "renderer/Texture2D.h"

#include <new>

namespace e2d {

bool Grid3D::acceptsGridSize(const Size& gridSize) const
{
    if (!GridBase::acceptsGridSize(gridSize))
        return false;
    // Sizes from scripts can be anything; the huge ones end at the unsigned
    // range and are refused with the rest.
    const double points = (static_cast<double>(truncatedInt<unsigned int>(gridSize.width)) + 1) *
                          (static_cast<double>(truncatedInt<unsigned int>(gridSize.height)) + 1);
    // Indices are 16 bits wide, so 65536 points is the most they can address. A grid of 255 x 255
    // cells has exactly 256 x 256 points and passes; 256 x 255 is refused. Doubles keep the
    // product from wrapping round.
    return points <= 65536.0;
}

std::size_t Grid3D::pointIndex(const Vec2& pos, const char* caller) const
{
    // Effects pass their own grid points; scripts may pass anything.
    const float point = pos.x * (_gridSize.height + 1) + pos.y;
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
    // It must come before the cast below, which is undefined for values the integer type cannot
    // hold.
    if (!(point >= 0.0f && point < static_cast<float>(_vertices.size() / 3))) {
        log("Grid3D::%s: (%g, %g) refused: no point of the %gx%g grid", caller, static_cast<double>(pos.x),
            static_cast<double>(pos.y), static_cast<double>(_gridSize.width), static_cast<double>(_gridSize.height));
        return kNoPoint;
    }
    // The fraction is dropped before the multiplication, so the result is the x of a point and
    // never its y or z. On a 10 x 10 grid (2, 3) is point 2 * 11 + 3 = 25, at float 75.
    return static_cast<std::size_t>(point) * 3;
}

Vec3 Grid3D::restVertexAt(const Vec2& pos) const
{
    const std::size_t i = pointIndex(pos, "restVertexAt");
    return i == kNoPoint ? Vec3::ZERO : Vec3(_originalVertices[i], _originalVertices[i + 1], _originalVertices[i + 2]);
}

Vec3 Grid3D::vertexAt(const Vec2& pos) const
{
    const std::size_t i = pointIndex(pos, "vertexAt");
    return i == kNoPoint ? Vec3::ZERO : Vec3(_vertices[i], _vertices[i + 1], _vertices[i + 2]);
}

void Grid3D::setVertexAt(const Vec2& pos, const Vec3& vertex)
{
    const std::size_t i = pointIndex(pos, "setVertexAt");
    if (i == kNoPoint)
        return;
    _vertices[i] = vertex.x;
    _vertices[i + 1] = vertex.y;
    _vertices[i + 2] = vertex.z;
}

void Grid3D::beforeBlit()
{
    // The flag must keep its value until afterBlit has run; otherwise the depth state is left
    // changed or is restored from old fields.
    if (!_needDepthTestForBlit)
        return;
    _oldDepthTestValue = glc::isEnabled(GL_DEPTH_TEST) != GL_FALSE;
    GLboolean depthWrite = GL_FALSE;
    glc::getBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    _oldDepthWriteValue = depthWrite != GL_FALSE;
    glc::enable(GL_DEPTH_TEST);
    glc::depthMask(GL_TRUE);
    // The default state block gets the same values as GL, so the two agree during the blit;
    // afterBlit sets both back.
    if (RenderState::StateBlock::defaultState) {
        RenderState::StateBlock::defaultState->setDepthTest(true);
        RenderState::StateBlock::defaultState->setDepthWrite(true);
    }
}

void Grid3D::afterBlit()
{
    if (!_needDepthTestForBlit)
        return;
    if (_oldDepthTestValue)
        glc::enable(GL_DEPTH_TEST);
    else
        glc::disable(GL_DEPTH_TEST);
    glc::depthMask(_oldDepthWriteValue ? GL_TRUE : GL_FALSE);
    if (RenderState::StateBlock::defaultState) {
        RenderState::StateBlock::defaultState->setDepthTest(_oldDepthTestValue);
        RenderState::StateBlock::defaultState->setDepthWrite(_oldDepthWriteValue);
    }
}

// Needs the texture to be set and the grid size to have passed acceptsGridSize, since the indices
// below are cut to 16 bits without a check.
void Grid3D::calculateVertexPoints()
{
    const unsigned int columns = static_cast<unsigned int>(_gridSize.width);
    const unsigned int rows = static_cast<unsigned int>(_gridSize.height);
    const float width = static_cast<float>(_texture->getPixelsWide());
    const float height = static_cast<float>(_texture->getPixelsHigh());
    const float contentHeight = _texture->getContentSizeInPixels().height;
    const std::size_t points = static_cast<std::size_t>(columns + 1) * (rows + 1);

    _vertices.assign(points * 3, 0.0f);
    _texCoordinates.assign(points * 2, 0.0f);
    _indices.assign(static_cast<std::size_t>(columns) * rows * 6, 0);

    for (unsigned int x = 0; x < columns; ++x) {
        for (unsigned int y = 0; y < rows; ++y) {
            // Cells are numbered row by row, while points are numbered column by column.
            const std::size_t cell = static_cast<std::size_t>(y) * columns + x;
            const float x1 = x * _step.x + _gridRect.origin.x;
            const float x2 = x1 + _step.x;
            const float y1 = y * _step.y + _gridRect.origin.y;
            const float y2 = y1 + _step.y;
            // The corners in order around the cell. On a 2 x 2 grid the cell at column 1, row 0
            // has a = 3, b = 6, c = 7 and d = 4.
            const GLushort a = static_cast<GLushort>(x * (rows + 1) + y);
            const GLushort b = static_cast<GLushort>((x + 1) * (rows + 1) + y);
            const GLushort c = static_cast<GLushort>((x + 1) * (rows + 1) + (y + 1));
            const GLushort d = static_cast<GLushort>(x * (rows + 1) + (y + 1));
            // Two triangles that share the diagonal from b to d and wind the same way.
            const GLushort cellIndices[6] = {a, b, d, b, c, d};
            for (int k = 0; k < 6; ++k)
                _indices[cell * 6 + k] = cellIndices[k];

            const GLushort corners[4] = {a, b, c, d};
            const float px[4] = {x1, x2, x2, x1};
            const float py[4] = {y1, y1, y2, y2};
            // An inner point is written by each of the four cells that meet there, with the same
            // place apart from rounding.
            for (int k = 0; k < 4; ++k) {
                const std::size_t p = corners[k];
                _vertices[p * 3] = px[k];
                _vertices[p * 3 + 1] = py[k];
                _vertices[p * 3 + 2] = 0.0f;
                _texCoordinates[p * 2] = px[k] / width;
                // The flip mirrors within the content, but the division is by the full texture
                // height. With 300 content pixels in a texture 512 high, y = 0 maps to 300 / 512,
                // about 0.59, and y = 300 to 0.
                _texCoordinates[p * 2 + 1] = _isTextureFlipped ? (contentHeight - py[k]) / height : py[k] / height;
            }
        }
    }
    // Copied only once the mesh is complete. Both arrays need the same length, because pointIndex
    // checks positions against _vertices alone.
    _originalVertices = _vertices;
}

} // namespace e2d
