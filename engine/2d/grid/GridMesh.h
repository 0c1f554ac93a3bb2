#pragma once
// Grid3D and TiledGrid3D share this code: the arrays a mesh grid draws from
// (vertices, their rest copy, texture coordinates, indices), the create
// functions, reuse and the draw. Each grid lays out its own mesh in
// calculateVertexPoints and says where a grid position lives in it. Each
// grid keeps its constructor protected and befriends the template.

#include "2d/grid/GridBase.h"
#include "base/RefMaking.h"

#include <GLES2/gl2.h>

#include <new>
#include <vector>

namespace e2d {

template <class Self> class GridMesh : public GridBase {
public:
    // Null when the grid is refused (see GridBase::initWithSize).
    static Self* create(const Size& gridSize) { return create(gridSize, Rect::ZERO); }
    static Self* create(const Size& gridSize, const Rect& rect)
    {
        return initialised(new (std::nothrow) Self(), gridSize, rect);
    }
    static Self* create(const Size& gridSize, Texture2D* texture, bool flipped)
    {
        return create(gridSize, texture, flipped, Rect::ZERO);
    }
    static Self* create(const Size& gridSize, Texture2D* texture, bool flipped, const Rect& rect)
    {
        return initialised(new (std::nothrow) Self(), gridSize, texture, flipped, rect);
    }

    void blit() override { drawMesh(_vertices, _texCoordinates, _indices); }
    // While the reuse count lasts, the mesh as it is becomes the rest mesh.
    void reuse() override
    {
        if (_reuseGrid > 0) {
            _originalVertices = _vertices;
            --_reuseGrid;
        }
    }

protected:
    GridMesh() = default;

    template <class... Args> static Self* initialised(Self* grid, const Args&... args)
    {
        return initAutoreleased(grid, [&](Self* made) { return made->initWithSize(args...); });
    }

    std::vector<GLfloat> _texCoordinates;
    std::vector<GLfloat> _vertices;
    std::vector<GLfloat> _originalVertices;
    std::vector<GLushort> _indices;
};

} // namespace e2d
