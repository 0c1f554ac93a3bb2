/*
 * Draws go to a multisampled frame buffer, which is resolved in two blits: first into a
 * single-sampled buffer of the same colour format, then into frame buffer 0. create() builds both
 * frame buffers or neither, and a non-zero name for the first is what marks the object as valid.
 * Resolving ends with frame buffer 0 bound, so drawing can go on only after bind(), which
 * swapThrough() calls itself.
 */
#include "platform/linux/MultisampleBuffer.h"

#include "base/GLCalls.h"
#include "base/Log.h"
#include "platform/linux/HeadlessGLContext.h"

#include <EGL/egl.h>

#include <algorithm>
#include <cstring>

namespace e2d {

namespace {

// GLES 3 names that the GLES 2 header included here does not define.
constexpr GLenum kReadFrameBuffer = 0x8CA8;
constexpr GLenum kDrawFrameBuffer = 0x8CA9;
constexpr GLenum kMaxSamples = 0x8D57;
constexpr GLenum kRGBA8 = 0x8058;
constexpr GLenum kDepth24Stencil8 = 0x88F0;

using BlitFrameBuffer = void (*)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum);
using RenderBufferStorageMultisample = void (*)(GLenum, GLsizei, GLenum, GLsizei, GLsizei);

// Both pointers stay null unless the current context offers GLES 3.
struct MultisampleCalls {
    BlitFrameBuffer blit = nullptr;
    RenderBufferStorageMultisample storage = nullptr;
};

// The GLES 3 calls, or nulls on a context below version 3.
MultisampleCalls multisampleCalls()
{
    MultisampleCalls calls;
    const auto* version = reinterpret_cast<const char*>(::glGetString(GL_VERSION));
    const char* prefix = "OpenGL ES ";
    // The major version follows the ten characters of the prefix: '3' in "OpenGL ES 3.2", '2' in
    // "OpenGL ES 2.0". It is tested first because eglGetProcAddress may return a non-null pointer
    // even for a function the context does not support.
    if (!version || std::strncmp(version, prefix, std::strlen(prefix)) != 0 || version[std::strlen(prefix)] < '3')
        return calls;
    calls.blit = reinterpret_cast<BlitFrameBuffer>(eglGetProcAddress("glBlitFramebuffer"));
    calls.storage =
        reinterpret_cast<RenderBufferStorageMultisample>(eglGetProcAddress("glRenderbufferStorageMultisample"));
    return calls;
}

} // namespace

bool MultisampleBuffer::create(int width, int height, int samples)
{
    // The old buffers go first, so a failed create() leaves the object invalid even if it was
    // valid before.
    release();
    MultisampleCalls calls = multisampleCalls();
    if (!calls.blit || !calls.storage || samples < 2 || width <= 0 || height <= 0)
        return false;
    GLint most = 0;
    glc::getIntegerv(kMaxSamples, &most);
    // A request for 8 samples on a driver that allows 4 gives 4. A result below 2 means there is
    // nothing to gain, and the caller draws without this buffer.
    _samples = std::min(samples, static_cast<int>(most));
    if (_samples < 2)
        return false;
    _width = width;
    _height = height;

    glc::genRenderbuffers(1, &_color);
    glc::bindRenderbuffer(GL_RENDERBUFFER, _color);
    calls.storage(GL_RENDERBUFFER, _samples, kRGBA8, width, height);
    glc::genRenderbuffers(1, &_depthStencil);
    glc::bindRenderbuffer(GL_RENDERBUFFER, _depthStencil);
    calls.storage(GL_RENDERBUFFER, _samples, kDepth24Stencil8, width, height);
    glc::genFramebuffers(1, &_frameBuffer);
    glc::bindFramebuffer(GL_FRAMEBUFFER, _frameBuffer);
    glc::framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _color);
    // One packed render buffer serves both depth and stencil, so it is attached twice.
    glc::framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depthStencil);
    glc::framebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _depthStencil);
    // Kept until the second frame buffer is checked too, so one failure path cleans up both.
    bool complete = glc::checkFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;

    // The single-sampled step between the samples and the surface, whose
    // format may differ (a resolving blit needs equal formats).
    glc::genRenderbuffers(1, &_resolveColor);
    glc::bindRenderbuffer(GL_RENDERBUFFER, _resolveColor);
    glc::renderbufferStorage(GL_RENDERBUFFER, kRGBA8, width, height);
    glc::genFramebuffers(1, &_resolveFrameBuffer);
    glc::bindFramebuffer(GL_FRAMEBUFFER, _resolveFrameBuffer);
    glc::framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _resolveColor);
    complete = complete && glc::checkFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glc::bindRenderbuffer(GL_RENDERBUFFER, 0);
    if (!complete) {
        log("MultisampleBuffer: %d x %d with %d samples is not complete; drawing without multisampling", width, height,
            _samples);
        release();
        glc::bindFramebuffer(GL_FRAMEBUFFER, 0);
        return false;
    }
    // The resolve frame buffer was bound last; drawing has to go to the multisampled one.
    bind();
    return true;
}

bool MultisampleBuffer::resize(int width, int height)
{
    // An unchanged size keeps the buffers and their contents. An invalid object stays invalid, as
    // no sample count was agreed for it.
    if (!isValid() || (width == _width && height == _height))
        return isValid();
    // The contents are lost here, and a failure leaves the object invalid, so the result must be
    // checked.
    return create(width, height, _samples);
}

void MultisampleBuffer::release()
{
    if (_frameBuffer)
        glc::deleteFramebuffers(1, &_frameBuffer);
    if (_resolveFrameBuffer)
        glc::deleteFramebuffers(1, &_resolveFrameBuffer);
    GLuint buffers[3] = {_color, _depthStencil, _resolveColor};
    for (GLuint& b : buffers)
        if (b)
            glc::deleteRenderbuffers(1, &b);
    // Zeroed names make isValid() false and a second release() harmless.
    _frameBuffer = _resolveFrameBuffer = _color = _depthStencil = _resolveColor = 0;
}

void MultisampleBuffer::bind() const
{
    if (_frameBuffer)
        glc::bindFramebuffer(GL_FRAMEBUFFER, _frameBuffer);
}

void MultisampleBuffer::resolveToDefault() const
{
    if (!_frameBuffer)
        return;
    MultisampleCalls calls = multisampleCalls();
    if (!calls.blit)
        return;
    // The scissor test also clips blits, so a leftover scissor box would update only part of the
    // surface. It is switched back on afterwards if it was on.
    GLboolean scissor = glc::isEnabled(GL_SCISSOR_TEST);
    if (scissor)
        glc::disable(GL_SCISSOR_TEST);
    glc::bindFramebuffer(kReadFrameBuffer, _frameBuffer);
    glc::bindFramebuffer(kDrawFrameBuffer, _resolveFrameBuffer);
    // This blit reduces the samples to one per pixel. Source and target rectangles are equal, as a
    // resolving blit requires. Only colour is carried over; depth and stencil stay behind.
    calls.blit(0, 0, _width, _height, 0, 0, _width, _height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glc::bindFramebuffer(kReadFrameBuffer, _resolveFrameBuffer);
    glc::bindFramebuffer(kDrawFrameBuffer, 0);
    // Both sides are single-sampled now, so the surface's colour format may differ from RGBA8.
    calls.blit(0, 0, _width, _height, 0, 0, _width, _height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glc::bindFramebuffer(GL_FRAMEBUFFER, 0);
    if (scissor)
        glc::enable(GL_SCISSOR_TEST);
}

std::vector<std::uint8_t> MultisampleBuffer::readDefault(int width, int height) const
{
    if (width <= 0 || height <= 0)
        return {};
    GLint previous = 0;
    // Read before resolving, which changes the binding.
    glc::getIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    resolveToDefault();
    // Needed although resolving ends on 0: without a multisampled buffer resolveToDefault()
    // returns early and binds nothing.
    glc::bindFramebuffer(GL_FRAMEBUFFER, 0);
    std::vector<std::uint8_t> pixels = HeadlessGLContext::readFramebuffer(width, height);
    glc::bindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    return pixels;
}

} // namespace e2d
