#include "platform/linux/PbufferSurface.h"

#include <EGL/egl.h>

namespace e2d {

bool PbufferSurface::create(int width, int height, std::string* error)
{
    if (_context.create(width, height))
        return true;
    if (error)
        *error = _context.lastError();
    return false;
}

bool PbufferSurface::isCurrent() const
{
    return _context.isValid() && eglGetCurrentContext() != EGL_NO_CONTEXT &&
           eglGetCurrentSurface(EGL_DRAW) != EGL_NO_SURFACE;
}

std::unique_ptr<GLSurface> GLSurface::createHeadless(int width, int height, const GLContextAttrs&, std::string* error)
{
    auto surface = std::make_unique<PbufferSurface>();
    if (!surface->create(width, height, error))
        return nullptr;
    return surface;
}

} // namespace e2d
