#include "base/GLCalls.h"

#include <EGL/egl.h>

#include <array>
#include <cstddef>

namespace e2d {

bool GLCallCounter::s_enabled = false;

namespace {

std::array<uint64_t, static_cast<size_t>(GLCall::Count)>& glCallTallies()
{
    static std::array<uint64_t, static_cast<size_t>(GLCall::Count)> tallies{};
    return tallies;
}

std::vector<int>& glCallDrawSizes()
{
    static std::vector<int> sizes;
    return sizes;
}

struct GLExtensionProcs {
    PFNGLBINDVERTEXARRAYOESPROC bindVertexArray = nullptr;
    PFNGLGENVERTEXARRAYSOESPROC genVertexArrays = nullptr;
    PFNGLDELETEVERTEXARRAYSOESPROC deleteVertexArrays = nullptr;
    PFNGLMAPBUFFEROESPROC mapBuffer = nullptr;
    PFNGLUNMAPBUFFEROESPROC unmapBuffer = nullptr;
};

const GLExtensionProcs& glExtensionProcs()
{
    static GLExtensionProcs procs = [] {
        GLExtensionProcs p;
        p.bindVertexArray = reinterpret_cast<PFNGLBINDVERTEXARRAYOESPROC>(eglGetProcAddress("glBindVertexArrayOES"));
        p.genVertexArrays = reinterpret_cast<PFNGLGENVERTEXARRAYSOESPROC>(eglGetProcAddress("glGenVertexArraysOES"));
        p.deleteVertexArrays =
            reinterpret_cast<PFNGLDELETEVERTEXARRAYSOESPROC>(eglGetProcAddress("glDeleteVertexArraysOES"));
        p.mapBuffer = reinterpret_cast<PFNGLMAPBUFFEROESPROC>(eglGetProcAddress("glMapBufferOES"));
        p.unmapBuffer = reinterpret_cast<PFNGLUNMAPBUFFEROESPROC>(eglGetProcAddress("glUnmapBufferOES"));
        return p;
    }();
    return procs;
}

} // namespace

void GLCallCounter::setEnabled(bool enabled)
{
    s_enabled = enabled;
}

void GLCallCounter::reset()
{
    glCallTallies().fill(0);
    glCallDrawSizes().clear();
}

uint64_t GLCallCounter::count(GLCall call)
{
    if (call == GLCall::Count)
        return 0;
    return glCallTallies()[static_cast<size_t>(call)];
}

const std::vector<int>& GLCallCounter::drawElementCounts()
{
    return glCallDrawSizes();
}

void GLCallCounter::record(GLCall call)
{
    if (call != GLCall::Count)
        ++glCallTallies()[static_cast<size_t>(call)];
}

void GLCallCounter::recordDrawElements(int count)
{
    record(GLCall::DrawElements);
    glCallDrawSizes().push_back(count);
}

namespace glc {

bool hasVertexArrayEntryPoints()
{
    const auto& p = glExtensionProcs();
    return p.bindVertexArray && p.genVertexArrays && p.deleteVertexArrays;
}

bool hasMapBufferEntryPoints()
{
    const auto& p = glExtensionProcs();
    return p.mapBuffer && p.unmapBuffer;
}

void bindVertexArray(GLuint vao)
{
    if (GLCallCounter::s_enabled)
        GLCallCounter::record(GLCall::BindVertexArray);
    if (auto f = glExtensionProcs().bindVertexArray)
        f(vao);
}

void genVertexArrays(GLsizei n, GLuint* out)
{
    if (auto f = glExtensionProcs().genVertexArrays) {
        f(n, out);
        return;
    }
    for (GLsizei i = 0; i < n; ++i)
        out[i] = 0;
}

void deleteVertexArrays(GLsizei n, const GLuint* vaos)
{
    if (auto f = glExtensionProcs().deleteVertexArrays)
        f(n, vaos);
}

void* mapBuffer(GLenum target, GLenum access)
{
    if (GLCallCounter::s_enabled)
        GLCallCounter::record(GLCall::MapBuffer);
    if (auto f = glExtensionProcs().mapBuffer)
        return f(target, access);
    return nullptr;
}

GLboolean unmapBuffer(GLenum target)
{
    if (auto f = glExtensionProcs().unmapBuffer)
        return f(target);
    return GL_FALSE;
}

} // namespace glc
} // namespace e2d
