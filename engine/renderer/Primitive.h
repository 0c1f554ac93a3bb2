/*
 * Describes a drawable range of shared buffers; the primitive retains both buffers, so several
 * primitives can draw different ranges of the same data.
 */
#pragma once
// Vertex data, an optional index buffer and the range to draw.

#include "renderer/RendererFoundation.h"

#include <GLES2/gl2.h>

namespace e2d {

class IndexBuffer;
class VertexData;

class Primitive : public Ref {
public:
    // Null when verts is null; indices may be null, and then the vertices are drawn in order.
    static Primitive* create(VertexData* verts, IndexBuffer* indices, int type);

    bool draw();

    const VertexData* getVertexData() const { return _verts; }
    const IndexBuffer* getIndexData() const { return _indices; }
    int getType() const { return _type; }
    void setStart(int start) { _start = start; }
    void setCount(int count) { _count = count; }
    int getStart() const { return _start; }
    int getCount() const { return _count; }

protected:
    Primitive() = default;
    ~Primitive() override;
    bool init(VertexData* verts, IndexBuffer* indices, int type);

    VertexData* _verts = nullptr;
    IndexBuffer* _indices = nullptr;
    // Start and count are in indices when there is an index buffer, otherwise in vertices.
    int _start = 0;
    int _count = 0;
    int _type = GL_TRIANGLES;
};

} // namespace e2d
