/*
 * Holds the GL name, index width and fixed capacity of an index buffer that create allocates
 * without contents and updateIndices fills.
 */
#pragma once
// A GL element buffer of 16- or 32-bit indices; no CPU copy is kept.

#include "renderer/RendererFoundation.h"

#include <GLES2/gl2.h>

namespace e2d {

class IndexBuffer : public Ref {
public:
    enum class IndexType { INDEX_TYPE_SHORT_16, INDEX_TYPE_UINT_32 };

    static IndexBuffer* create(IndexType type, int number, GLenum usage = GL_STATIC_DRAW);

    bool updateIndices(const void* indices, int count, int begin);

    IndexType getType() const { return _type; }
    // Size and offset arithmetic uses this byte width, so 100 indices take 200 bytes or 400.
    int getSizePerIndex() const { return _type == IndexType::INDEX_TYPE_UINT_32 ? 4 : 2; }
    int getIndexNumber() const { return _indexNumber; }
    GLuint getVBO() const { return _vbo; }

protected:
    IndexBuffer() = default;
    ~IndexBuffer() override;
    bool init(IndexType type, int number, GLenum usage);

    GLuint _vbo = 0;
    IndexType _type = IndexType::INDEX_TYPE_SHORT_16;
    int _indexNumber = 0;
    GLenum _usage = GL_STATIC_DRAW;
};

} // namespace e2d
