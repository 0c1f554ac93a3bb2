/*
 * Keeps the GL mesh that background brushes draw with and offers factories for the kinds of brush.
 * uploadMesh replaces the vertex and index buffers and releaseMesh frees them, with zero handles
 * standing for no mesh. Both need the GL context current, and so does destroying a brush that
 * holds a mesh.
 */
#include "2d/core/CameraBackgroundBrush.h"

#include "2d/core/CameraBackgroundColorBrush.h"
#include "2d/core/CameraBackgroundDepthBrush.h"
#include "2d/core/CameraBackgroundSkyBoxBrush.h"
#include "base/GLCalls.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/RenderEnvironment.h"

namespace e2d {

CameraBackgroundBrush::~CameraBackgroundBrush()
{
    releaseMesh();
    if (_glProgramState)
        _glProgramState->release();
}

void CameraBackgroundBrush::releaseMesh()
{
    if (_vertexBuffer)
        glc::deleteBuffers(1, &_vertexBuffer);
    if (_indexBuffer)
        glc::deleteBuffers(1, &_indexBuffer);
    // Zeroed so that a repeated call, such as the destructor's after an earlier release, deletes
    // nothing twice.
    _vertexBuffer = _indexBuffer = 0;
    if (_vao) {
        // Unbound first so that the array is not current when its name is deleted.
        GL::bindVAO(0);
        glc::deleteVertexArrays(1, &_vao);
        _vao = 0;
    }
}

void CameraBackgroundBrush::uploadMesh(const void* vertices, std::size_t vertexBytes, const void* indices,
                                       std::size_t indexBytes)
{
    // Frees the previous mesh before its handles are overwritten, which would otherwise leak the
    // GL objects.
    releaseMesh();
    if (RenderEnvironment::supportsShareableVAO()) {
        glc::genVertexArrays(1, &_vao);
        // Must be bound before the index buffer, because a vertex array records the element buffer
        // binding. The array and both buffers are still bound on return.
        GL::bindVAO(_vao);
    }
    glc::genBuffers(1, &_vertexBuffer);
    glc::bindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    glc::bufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexBytes), vertices, GL_STATIC_DRAW);
    glc::genBuffers(1, &_indexBuffer);
    glc::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    glc::bufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexBytes), indices, GL_STATIC_DRAW);
}

CameraBackgroundBrush* CameraBackgroundBrush::createNoneBrush()
{
    auto* brush = new CameraBackgroundBrush();
    brush->init();
    // The caller must retain the brush to keep it, as setBackgroundBrush does.
    brush->autorelease();
    return brush;
}

CameraBackgroundDepthBrush* CameraBackgroundBrush::createDepthBrush(float depth)
{
    return CameraBackgroundDepthBrush::create(depth);
}

CameraBackgroundColorBrush* CameraBackgroundBrush::createColorBrush(const Color4F& color, float depth)
{
    return CameraBackgroundColorBrush::create(color, depth);
}

CameraBackgroundSkyBoxBrush*
CameraBackgroundBrush::createSkyboxBrush(const std::string& positiveX, const std::string& negativeX,
                                         const std::string& positiveY, const std::string& negativeY,
                                         const std::string& positiveZ, const std::string& negativeZ)
{
    return CameraBackgroundSkyBoxBrush::create(positiveX, negativeX, positiveY, negativeY, positiveZ, negativeZ);
}

} // namespace e2d
