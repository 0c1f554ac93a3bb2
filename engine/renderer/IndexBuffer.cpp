/*
 * Allocates a fixed-size GL index buffer and fills it later in ranges, with sizes given in indices
 * and turned into bytes here. Both init and updateIndices leave no element buffer bound, so a draw
 * has to bind its own.
 */
#include "renderer/IndexBuffer.h"

#include "base/GLCalls.h"
#include "base/Log.h"

#include <new>

namespace e2d {

IndexBuffer* IndexBuffer::create(IndexType type, int number, GLenum usage)
{
    auto* buffer = new (std::nothrow) IndexBuffer();
    if (buffer && buffer->init(type, number, usage)) {
        buffer->autorelease();
        return buffer;
    }
    delete buffer;
    return nullptr;
}

IndexBuffer::~IndexBuffer()
{
    // A refused init leaves _vbo at 0, which GL never reports as a buffer, so nothing is deleted.
    if (glc::isBuffer(_vbo))
        glc::deleteBuffers(1, &_vbo);
}

bool IndexBuffer::init(IndexType type, int number, GLenum usage)
{
    if (number <= 0) {
        log("IndexBuffer: %d indices refused", number);
        return false;
    }
    _type = type;
    _indexNumber = number;
    _usage = usage;
    glc::genBuffers(1, &_vbo);
    glc::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, _vbo);
    glc::bufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(getSizePerIndex()) * number, nullptr, usage);
    glc::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    return true;
}

bool IndexBuffer::updateIndices(const void* indices, int count, int begin)
{
    if (count <= 0 || !indices) {
        log("IndexBuffer::updateIndices: %d indices from %p refused", count, indices);
        return false;
    }
    if (begin < 0)
        begin = 0;
    if (begin >= _indexNumber) {
        log("IndexBuffer::updateIndices: begin %d is past the %d indices", begin, _indexNumber);
        return false;
    }
    // The range is cut to fit: with 10 indices, begin 8 and count 5 write 2 indices and still
    // return true. At 2 bytes each they start at byte 16.
    if (count > _indexNumber - begin)
        count = _indexNumber - begin;
    glc::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, _vbo);
    glc::bufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(begin) * getSizePerIndex(),
                       static_cast<GLsizeiptr>(count) * getSizePerIndex(), indices);
    glc::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    return true;
}

} // namespace e2d
