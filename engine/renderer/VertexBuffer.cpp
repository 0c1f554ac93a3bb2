/*
 * Creates a GL array buffer with room for a fixed number of vertices and overwrites ranges of it
 * on request. The factory returns an autoreleased object, or null when init refuses the sizes.
 * Both init and updates bind the buffer for their own work and leave binding 0 behind, so drawing
 * code must bind it again.
 */
#include "renderer/VertexBuffer.h"

#include "base/GLCalls.h"
#include "base/Log.h"

#include <new>

namespace e2d {

VertexBuffer* VertexBuffer::create(int sizePerVertex, int vertexNumber, GLenum usage)
{
    auto* buffer = new (std::nothrow) VertexBuffer();
    if (buffer && buffer->init(sizePerVertex, vertexNumber, usage)) {
        buffer->autorelease();
        return buffer;
    }
    delete buffer;
    return nullptr;
}

VertexBuffer::~VertexBuffer()
{
    // After a refused init the name is still 0, which GL never reports as a buffer, so nothing is
    // deleted.
    if (glc::isBuffer(_vbo))
        glc::deleteBuffers(1, &_vbo);
}

bool VertexBuffer::init(int sizePerVertex, int vertexNumber, GLenum usage)
{
    if (sizePerVertex <= 0 || vertexNumber <= 0) {
        log("VertexBuffer: %d vertices of %d bytes refused", vertexNumber, sizePerVertex);
        return false;
    }
    _sizePerVertex = sizePerVertex;
    _vertexNumber = vertexNumber;
    _usage = usage;
    glc::genBuffers(1, &_vbo);
    glc::bindBuffer(GL_ARRAY_BUFFER, _vbo);
    // Null data reserves storage with undefined contents. The cast comes before the multiplication
    // so that the product is not computed in int.
    glc::bufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizePerVertex) * vertexNumber, nullptr, usage);
    glc::bindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

bool VertexBuffer::updateVertices(const void* vertices, int count, int begin)
{
    if (count <= 0 || !vertices) {
        log("VertexBuffer::updateVertices: %d vertices from %p refused", count, vertices);
        return false;
    }
    if (begin < 0)
        begin = 0;
    if (begin >= _vertexNumber) {
        log("VertexBuffer::updateVertices: begin %d is past the %d vertices", begin, _vertexNumber);
        return false;
    }
    // With 100 vertices, begin 90 and count 20, only 10 are written. Subtracting avoids the int
    // overflow that begin + count could cause.
    if (count > _vertexNumber - begin)
        count = _vertexNumber - begin;
    glc::bindBuffer(GL_ARRAY_BUFFER, _vbo);
    glc::bufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(begin) * _sizePerVertex,
                       static_cast<GLsizeiptr>(count) * _sizePerVertex, vertices);
    glc::bindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

} // namespace e2d
