#pragma once
// Every GL call of the engine goes through these thin wrappers: draws,
// clears, state changes, object creation, queries and read-backs, from the
// driver probe and the platform's surfaces up to the renderer and the 2D
// nodes. They forward to GL and, while counting is on, tally the call so a
// test can prove that a frame made exactly the draws and state changes it
// should. Counting costs one predictable branch when it is off.
//
// The vertex-array-object and map-buffer entry points are extensions on GLES 2;
// they are fetched once through eglGetProcAddress and the wrappers do nothing
// (or answer null) when the driver lacks them.

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <atomic>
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
    Clear,
    ClearColor,
    ClearDepth,
    ClearStencil,
    Viewport,
    Scissor,
    ColorMask,
    StencilFunc,
    StencilOp,
    StencilMask,
    LineWidth,
    PixelStore,
    TexParameter,
    TexImage, // full, partial and compressed uploads
    GenerateMipmap,
    GenTextures,
    DeleteTextures,
    GenBuffers,
    DeleteBuffers,
    BindFramebuffer,
    GenFramebuffers,
    DeleteFramebuffers,
    FramebufferAttachment, // a texture or a render buffer attached
    CheckFramebufferStatus,
    BindRenderbuffer,
    GenRenderbuffers,
    DeleteRenderbuffers,
    RenderbufferStorage,
    ReadPixels,
    Finish,
    ProgramObject, // shader and program creation, compilation, linking, deletion
    Query,         // state, error and program queries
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

// A surface's clear whose depth and stencil half is held back (see
// clearHoldingDepthStencil below). The draws, clears and frame-buffer
// deletions look at these flags first; the rest lives in GLCalls.cpp.
namespace held {
// A depth and stencil clear is held.
extern std::atomic<bool> s_pending;
// The depth or stencil test may be on in the held clear's context (set by
// every enable of either, cleared once a draw found both off there).
extern std::atomic<bool> s_testsMayBeOn;
void settleBeforeDraw();
void settleBeforeClear();
void forgetFramebuffers(GLsizei n, const GLuint* fbos);
} // namespace held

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
    if (cap == GL_DEPTH_TEST || cap == GL_STENCIL_TEST)
        held::s_testsMayBeOn.store(true, std::memory_order_relaxed);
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
    if (held::s_pending.load(std::memory_order_relaxed) && held::s_testsMayBeOn.load(std::memory_order_relaxed))
        held::settleBeforeDraw();
    ::glDrawElements(mode, count, type, offset);
}
inline void drawArrays(GLenum mode, GLint first, GLsizei count)
{
    E2D_GLC_COUNT(DrawArrays);
    if (held::s_pending.load(std::memory_order_relaxed) && held::s_testsMayBeOn.load(std::memory_order_relaxed))
        held::settleBeforeDraw();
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

// Clears and per-pass state.
inline void clear(GLbitfield mask)
{
    E2D_GLC_COUNT(Clear);
    if ((mask & (GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT)) && held::s_pending.load(std::memory_order_relaxed))
        held::settleBeforeClear();
    ::glClear(mask);
}
inline void clearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a)
{
    E2D_GLC_COUNT(ClearColor);
    ::glClearColor(r, g, b, a);
}
inline void clearDepthf(GLfloat depth)
{
    E2D_GLC_COUNT(ClearDepth);
    ::glClearDepthf(depth);
}
inline void clearStencil(GLint s)
{
    E2D_GLC_COUNT(ClearStencil);
    ::glClearStencil(s);
}
inline void viewport(GLint x, GLint y, GLsizei w, GLsizei h)
{
    E2D_GLC_COUNT(Viewport);
    ::glViewport(x, y, w, h);
}
inline void scissor(GLint x, GLint y, GLsizei w, GLsizei h)
{
    E2D_GLC_COUNT(Scissor);
    ::glScissor(x, y, w, h);
}
inline void colorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a)
{
    E2D_GLC_COUNT(ColorMask);
    ::glColorMask(r, g, b, a);
}
inline void stencilFunc(GLenum func, GLint ref, GLuint mask)
{
    E2D_GLC_COUNT(StencilFunc);
    ::glStencilFunc(func, ref, mask);
}
inline void stencilOp(GLenum fail, GLenum zfail, GLenum zpass)
{
    E2D_GLC_COUNT(StencilOp);
    ::glStencilOp(fail, zfail, zpass);
}
inline void stencilMask(GLuint mask)
{
    E2D_GLC_COUNT(StencilMask);
    ::glStencilMask(mask);
}
inline void lineWidth(GLfloat width)
{
    E2D_GLC_COUNT(LineWidth);
    ::glLineWidth(width);
}
inline void pixelStorei(GLenum pname, GLint value)
{
    E2D_GLC_COUNT(PixelStore);
    ::glPixelStorei(pname, value);
}

// Textures.
inline void texParameteri(GLenum target, GLenum pname, GLint value)
{
    E2D_GLC_COUNT(TexParameter);
    ::glTexParameteri(target, pname, value);
}
inline void texImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei w, GLsizei h, GLint border,
                       GLenum format, GLenum type, const void* pixels)
{
    E2D_GLC_COUNT(TexImage);
    ::glTexImage2D(target, level, internalFormat, w, h, border, format, type, pixels);
}
inline void texSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei w, GLsizei h, GLenum format,
                          GLenum type, const void* pixels)
{
    E2D_GLC_COUNT(TexImage);
    ::glTexSubImage2D(target, level, x, y, w, h, format, type, pixels);
}
inline void compressedTexImage2D(GLenum target, GLint level, GLenum internalFormat, GLsizei w, GLsizei h, GLint border,
                                 GLsizei size, const void* data)
{
    E2D_GLC_COUNT(TexImage);
    ::glCompressedTexImage2D(target, level, internalFormat, w, h, border, size, data);
}
inline void generateMipmap(GLenum target)
{
    E2D_GLC_COUNT(GenerateMipmap);
    ::glGenerateMipmap(target);
}
inline void genTextures(GLsizei n, GLuint* out)
{
    E2D_GLC_COUNT(GenTextures);
    ::glGenTextures(n, out);
}
inline void deleteTextures(GLsizei n, const GLuint* textures)
{
    E2D_GLC_COUNT(DeleteTextures);
    ::glDeleteTextures(n, textures);
}

// Buffers.
inline void genBuffers(GLsizei n, GLuint* out)
{
    E2D_GLC_COUNT(GenBuffers);
    ::glGenBuffers(n, out);
}
inline void deleteBuffers(GLsizei n, const GLuint* buffers)
{
    E2D_GLC_COUNT(DeleteBuffers);
    ::glDeleteBuffers(n, buffers);
}

// Frame and render buffers.
inline void bindFramebuffer(GLenum target, GLuint fbo)
{
    E2D_GLC_COUNT(BindFramebuffer);
    ::glBindFramebuffer(target, fbo);
}
inline void genFramebuffers(GLsizei n, GLuint* out)
{
    E2D_GLC_COUNT(GenFramebuffers);
    ::glGenFramebuffers(n, out);
}
inline void deleteFramebuffers(GLsizei n, const GLuint* fbos)
{
    E2D_GLC_COUNT(DeleteFramebuffers);
    if (held::s_pending.load(std::memory_order_relaxed))
        held::forgetFramebuffers(n, fbos);
    ::glDeleteFramebuffers(n, fbos);
}
inline void framebufferTexture2D(GLenum target, GLenum attachment, GLenum textureTarget, GLuint texture, GLint level)
{
    E2D_GLC_COUNT(FramebufferAttachment);
    ::glFramebufferTexture2D(target, attachment, textureTarget, texture, level);
}
inline void framebufferRenderbuffer(GLenum target, GLenum attachment, GLenum renderbufferTarget, GLuint renderbuffer)
{
    E2D_GLC_COUNT(FramebufferAttachment);
    ::glFramebufferRenderbuffer(target, attachment, renderbufferTarget, renderbuffer);
}
inline GLenum checkFramebufferStatus(GLenum target)
{
    E2D_GLC_COUNT(CheckFramebufferStatus);
    return ::glCheckFramebufferStatus(target);
}
inline void bindRenderbuffer(GLenum target, GLuint renderbuffer)
{
    E2D_GLC_COUNT(BindRenderbuffer);
    ::glBindRenderbuffer(target, renderbuffer);
}
inline void genRenderbuffers(GLsizei n, GLuint* out)
{
    E2D_GLC_COUNT(GenRenderbuffers);
    ::glGenRenderbuffers(n, out);
}
inline void deleteRenderbuffers(GLsizei n, const GLuint* renderbuffers)
{
    E2D_GLC_COUNT(DeleteRenderbuffers);
    ::glDeleteRenderbuffers(n, renderbuffers);
}
inline void renderbufferStorage(GLenum target, GLenum format, GLsizei w, GLsizei h)
{
    E2D_GLC_COUNT(RenderbufferStorage);
    ::glRenderbufferStorage(target, format, w, h);
}
inline void readPixels(GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, void* pixels)
{
    E2D_GLC_COUNT(ReadPixels);
    ::glReadPixels(x, y, w, h, format, type, pixels);
}

// Shaders and programs.
inline GLuint createShader(GLenum type)
{
    E2D_GLC_COUNT(ProgramObject);
    return ::glCreateShader(type);
}
inline void shaderSource(GLuint shader, GLsizei count, const GLchar* const* sources, const GLint* lengths)
{
    E2D_GLC_COUNT(ProgramObject);
    ::glShaderSource(shader, count, sources, lengths);
}
inline void compileShader(GLuint shader)
{
    E2D_GLC_COUNT(ProgramObject);
    ::glCompileShader(shader);
}
inline void deleteShader(GLuint shader)
{
    E2D_GLC_COUNT(ProgramObject);
    ::glDeleteShader(shader);
}
inline GLuint createProgram()
{
    E2D_GLC_COUNT(ProgramObject);
    return ::glCreateProgram();
}
inline void attachShader(GLuint program, GLuint shader)
{
    E2D_GLC_COUNT(ProgramObject);
    ::glAttachShader(program, shader);
}
inline void bindAttribLocation(GLuint program, GLuint index, const GLchar* name)
{
    E2D_GLC_COUNT(ProgramObject);
    ::glBindAttribLocation(program, index, name);
}
inline void linkProgram(GLuint program)
{
    E2D_GLC_COUNT(ProgramObject);
    ::glLinkProgram(program);
}
inline void deleteProgram(GLuint program)
{
    E2D_GLC_COUNT(ProgramObject);
    ::glDeleteProgram(program);
}

// Queries.
inline void getIntegerv(GLenum pname, GLint* out)
{
    E2D_GLC_COUNT(Query);
    ::glGetIntegerv(pname, out);
}
inline void getFloatv(GLenum pname, GLfloat* out)
{
    E2D_GLC_COUNT(Query);
    ::glGetFloatv(pname, out);
}
inline void getBooleanv(GLenum pname, GLboolean* out)
{
    E2D_GLC_COUNT(Query);
    ::glGetBooleanv(pname, out);
}
inline GLboolean isEnabled(GLenum cap)
{
    E2D_GLC_COUNT(Query);
    return ::glIsEnabled(cap);
}
inline GLboolean isBuffer(GLuint buffer)
{
    E2D_GLC_COUNT(Query);
    return ::glIsBuffer(buffer);
}
inline GLenum getError()
{
    E2D_GLC_COUNT(Query);
    return ::glGetError();
}
inline const GLubyte* getString(GLenum name)
{
    E2D_GLC_COUNT(Query);
    return ::glGetString(name);
}
inline void finish()
{
    E2D_GLC_COUNT(Finish);
    ::glFinish();
}
inline void getShaderiv(GLuint shader, GLenum pname, GLint* out)
{
    E2D_GLC_COUNT(Query);
    ::glGetShaderiv(shader, pname, out);
}
inline void getShaderInfoLog(GLuint shader, GLsizei size, GLsizei* length, GLchar* text)
{
    E2D_GLC_COUNT(Query);
    ::glGetShaderInfoLog(shader, size, length, text);
}
inline void getProgramiv(GLuint program, GLenum pname, GLint* out)
{
    E2D_GLC_COUNT(Query);
    ::glGetProgramiv(program, pname, out);
}
inline void getProgramInfoLog(GLuint program, GLsizei size, GLsizei* length, GLchar* text)
{
    E2D_GLC_COUNT(Query);
    ::glGetProgramInfoLog(program, size, length, text);
}
inline void getActiveAttrib(GLuint program, GLuint index, GLsizei size, GLsizei* length, GLint* count, GLenum* type,
                            GLchar* name)
{
    E2D_GLC_COUNT(Query);
    ::glGetActiveAttrib(program, index, size, length, count, type, name);
}
inline void getActiveUniform(GLuint program, GLuint index, GLsizei size, GLsizei* length, GLint* count, GLenum* type,
                             GLchar* name)
{
    E2D_GLC_COUNT(Query);
    ::glGetActiveUniform(program, index, size, length, count, type, name);
}
inline GLint getAttribLocation(GLuint program, const GLchar* name)
{
    E2D_GLC_COUNT(Query);
    return ::glGetAttribLocation(program, name);
}
inline void getVertexAttribiv(GLuint index, GLenum pname, GLint* out)
{
    E2D_GLC_COUNT(Query);
    ::glGetVertexAttribiv(index, pname, out);
}
inline GLint getUniformLocation(GLuint program, const GLchar* name)
{
    E2D_GLC_COUNT(Query);
    return ::glGetUniformLocation(program, name);
}

// The rest of GLES 2, which only the script "gl" module calls; tallied with
// the nearest family above.
inline void blendColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a)
{
    E2D_GLC_COUNT(BlendFunc);
    ::glBlendColor(r, g, b, a);
}
inline void blendEquation(GLenum mode)
{
    E2D_GLC_COUNT(BlendFunc);
    ::glBlendEquation(mode);
}
inline void blendEquationSeparate(GLenum rgb, GLenum alpha)
{
    E2D_GLC_COUNT(BlendFunc);
    ::glBlendEquationSeparate(rgb, alpha);
}
inline void blendFuncSeparate(GLenum srcRGB, GLenum dstRGB, GLenum srcAlpha, GLenum dstAlpha)
{
    E2D_GLC_COUNT(BlendFunc);
    ::glBlendFuncSeparate(srcRGB, dstRGB, srcAlpha, dstAlpha);
}
inline void depthRangef(GLfloat nearValue, GLfloat farValue)
{
    E2D_GLC_COUNT(DepthFunc);
    ::glDepthRangef(nearValue, farValue);
}
inline void polygonOffset(GLfloat factor, GLfloat units)
{
    E2D_GLC_COUNT(DepthFunc);
    ::glPolygonOffset(factor, units);
}
inline void sampleCoverage(GLfloat value, GLboolean invert)
{
    E2D_GLC_COUNT(ColorMask);
    ::glSampleCoverage(value, invert);
}
inline void hint(GLenum target, GLenum mode)
{
    E2D_GLC_COUNT(TexParameter);
    ::glHint(target, mode);
}
inline void stencilFuncSeparate(GLenum face, GLenum func, GLint ref, GLuint mask)
{
    E2D_GLC_COUNT(StencilFunc);
    ::glStencilFuncSeparate(face, func, ref, mask);
}
inline void stencilMaskSeparate(GLenum face, GLuint mask)
{
    E2D_GLC_COUNT(StencilMask);
    ::glStencilMaskSeparate(face, mask);
}
inline void stencilOpSeparate(GLenum face, GLenum fail, GLenum zfail, GLenum zpass)
{
    E2D_GLC_COUNT(StencilOp);
    ::glStencilOpSeparate(face, fail, zfail, zpass);
}
inline void flush()
{
    E2D_GLC_COUNT(Query);
    ::glFlush();
}
inline void texParameterf(GLenum target, GLenum pname, GLfloat value)
{
    E2D_GLC_COUNT(TexParameter);
    ::glTexParameterf(target, pname, value);
}
inline void compressedTexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height,
                                    GLenum format, GLsizei imageSize, const void* data)
{
    E2D_GLC_COUNT(TexImage);
    ::glCompressedTexSubImage2D(target, level, x, y, width, height, format, imageSize, data);
}
inline void copyTexImage2D(GLenum target, GLint level, GLenum format, GLint x, GLint y, GLsizei width, GLsizei height,
                           GLint border)
{
    E2D_GLC_COUNT(TexImage);
    ::glCopyTexImage2D(target, level, format, x, y, width, height, border);
}
inline void copyTexSubImage2D(GLenum target, GLint level, GLint xOffset, GLint yOffset, GLint x, GLint y, GLsizei width,
                              GLsizei height)
{
    E2D_GLC_COUNT(TexImage);
    ::glCopyTexSubImage2D(target, level, xOffset, yOffset, x, y, width, height);
}
inline void detachShader(GLuint program, GLuint shader)
{
    E2D_GLC_COUNT(ProgramObject);
    ::glDetachShader(program, shader);
}
inline void validateProgram(GLuint program)
{
    E2D_GLC_COUNT(ProgramObject);
    ::glValidateProgram(program);
}
inline void releaseShaderCompiler()
{
    E2D_GLC_COUNT(ProgramObject);
    ::glReleaseShaderCompiler();
}
// With the transpose flag as given (GLES 2 accepts only GL_FALSE).
inline void uniformMatrix2fv(GLint l, GLsizei n, GLboolean transpose, const GLfloat* v)
{
    E2D_GLC_COUNT(Uniform);
    ::glUniformMatrix2fv(l, n, transpose, v);
}
inline void uniformMatrix3fv(GLint l, GLsizei n, GLboolean transpose, const GLfloat* v)
{
    E2D_GLC_COUNT(Uniform);
    ::glUniformMatrix3fv(l, n, transpose, v);
}
inline void uniformMatrix4fv(GLint l, GLsizei n, GLboolean transpose, const GLfloat* v)
{
    E2D_GLC_COUNT(Uniform);
    ::glUniformMatrix4fv(l, n, transpose, v);
}
inline void uniform1iv(GLint l, GLsizei n, const GLint* v)
{
    E2D_GLC_COUNT(Uniform);
    ::glUniform1iv(l, n, v);
}
inline void uniform2i(GLint l, GLint x, GLint y)
{
    E2D_GLC_COUNT(Uniform);
    ::glUniform2i(l, x, y);
}
inline void uniform3i(GLint l, GLint x, GLint y, GLint z)
{
    E2D_GLC_COUNT(Uniform);
    ::glUniform3i(l, x, y, z);
}
inline void uniform4i(GLint l, GLint x, GLint y, GLint z, GLint w)
{
    E2D_GLC_COUNT(Uniform);
    ::glUniform4i(l, x, y, z, w);
}
inline void vertexAttrib1f(GLuint i, GLfloat x)
{
    E2D_GLC_COUNT(VertexAttribPointer);
    ::glVertexAttrib1f(i, x);
}
inline void vertexAttrib2f(GLuint i, GLfloat x, GLfloat y)
{
    E2D_GLC_COUNT(VertexAttribPointer);
    ::glVertexAttrib2f(i, x, y);
}
inline void vertexAttrib3f(GLuint i, GLfloat x, GLfloat y, GLfloat z)
{
    E2D_GLC_COUNT(VertexAttribPointer);
    ::glVertexAttrib3f(i, x, y, z);
}
inline void vertexAttrib4f(GLuint i, GLfloat x, GLfloat y, GLfloat z, GLfloat w)
{
    E2D_GLC_COUNT(VertexAttribPointer);
    ::glVertexAttrib4f(i, x, y, z, w);
}
inline void vertexAttrib1fv(GLuint i, const GLfloat* v)
{
    E2D_GLC_COUNT(VertexAttribPointer);
    ::glVertexAttrib1fv(i, v);
}
inline void vertexAttrib2fv(GLuint i, const GLfloat* v)
{
    E2D_GLC_COUNT(VertexAttribPointer);
    ::glVertexAttrib2fv(i, v);
}
inline void vertexAttrib3fv(GLuint i, const GLfloat* v)
{
    E2D_GLC_COUNT(VertexAttribPointer);
    ::glVertexAttrib3fv(i, v);
}
inline void vertexAttrib4fv(GLuint i, const GLfloat* v)
{
    E2D_GLC_COUNT(VertexAttribPointer);
    ::glVertexAttrib4fv(i, v);
}
inline void getTexParameterfv(GLenum target, GLenum pname, GLfloat* out)
{
    E2D_GLC_COUNT(Query);
    ::glGetTexParameterfv(target, pname, out);
}
inline void getUniformfv(GLuint program, GLint location, GLfloat* out)
{
    E2D_GLC_COUNT(Query);
    ::glGetUniformfv(program, location, out);
}
inline void getUniformiv(GLuint program, GLint location, GLint* out)
{
    E2D_GLC_COUNT(Query);
    ::glGetUniformiv(program, location, out);
}
inline void getAttachedShaders(GLuint program, GLsizei maxCount, GLsizei* count, GLuint* shaders)
{
    E2D_GLC_COUNT(Query);
    ::glGetAttachedShaders(program, maxCount, count, shaders);
}
inline void getShaderSource(GLuint shader, GLsizei size, GLsizei* length, GLchar* source)
{
    E2D_GLC_COUNT(Query);
    ::glGetShaderSource(shader, size, length, source);
}
inline GLboolean isFramebuffer(GLuint name)
{
    E2D_GLC_COUNT(Query);
    return ::glIsFramebuffer(name);
}
inline GLboolean isProgram(GLuint name)
{
    E2D_GLC_COUNT(Query);
    return ::glIsProgram(name);
}
inline GLboolean isRenderbuffer(GLuint name)
{
    E2D_GLC_COUNT(Query);
    return ::glIsRenderbuffer(name);
}
inline GLboolean isShader(GLuint name)
{
    E2D_GLC_COUNT(Query);
    return ::glIsShader(name);
}
inline GLboolean isTexture(GLuint name)
{
    E2D_GLC_COUNT(Query);
    return ::glIsTexture(name);
}

#undef E2D_GLC_COUNT

// The surface's clear at the start of a frame: `mask`'s colour part now, its
// depth and stencil part held back until something could tell the
// difference: the first draw into the same frame buffer of the same context
// and surface with the depth or stencil test on, or the first clear there
// that touches either buffer. A frame that never tests depth or stencil
// (most 2D frames) then never fills those buffers at all, and what any later
// draw sees is exactly what the plain clear would have left. The held part
// runs with the clear values and masks current now (counted as one more
// Clear) and puts the state it changes back. Falls back to one plain clear
// without an EGL context, when the scissor test is on, when the depth or
// stencil write mask does not cover its whole buffer, or while another
// surface's clear is held; a new hold for the same frame buffer replaces the
// old one, which it covers.
void clearHoldingDepthStencil(GLbitfield mask);
// Whether a depth and stencil clear is held.
bool isDepthStencilClearHeld();
// Runs a held clear now when its frame buffer is bound in its context and
// surface (for a surface about to change hands, e.g. to code that calls GL
// directly); otherwise leaves it held.
void settleHeldClear();
// Drops a clear held for `eglContext` (an EGLContext) without running it:
// its context is going away.
void forgetHeldClear(void* eglContext);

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
