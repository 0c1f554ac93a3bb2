/*
 * Declares a reference-counted set of vertex streams, each pairing a buffer with the layout of one
 * attribute inside it. Streams are set first, then use() applies them before a draw.
 */
#pragma once
// Binds vertex buffers to attribute slots: one stream per semantic, visited
// in ascending semantic order.

#include "renderer/RendererFoundation.h"

#include <GLES2/gl2.h>

#include <map>

namespace e2d {

class VertexBuffer;

struct VertexStreamAttribute {
    bool _normalize = false;
    // In bytes from the start of a vertex; the stride comes from the buffer.
    int _offset = 0;
    int _semantic = 0;
    int _type = 0;
    int _size = 0;
};

class VertexData : public Ref {
public:
    static VertexData* create();

    bool setStream(VertexBuffer* buffer, const VertexStreamAttribute& stream);
    void removeStream(int semantic);
    const VertexStreamAttribute* getStreamAttribute(int semantic) const;
    VertexBuffer* getStreamBuffer(int semantic) const;
    ssize_t getVertexStreamCount() const { return static_cast<ssize_t>(_vertexStreams.size()); }

    void use();

protected:
    VertexData() = default;
    ~VertexData() override;

    struct BufferAttribute {
        VertexBuffer* _buffer = nullptr;
        VertexStreamAttribute _stream;
    };
    // The key equals the entry's own _stream._semantic; the buffer pointers are never null.
    std::map<int, BufferAttribute> _vertexStreams;
};

} // namespace e2d
