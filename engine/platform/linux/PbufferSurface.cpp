/*
 * Joins a headless EGL context with an optional multisample buffer behind the GLSurface interface.
 * create makes the context first, since the buffer's GL objects live in it; swaps and read-backs
 * then go through the buffer when there is one.
 */
#include "platform/linux/PbufferSurface.h"

#include "base/GLCalls.h"
#include "base/Log.h"

#include <EGL/egl.h>

namespace e2d {

bool PbufferSurface::create(int width, int height, int samples, std::string* error)
{
    if (!_context.create(width, height)) {
        if (error)
            *error = _context.lastError();
        return false;
    }
    // Multisampling is optional: when the buffer cannot be made, create still succeeds and drawing
    // goes straight to the pbuffer.
    if (samples > 1 && !_multisample.create(width, height, samples))
        log("PbufferSurface: %d samples asked, drawing without multisampling", samples);
    return true;
}

PbufferSurface::~PbufferSurface()
{
    // The buffer's GL objects can only be deleted with their context current, so this runs before
    // the members are destroyed.
    if (_multisample.isValid() && _context.makeCurrent())
        _multisample.release();
}

void PbufferSurface::swapBuffers()
{
    _multisample.swapThrough([this] { _context.swapBuffers(); });
}

std::vector<std::uint8_t> PbufferSurface::readPixels() const
{
    if (!_multisample.isValid())
        return _context.readPixels();
    // Resolving changes the frame buffer binding, so the caller's is put back after the read.
    GLint previous = 0;
    glc::getIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    _multisample.resolveToDefault();
    std::vector<std::uint8_t> pixels = _context.readPixels();
    glc::bindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    return pixels;
}

bool PbufferSurface::isCurrent() const
{
    return _context.isValid() && eglGetCurrentContext() != EGL_NO_CONTEXT &&
           eglGetCurrentSurface(EGL_DRAW) != EGL_NO_SURFACE;
}

std::unique_ptr<GLSurface> GLSurface::createHeadless(int width, int height, const GLContextAttrs& attrs,
                                                     std::string* error)
{
    auto surface = std::make_unique<PbufferSurface>();
    if (!surface->create(width, height, attrs.multisamplingCount, error))
        return nullptr;
    return surface;
}

} // namespace e2d
