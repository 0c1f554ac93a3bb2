/*
 * Projects points to view space on the CPU and draws coloured vertices straight from caller-owned
 * arrays, which must stay valid until the draw calls return.
 */
#include "renderer/ViewSpaceColorDraw.h"

#include "base/GLCalls.h"
#include "math/Vec4.h"
#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"
#include "renderer/RenderEnvironment.h"
#include "renderer/Renderer.h"

namespace e2d {

Vec3 ViewSpaceColorDraw::toViewSpace(const Mat4& modelView, const Vec2& point, float z)
{
    Vec4 corner(point.x, point.y, z, 1.0f);
    modelView.transformVector(&corner);
    return Vec3(corner.x / corner.w, corner.y / corner.w, corner.z / corner.w);
}

void ViewSpaceColorDraw::draw(GLProgram* program, const Mat4& transform, const Vec3* positions, const Color4F* colors,
                              const BlendFunc& blend, GLenum mode, int vertexCount, int verticesPerShape)
{
    if (!program || verticesPerShape <= 0)
        return;
    program->use();
    program->setUniformsForBuiltins(transform);
    // Vertex array 0 and, below, array buffer 0 make GL read the attribute pointers as client
    // memory addresses; with a buffer bound they would be taken as offsets into it.
    GL::bindVAO(0);
    GL::enableVertexAttribs((1u << GLProgram::VERTEX_ATTRIB_POSITION) | (1u << GLProgram::VERTEX_ATTRIB_COLOR));
    glc::bindBuffer(GL_ARRAY_BUFFER, 0);
    glc::vertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0, positions);
    glc::vertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, 0, colors);
    GL::blendFunc(blend.src, blend.dst);
    // An incomplete last run is left out: 10 vertices in runs of 4 draw from 0 and 4 only.
    for (int first = 0; first + verticesPerShape <= vertexCount; first += verticesPerShape)
        glc::drawArrays(mode, first, verticesPerShape);
    if (Renderer* statistics = RenderEnvironment::getRenderer()) {
        statistics->addDrawnBatches(1);
        statistics->addDrawnVertices(vertexCount);
    }
}

} // namespace e2d
