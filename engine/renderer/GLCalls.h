#pragma once
// Every GL entry point the renderer switches per draw goes through these thin
// wrappers. They forward to GL and, while counting is on, tally the call so a
// test can prove that a frame made exactly the draws and state changes it
// should. Counting costs one predictable branch when it is off.
//
// The vertex-array-object and map-buffer entry points are extensions on GLES 2;
// they are fetched once through eglGetProcAddress and the wrappers do nothing
// (or answer null) when the driver lacks them.

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstdint>
#include <vector>

namespace e2d {

enum class GLCall : int {
    UseProgram,
    BindTexture,
    ActiveTexture,
    BlendFunc,
    Enable,
    Disable,
    EnableVertexAttribArray,
    DisableVertexAttribArray,
    VertexAttribPointer,
    Uniform,
    BindBuffer,
    BufferData,
    BufferSubData,
    MapBuffer,
    BindVertexArray,
    DrawElements,
    DrawArrays,
    DepthMask,
    DepthFunc,
    CullFace,
    FrontFace,
    Count
};

class GLCallCounter {
public:
    static void setEnabled(bool enabled);
    static bool isEnabled() { return s_enabled; }
    // Forgets every tally and the recorded draw sizes.
    static void reset();
    static uint64_t count(GLCall call);
    // Element counts of the glDrawElements calls since the last reset, in order.
    static const std::vector<int>& drawElementCounts();

    static void record(GLCall call);
    static void recordDrawElements(int count);

    static bool s_enabled;
};

namespace glc {

#define E2D_GLC_COUNT(call)                                                                                            \
    do {                                                                                                               \
        if (GLCallCounter::s_enabled)                                                                                  \
            GLCallCounter::record(GLCall::call);                                                                       \
    } while (0)

inline void useProgram(GLuint p)
{
    E2D_GLC_COUNT(UseProgram);
    ::glUseProgram(p);
}
inline void bindTexture(GLenum target, GLuint t)
{
    E2D_GLC_COUNT(BindTexture);
    ::glBindTexture(target, t);
}
inline void activeTexture(GLenum unit)
{
    E2D_GLC_COUNT(ActiveTexture);
    ::glActiveTexture(unit);
}
inline void blendFunc(GLenum s, GLenum d)
{
    E2D_GLC_COUNT(BlendFunc);
    ::glBlendFunc(s, d);
}
inline void enable(GLenum cap)
{
    E2D_GLC_COUNT(Enable);
    ::glEnable(cap);
}
inline void disable(GLenum cap)
{
    E2D_GLC_COUNT(Disable);
    ::glDisable(cap);
}
inline void enableVertexAttribArray(GLuint i)
{
    E2D_GLC_COUNT(EnableVertexAttribArray);
    ::glEnableVertexAttribArray(i);
}
inline void disableVertexAttribArray(GLuint i)
{
    E2D_GLC_COUNT(DisableVertexAttribArray);
    ::glDisableVertexAttribArray(i);
}
inline void vertexAttribPointer(GLuint i, GLint size, GLenum type, GLboolean norm, GLsizei stride, const void* p)
{
    E2D_GLC_COUNT(VertexAttribPointer);
    ::glVertexAttribPointer(i, size, type, norm, stride, p);
}
inline void bindBuffer(GLenum target, GLuint b)
{
    E2D_GLC_COUNT(BindBuffer);
    ::glBindBuffer(target, b);
}
inline void bufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage)
{
    E2D_GLC_COUNT(BufferData);
    ::glBufferData(target, size, data, usage);
}
inline void bufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data)
{
    E2D_GLC_COUNT(BufferSubData);
    ::glBufferSubData(target, offset, size, data);
}
inline void drawElements(GLenum mode, GLsizei count, GLenum type, const void* offset)
{
    if (GLCallCounter::s_enabled)
        GLCallCounter::recordDrawElements(count);
    ::glDrawElements(mode, count, type, offset);
}
inline void drawArrays(GLenum mode, GLint first, GLsizei count)
{
    E2D_GLC_COUNT(DrawArrays);
    ::glDrawArrays(mode, first, count);
}
inline void depthMask(GLboolean flag)
{
    E2D_GLC_COUNT(DepthMask);
    ::glDepthMask(flag);
}
inline void depthFunc(GLenum f)
{
    E2D_GLC_COUNT(DepthFunc);
    ::glDepthFunc(f);
}
inline void cullFace(GLenum side)
{
    E2D_GLC_COUNT(CullFace);
    ::glCullFace(side);
}
inline void frontFace(GLenum winding)
{
    E2D_GLC_COUNT(FrontFace);
    ::glFrontFace(winding);
}

// Uniform uploads share one tally: the tests ask whether anything was re-sent.
inline void uniform1i(GLint l, GLint v)
{
    E2D_GLC_COUNT(Uniform);
    ::glUniform1i(l, v);
}
inline void uniform1f(GLint l, GLfloat v)
{
    E2D_GLC_COUNT(Uniform);
    ::glUniform1f(l, v);
}
inline void uniform2f(GLint l, GLfloat a, GLfloat b)
{
    E2D_GLC_COUNT(Uniform);
    ::glUniform2f(l, a, b);
}
inline void uniform3f(GLint l, GLfloat a, GLfloat b, GLfloat c)
{
    E2D_GLC_COUNT(Uniform);
    ::glUniform3f(l, a, b, c);
}
inline void uniform4f(GLint l, GLfloat a, GLfloat b, GLfloat c, GLfloat d)
{
    E2D_GLC_COUNT(Uniform);
    ::glUniform4f(l, a, b, c, d);
}
inline void uniform2iv(GLint l, GLsizei n, const GLint* v)
{
    E2D_GLC_COUNT(Uniform);
    ::glUniform2iv(l, n, v);
}
inline void uniform3iv(GLint l, GLsizei n, const GLint* v)
{
    E2D_GLC_COUNT(Uniform);
    ::glUniform3iv(l, n, v);
}
inline void uniform4iv(GLint l, GLsizei n, const GLint* v)
{
    E2D_GLC_COUNT(Uniform);
    ::glUniform4iv(l, n, v);
}
inline void uniform1fv(GLint l, GLsizei n, const GLfloat* v)
{
    E2D_GLC_COUNT(Uniform);
    ::glUniform1fv(l, n, v);
}
inline void uniform2fv(GLint l, GLsizei n, const GLfloat* v)
{
    E2D_GLC_COUNT(Uniform);
    ::glUniform2fv(l, n, v);
}
inline void uniform3fv(GLint l, GLsizei n, const GLfloat* v)
{
    E2D_GLC_COUNT(Uniform);
    ::glUniform3fv(l, n, v);
}
inline void uniform4fv(GLint l, GLsizei n, const GLfloat* v)
{
    E2D_GLC_COUNT(Uniform);
    ::glUniform4fv(l, n, v);
}
inline void uniformMatrix2fv(GLint l, GLsizei n, const GLfloat* v)
{
    E2D_GLC_COUNT(Uniform);
    ::glUniformMatrix2fv(l, n, GL_FALSE, v);
}
inline void uniformMatrix3fv(GLint l, GLsizei n, const GLfloat* v)
{
    E2D_GLC_COUNT(Uniform);
    ::glUniformMatrix3fv(l, n, GL_FALSE, v);
}
inline void uniformMatrix4fv(GLint l, GLsizei n, const GLfloat* v)
{
    E2D_GLC_COUNT(Uniform);
    ::glUniformMatrix4fv(l, n, GL_FALSE, v);
}

#undef E2D_GLC_COUNT

// Extension entry points; each is a no-op (or null) without driver support.
bool hasVertexArrayEntryPoints();
bool hasMapBufferEntryPoints();
void bindVertexArray(GLuint vao);
void genVertexArrays(GLsizei n, GLuint* out);
void deleteVertexArrays(GLsizei n, const GLuint* vaos);
void* mapBuffer(GLenum target, GLenum access);
GLboolean unmapBuffer(GLenum target);

} // namespace glc
} // namespace e2d
