/*
 * Maintains a map from attribute slot to a vertex buffer and its layout, and points GL at all of
 * them in use(). Each map entry holds one reference to its buffer, taken in setStream and given
 * back on replacement, removal or destruction. Streams may share a buffer, as interleaved
 * attributes do.
 */
#include "renderer/VertexData.h"

#include "base/GLCalls.h"
#include "base/Log.h"
#include "renderer/GLStateCache.h"
#include "renderer/VertexBuffer.h"

#include <new>

namespace e2d {

VertexData* VertexData::create()
{
    auto* data = new (std::nothrow) VertexData();
    if (data)
        data->autorelease();
    return data;
}

VertexData::~VertexData()
{
    for (auto& entry : _vertexStreams)
        entry.second._buffer->release();
}

bool VertexData::setStream(VertexBuffer* buffer, const VertexStreamAttribute& stream)
{
    if (!buffer)
        return false;
    // The semantic serves directly as the attribute index and as a shift count in use(), so it is
    // checked before being stored.
    if (stream._semantic < 0 || stream._semantic > 15) {
        log("VertexData::setStream: semantic %d refused: attribute slots are 0 to 15", stream._semantic);
        return false;
    }
    auto it = _vertexStreams.find(stream._semantic);
    if (it == _vertexStreams.end()) {
        buffer->retain();
        _vertexStreams[stream._semantic] = BufferAttribute{buffer, stream};
    } else {
        // Retains before releasing: if the same buffer is set again, releasing first could destroy
        // it.
        buffer->retain();
        it->second._buffer->release();
        it->second._buffer = buffer;
        it->second._stream = stream;
    }
    return true;
}

void VertexData::removeStream(int semantic)
{
    auto it = _vertexStreams.find(semantic);
    if (it != _vertexStreams.end()) {
        it->second._buffer->release();
        _vertexStreams.erase(it);
    }
}

const VertexStreamAttribute* VertexData::getStreamAttribute(int semantic) const
{
    auto it = _vertexStreams.find(semantic);
    // Points into the map entry: removing the stream invalidates it, and setting the same semantic
    // again changes what it points at.
    return it == _vertexStreams.end() ? nullptr : &it->second._stream;
}

VertexBuffer* VertexData::getStreamBuffer(int semantic) const
{
    auto it = _vertexStreams.find(semantic);
    return it == _vertexStreams.end() ? nullptr : it->second._buffer;
}

void VertexData::use()
{
    uint32_t flags = 0;
    // Builds one bit per slot: semantics 0 and 2 give 1 | 4 = 5.
    for (const auto& entry : _vertexStreams)
        flags |= 1u << entry.second._stream._semantic;
    GL::enableVertexAttribs(flags);

    // GL buffer names are never 0, so the first stream always binds. Later ones rebind only when
    // the buffer changes.
    GLuint lastVBO = 0;
    for (const auto& entry : _vertexStreams) {
        const VertexStreamAttribute& attribute = entry.second._stream;
        VertexBuffer* buffer = entry.second._buffer;
        if (buffer->getVBO() != lastVBO) {
            lastVBO = buffer->getVBO();
            glc::bindBuffer(GL_ARRAY_BUFFER, lastVBO);
        }
        // GL records the currently bound buffer with each pointer, so the bind above must come
        // first. The offset, passed as a pointer, counts bytes into that buffer.
        glc::vertexAttribPointer(static_cast<GLuint>(attribute._semantic), attribute._size,
                                 static_cast<GLenum>(attribute._type), attribute._normalize ? GL_TRUE : GL_FALSE,
                                 buffer->getSizePerVertex(),
                                 reinterpret_cast<const void*>(static_cast<uintptr_t>(attribute._offset)));
    }
}

} // namespace e2d
