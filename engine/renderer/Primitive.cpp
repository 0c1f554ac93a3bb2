/*
 * Keeps vertex data and optional indices alive by retaining them, and issues the GL draw call for
 * the chosen range. The count starts at 0, so nothing is drawn until setCount is called.
 */
#include "renderer/Primitive.h"

#include "base/GLCalls.h"
#include "renderer/IndexBuffer.h"
#include "renderer/VertexData.h"

#include <new>

namespace e2d {

Primitive* Primitive::create(VertexData* verts, IndexBuffer* indices, int type)
{
    auto* primitive = new (std::nothrow) Primitive();
    if (primitive && primitive->init(verts, indices, type)) {
        primitive->autorelease();
        return primitive;
    }
    delete primitive;
    return nullptr;
}

Primitive::~Primitive()
{
    if (_verts)
        _verts->release();
    if (_indices)
        _indices->release();
}

bool Primitive::init(VertexData* verts, IndexBuffer* indices, int type)
{
    // Checked before anything is retained, so a failed init leaves nothing for the destructor to
    // release.
    if (!verts)
        return false;
    _verts = verts;
    _verts->retain();
    _indices = indices;
    if (_indices)
        _indices->retain();
    _type = type;
    return true;
}

bool Primitive::draw()
{
    if (!_verts)
        return false;
    _verts->use();
    if (_indices) {
        const GLenum type =
            _indices->getType() == IndexBuffer::IndexType::INDEX_TYPE_UINT_32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
        glc::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indices->getVBO());
        // GL takes the start as a byte offset but the count in indices: start 6 with 2-byte
        // indices gives offset 12.
        const auto offset = static_cast<uintptr_t>(_start) * static_cast<uintptr_t>(_indices->getSizePerIndex());
        glc::drawElements(static_cast<GLenum>(_type), _count, type, reinterpret_cast<const void*>(offset));
    } else {
        glc::drawArrays(static_cast<GLenum>(_type), _start, _count);
    }
    // Both bindings are cleared so that later draws do not pick up these buffers.
    glc::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glc::bindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

} // namespace e2d
