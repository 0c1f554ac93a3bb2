#pragma once
// The vertices of one region or mesh attachment, made when the skeleton data
// is read: texture coordinates are filled once, positions and colours are
// rewritten by each draw. The index list is borrowed (the shared quad list or
// the mesh's own triangles).

#include "renderer/TrianglesCommand.h"

namespace e2d {
class Texture2D;
}

namespace spine {

class AttachmentVertices {
public:
    // Vertices start zeroed. The texture is not retained: the atlas page
    // holds it.
    AttachmentVertices(e2d::Texture2D* texture, int vertexCount, unsigned short* indices, int indexCount);
    virtual ~AttachmentVertices();
    AttachmentVertices(const AttachmentVertices&) = delete;
    AttachmentVertices& operator=(const AttachmentVertices&) = delete;

    e2d::Texture2D* getTexture() const { return _texture; }
    e2d::TrianglesCommand::Triangles& getTriangles() { return _triangles; }
    const e2d::TrianglesCommand::Triangles& getTriangles() const { return _triangles; }

private:
    e2d::Texture2D* _texture;
    e2d::TrianglesCommand::Triangles _triangles;
};

} // namespace spine
