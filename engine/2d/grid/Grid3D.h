#pragma once
// A grid whose cells share their corners: one vertex per grid point, so a
// deformation keeps neighbouring cells joined. Grid point (column i, row j)
// lives at index i * (rows + 1) + j. The rest vertices are the undeformed
// mesh the effects start from; the vertices are what is drawn.

#include "2d/grid/GridMesh.h"
#include "math/Vec3.h"

#include <GLES2/gl2.h>

#include <vector>

namespace e2d {

class Grid3D : public GridMesh<Grid3D> {
public:
    // Positions are (column, row). One that falls outside the mesh is
    // refused with a log line: reads give zero, writes change nothing.
    Vec3 restVertexAt(const Vec2& pos) const;
    Vec3 vertexAt(const Vec2& pos) const;
    void setVertexAt(const Vec2& pos, const Vec3& vertex);

    bool getNeedDepthTestForBlit() const { return _needDepthTestForBlit; }
    void setNeedDepthTestForBlit(bool need) { _needDepthTestForBlit = need; }

    void beforeBlit() override;
    void afterBlit() override;
    void calculateVertexPoints() override;

    const std::vector<GLfloat>& getVertices() const { return _vertices; }
    const std::vector<GLfloat>& getTexCoordinates() const { return _texCoordinates; }
    const std::vector<GLushort>& getIndices() const { return _indices; }

protected:
    friend GridMesh;
    Grid3D() = default;
    bool acceptsGridSize(const Size& gridSize) const override;
    static constexpr std::size_t kNoPoint = static_cast<std::size_t>(-1);
    // The first float of the point in the vertex arrays, or kNoPoint.
    std::size_t pointIndex(const Vec2& pos, const char* caller) const;

    bool _needDepthTestForBlit = false;
    bool _oldDepthTestValue = false;
    bool _oldDepthWriteValue = false;
};

} // namespace e2d
