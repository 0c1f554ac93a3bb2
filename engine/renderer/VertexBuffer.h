#pragma once
// A GL array buffer of fixed capacity; no CPU copy is kept.

#include "renderer/RendererFoundation.h"

#include <GLES2/gl2.h>

namespace e2d {

class VertexBuffer : public Ref {
public:
    static VertexBuffer* create(int sizePerVertex, int vertexNumber, GLenum usage = GL_STATIC_DRAW);

    // Writes count vertices from begin; the range is clipped to the buffer.
    bool updateVertices(const void* vertices, int count, int begin);

    int getSizePerVertex() const { return _sizePerVertex; }
    int getVertexNumber() const { return _vertexNumber; }
    GLuint getVBO() const { return _vbo; }

protected:
    VertexBuffer() = default;
    ~VertexBuffer() override;
    bool init(int sizePerVertex, int vertexNumber, GLenum usage);

    GLuint _vbo = 0;
    int _sizePerVertex = 0;
    int _vertexNumber = 0;
    GLenum _usage = GL_STATIC_DRAW;
};

} // namespace e2d
