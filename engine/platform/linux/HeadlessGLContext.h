#pragma once
// An OpenGL ES 2.0 context on a pbuffer of Mesa's surfaceless EGL platform.
// It needs no display server: llvmpipe draws real pixels into the pbuffer, so
// the program can run headless and tests can read back what was drawn.

#include <cstdint>
#include <string>
#include <vector>

namespace e2d {

class HeadlessGLContext {
public:
    HeadlessGLContext() = default;
    ~HeadlessGLContext();
    HeadlessGLContext(const HeadlessGLContext&) = delete;
    HeadlessGLContext& operator=(const HeadlessGLContext&) = delete;

    // Opens the display, picks an RGBA8 + depth 24 + stencil 8 config, creates
    // a width x height pbuffer and a GLES 2 context and makes it current.
    // Returns false (and fills lastError()) when any step fails.
    bool create(int width, int height);
    void destroy();

    bool makeCurrent();
    // A pbuffer has a single buffer; this only finishes the GL work.
    void swapBuffers();

    bool isValid() const { return _context != nullptr; }
    int width() const { return _width; }
    int height() const { return _height; }
    const std::string& lastError() const { return _lastError; }

    // Reads the whole surface as RGBA8, rows top to bottom.
    std::vector<uint8_t> readPixels() const;
    // Reads width x height pixels of the bound frame buffer in the current
    // context as RGBA8, rows top to bottom (empty when either is not positive).
    static std::vector<uint8_t> readFramebuffer(int width, int height);
    // Reads one pixel at (x, y) with y counted from the top.
    uint32_t readPixelRGBA(int x, int y) const;

private:
    bool fail(const std::string& what);

    void* _display = nullptr;
    void* _surface = nullptr;
    void* _context = nullptr;
    int _width = 0;
    int _height = 0;
    std::string _lastError;
};

} // namespace e2d
