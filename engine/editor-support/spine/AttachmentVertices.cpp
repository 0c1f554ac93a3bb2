/*
 * Owns the zeroed vertex array it allocates for one attachment and frees it on destruction;
 * indices and texture are only pointed to, so they must outlive their use here.
 */
#include "editor-support/spine/AttachmentVertices.h"

namespace spine {

AttachmentVertices::AttachmentVertices(e2d::Texture2D* texture, int vertexCount, unsigned short* indices,
                                       int indexCount)
    : _texture(texture)
{
    _triangles.verts = new e2d::V3F_C4B_T2F[static_cast<std::size_t>(vertexCount)]();
    _triangles.vertCount = vertexCount;
    _triangles.indices = indices;
    _triangles.indexCount = indexCount;
}

AttachmentVertices::~AttachmentVertices()
{
    delete[] _triangles.verts;
}

} // namespace spine
