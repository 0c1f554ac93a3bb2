/*
 * Describes the 24-byte vertex record to GL from one table of attributes. Two entry points share
 * the loop over it and differ in how the arrays are switched on: through the state cache, or
 * directly. The vertex buffer must already be bound, since the pointers are offsets into it.
 */
#include "renderer/VertexTypes.h"

#include "base/GLCalls.h"
#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"

#include <cstddef>

namespace e2d {

namespace {

struct AttribPointer {
    GLuint slot;
    GLint size;
    GLenum type;
    GLboolean normalised;
    std::size_t offset;
};

// Colour bytes are normalised, so 255 reaches the shader as 1.0; positions and texture coordinates
// pass unchanged.
const AttribPointer kV3F_C4B_T2FAttribs[] = {
    {GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, offsetof(V3F_C4B_T2F, vertices)},
    {GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(V3F_C4B_T2F, colors)},
    {GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, offsetof(V3F_C4B_T2F, texCoords)},
};

void pointV3F_C4B_T2F(bool enable)
{
    for (const AttribPointer& a : kV3F_C4B_T2FAttribs) {
        if (enable)
            glc::enableVertexAttribArray(a.slot);
        glc::vertexAttribPointer(a.slot, a.size, a.type, a.normalised, static_cast<GLsizei>(sizeof(V3F_C4B_T2F)),
                                 reinterpret_cast<const void*>(a.offset));
    }
}

} // namespace

void useAttribsOfV3F_C4B_T2F()
{
    GL::enableVertexAttribs((1u << GLProgram::VERTEX_ATTRIB_POSITION) | (1u << GLProgram::VERTEX_ATTRIB_COLOR) |
                            (1u << GLProgram::VERTEX_ATTRIB_TEX_COORD));
    // Passes false because the cache call above has already dealt with the switches.
    pointV3F_C4B_T2F(false);
}

void enableAndPointAttribsAtV3F_C4B_T2F()
{
    pointV3F_C4B_T2F(true);
}

} // namespace e2d
