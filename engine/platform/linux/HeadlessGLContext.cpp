/*
 * Builds an EGL pbuffer with a GLES 2 context on it, and reads drawn pixels back into memory.
 * create() works through display, config, surface and context in that order and stores each handle
 * as soon as it exists, so that fail() can record the error and let destroy() release whatever was
 * made so far. The EGL handles are kept as void pointers and cast back at each EGL call. Swapping
 * and reading act on whichever context is current on the calling thread, so makeCurrent() has to
 * come first when several contexts are in use.
 */
#include "platform/linux/HeadlessGLContext.h"

#include "base/GLCalls.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <cstring>

namespace e2d {

namespace {

// Tries Mesa's surfaceless platform first and falls back to the default display.
EGLDisplay openSurfacelessDisplay()
{
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    // A non-null pointer does not prove that the platform is supported, since eglGetProcAddress
    // may answer one for a function the driver lacks; the EGL_NO_DISPLAY check below covers that
    // case.
    if (getPlatformDisplay) {
        EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display != EGL_NO_DISPLAY)
            return display;
    }
    return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

} // namespace

HeadlessGLContext::~HeadlessGLContext()
{
    destroy();
}

// Returns false so that create() can leave with "return fail(...)".
bool HeadlessGLContext::fail(const std::string& what)
{
    char buf[64];
    // The error has to be read before destroy(), because each further EGL call replaces the stored
    // code.
    std::snprintf(buf, sizeof(buf), " (EGL error 0x%04X)", static_cast<unsigned>(eglGetError()));
    _lastError = what + buf;
    destroy();
    return false;
}

bool HeadlessGLContext::create(int width, int height)
{
    // A second create() on the same object starts by releasing the first surface and context.
    destroy();
    if (width <= 0 || height <= 0) {
        _lastError = "surface size must be positive";
        return false;
    }
    EGLDisplay display = openSurfacelessDisplay();
    if (display == EGL_NO_DISPLAY)
        return fail("no EGL display");
    _display = display;
    EGLint major = 0, minor = 0;
    // Initializing a display that is already initialized is allowed and succeeds, so several
    // contexts can share it.
    if (!eglInitialize(display, &major, &minor))
        return fail("eglInitialize failed");
    // The bound API is per-thread state that decides which kind of context eglCreateContext makes,
    // so this precedes it.
    if (!eglBindAPI(EGL_OPENGL_ES_API))
        return fail("eglBindAPI(GLES) failed");

    // EGL treats the sizes as minimums, so the chosen config may have more bits than asked for.
    const EGLint configAttribs[] = {EGL_SURFACE_TYPE,
                                    EGL_PBUFFER_BIT,
                                    EGL_RENDERABLE_TYPE,
                                    EGL_OPENGL_ES2_BIT,
                                    EGL_RED_SIZE,
                                    8,
                                    EGL_GREEN_SIZE,
                                    8,
                                    EGL_BLUE_SIZE,
                                    8,
                                    EGL_ALPHA_SIZE,
                                    8,
                                    EGL_DEPTH_SIZE,
                                    24,
                                    EGL_STENCIL_SIZE,
                                    8,
                                    EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // Finding no match is not an EGL error: the call succeeds with count 0, hence the second test.
    // The message then carries 0x3000, EGL_SUCCESS.
    if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count < 1)
        return fail("no RGBA8/D24/S8 pbuffer config");

    const EGLint surfaceAttribs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttribs);
    if (surface == EGL_NO_SURFACE)
        return fail("eglCreatePbufferSurface failed");
    // Stored before the context is made, so that a failure there still frees the surface.
    _surface = surface;

    const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
    if (context == EGL_NO_CONTEXT)
        return fail("eglCreateContext(GLES 2) failed");
    _context = context;
    _width = width;
    _height = height;
    if (!makeCurrent())
        return fail("eglMakeCurrent failed");
    glc::viewport(0, 0, width, height);
    return true;
}

void HeadlessGLContext::destroy()
{
    if (_display) {
        // The display is shared by every context of the process, so it is
        // never terminated here; only this context's objects go.
        EGLDisplay display = static_cast<EGLDisplay>(_display);
        // EGL only marks a current context for deletion, so it is unbound first to be really
        // freed.
        if (_context && eglGetCurrentContext() == static_cast<EGLContext>(_context))
            eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (_context) {
            // Runs while the handle still names a live context.
            glc::forgetHeldClear(_context);
            eglDestroyContext(display, static_cast<EGLContext>(_context));
        }
        if (_surface)
            eglDestroySurface(display, static_cast<EGLSurface>(_surface));
    }
    _display = _surface = _context = nullptr;
    _width = _height = 0;
}

bool HeadlessGLContext::makeCurrent()
{
    // False before create() and after destroy(), when there is nothing to bind.
    if (!_display || !_context)
        return false;
    return eglMakeCurrent(static_cast<EGLDisplay>(_display), static_cast<EGLSurface>(_surface),
                          static_cast<EGLSurface>(_surface), static_cast<EGLContext>(_context)) == EGL_TRUE;
}

void HeadlessGLContext::swapBuffers()
{
    if (_context)
        glc::finish();
}

std::vector<uint8_t> HeadlessGLContext::readPixels() const
{
    if (!_context)
        return {};
    return readFramebuffer(_width, _height);
}

std::vector<uint8_t> HeadlessGLContext::readFramebuffer(int width, int height)
{
    std::vector<uint8_t> pixels;
    if (width <= 0 || height <= 0)
        return pixels;
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    pixels.resize(rowBytes * static_cast<size_t>(height));
    // Alignment 1 keeps rows free of padding, so their stride is exactly rowBytes. With alignment
    // 8, a row of 3 pixels would take 16 bytes instead of 12 and overrun the vector.
    glc::pixelStorei(GL_PACK_ALIGNMENT, 1);
    glc::readPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL rows run bottom to top; flip so callers get image order.
    std::vector<uint8_t> row(rowBytes);
    // Swaps rows from both ends inward; with height 5, rows 0 and 4 then 1 and 3 trade places and
    // row 2 stays.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = pixels.data() + static_cast<size_t>(y) * rowBytes;
        uint8_t* b = pixels.data() + static_cast<size_t>(height - 1 - y) * rowBytes;
        std::memcpy(row.data(), a, rowBytes);
        std::memcpy(a, b, rowBytes);
        std::memcpy(b, row.data(), rowBytes);
    }
    return pixels;
}

// Gives 0 outside the surface or without a context, which looks the same as a transparent black
// pixel.
uint32_t HeadlessGLContext::readPixelRGBA(int x, int y) const
{
    if (!_context || x < 0 || y < 0 || x >= _width || y >= _height)
        return 0;
    uint8_t p[4] = {0, 0, 0, 0};
    glc::pixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL counts rows from the bottom, so with height 100 the top row, y = 0, is GL row 99.
    glc::readPixels(x, _height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    // Red lands in the highest byte: 255, 128, 0, 255 gives 0xFF8000FF. Widening before the shift
    // keeps a red of 128 or more out of an int's sign bit.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

} // namespace e2d
